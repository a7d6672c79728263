
f
	top.prototop
base.protomiddle.proto":
Top
m (2.mid.MiddleRm
b (2
.base.BaseRb