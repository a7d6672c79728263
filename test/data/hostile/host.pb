
1

host.protohost"
Host
id (Rid*dÉ