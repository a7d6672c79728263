
¥
override_all.protogoogle.protobuf"'
FileDescriptorSet
file (Rfile"Ö
FileDescriptorProto
name (Rname

dependency (R
dependency!
message_type (	RmessageType
	enum_type (RenumType
	extension (R	extension-
package_renumbered (	RpackageRenumbered"—
DescriptorProto
pad1e (Rpad1
field (Rfield
nested_type (R
nestedType
	enum_type (RenumType
	extension (R	extension"°
FieldDescriptorProto
number (	Rnumber
type (	Rtype
label (Rlabel
	type_name (RtypeName
options (Roptions
oneof_index	 (	R
oneofIndex"?
EnumDescriptorProto
value (Rvalue
name (Rname"F
EnumValueDescriptorProto
number (	Rnumber
name (Rname"&
FieldOptions
packed (	Rpacked