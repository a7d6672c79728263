
@
at.proto"4
at
aa (Raa
bb (Rbb
cc (	Rcc