
G

base.protobase"
Base
id (Rid*
Color
RED	
GREEN
e
middle.protomid
base.proto"D
Middle
b (2
.base.BaseRb 
c (2.base.Color:GREENRc
f
	top.prototop
base.protomiddle.proto":
Top
m (2.mid.MiddleRm
b (2
.base.BaseRb