# Writes two registration inputs committed in fuzz/corpus/register/:
# regress-slow-reverse-imports (1,500 files, each importing the one before,
# listed in reverse) and regress-memory-deep-enums (a message nested 16 deep
# with 200-byte names and 12,000 empty enums innermost). Run it in that folder:
#   cd fuzz/corpus/register && python3 ../../craft_register.py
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
open('regress-slow-reverse-imports','wb').write(data)
print('reverse', len(data))
# item 4: nested D deep, long names, K empty enums innermost
D,L,K=16,200,12000
inner=b''.join([fld(4,b'')]*K)
m=fld(1,b'N'*L)+inner
for d in range(D-1):
    m=fld(1,(b'%c'%(65+d))*L)+fld(3,m)
f=fld(1,b'deep.proto')+fld(4,m)
data=fld(1,f)
open('regress-memory-deep-enums','wb').write(data)
print('deep', len(data))
