
F
ext_first.protofirst
host.proto: 
value
.host.Hostd (Rvalue