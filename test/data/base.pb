
G

base.protobase"
Base
id (Rid*
Color
RED	
GREEN