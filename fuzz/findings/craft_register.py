def varint(v):
    out=b''
    while v>0x7f:
        out+=bytes([(v&0x7f)|0x80]); v>>=7
    return out+bytes([v])
def fld(n,b): return varint(n<<3|2)+varint(len(b))+b
# item 2: files importing the previous one, listed in reverse order
files=[]
N=1500
for i in range(N):
    f=fld(1,b'f%d.proto'%i)
    if i: f+=fld(3,b'f%d.proto'%(i-1))
    files.append(fld(1,f))
data=b''.join(reversed(files))
if len(data)%2: data+=b'\x78\x80\x00'[:3]  # keep one parity
open('reverse-imports','wb').write(data)
print('reverse', len(data))
# item 4: nested D deep, long names, K empty enums innermost
D,L,K=16,200,12000
inner=b''.join([fld(4,b'')]*K)
m=fld(1,b'N'*L)+inner
for d in range(D-1):
    m=fld(1,(b'%c'%(65+d))*L)+fld(3,m)
f=fld(1,b'deep.proto')+fld(4,m)
data=fld(1,f)
open('deep-enums','wb').write(data)
print('deep', len(data))
