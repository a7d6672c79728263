
e
middle.protomid
base.proto"D
Middle
b (2
.base.BaseRb 
c (2.base.Color:GREENRc