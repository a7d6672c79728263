
H
ext_second.protosecond
host.proto: 
value
.host.Hostd (	Rvalue