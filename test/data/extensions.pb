
¥
extensions.protoext"
Host
id (Rid*dÈ"
Other*dÈ"Z
Holder2!
inside	.ext.Hostf (	Rinside2-
inside_other
.ext.Othere (RinsideOther:(

file_level	.ext.Hostd (R	fileLevel:+
other_level
.ext.Otherd (	R
otherLevel:*
again	.ext.Hoste (2	.ext.HostRagain