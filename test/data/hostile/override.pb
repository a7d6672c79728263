
^
override.protogoogle.protobuf";
DescriptorProto
pad1e (Rpad1
field (Rfield