# Writes registration inputs committed in fuzz/corpus/register/:
# regress-slow-reverse-imports (1,500 files, each importing the one before,
# listed in reverse) and regress-memory-deep-enums (a message nested 16 deep
# with 200-byte names and 12,000 enums named E innermost, without values),
# regress-refused-wrap, -zero and -label (a field numbered 2^32 - 1 in a
# 5-byte varint, one numbered 0, label 4 on a string and a message field;
# registration refuses each) and regress-slow-many-files-extend-one-type and
# -redeclare-one-type (test/data/hostile/make.py extend 500 and redeclare
# 500). regress-struct-as-set is test/data/hostile/struct_as_set.pb. Run it
# in that folder:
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
# item 4: nested D deep, long names, K enums named E innermost (a name
# registration takes; without one the file is refused before its names count)
D,L,K=16,200,12000
inner=b''.join([fld(4,fld(1,b'E'))]*K)
m=fld(1,b'N'*L)+inner
for d in range(D-1):
    m=fld(1,(b'%c'%(65+d))*L)+fld(3,m)
f=fld(1,b'deep.proto')+fld(4,m)
data=fld(1,f)
open('regress-memory-deep-enums','wb').write(data)
print('deep', len(data))
# refused: what the wire cannot carry
def vf(n,v): return varint((n<<3)|0)+varint(v & ((1<<64)-1))
def field(name,number,label,type_,tn=b''):
    return fld(1,name)+vf(3,number)+vf(4,label)+vf(5,type_)+(fld(6,tn) if tn else b'')
refused={'wrap':fld(1,b'wrap.proto')+fld(2,b'w')+fld(4,fld(1,b'M')+fld(2,field(b'big',0xFFFFFFFF,1,5))),
         'zero':fld(1,b'zero.proto')+fld(2,b'z')+fld(4,fld(1,b'M')+fld(2,field(b'none',0,1,5))),
         'label':fld(1,b'label.proto')+fld(2,b'l')+fld(4,fld(1,b'M')+fld(2,field(b's',1,4,9))+fld(2,field(b'm',2,4,11,b'.l.M')))}
for name,f in refused.items():
    open('regress-refused-'+name,'wb').write(fld(1,f))
import subprocess
for shape in ('extend','redeclare'):
    subprocess.run(['python3','../../../test/data/hostile/make.py',shape,'500',
                    'regress-slow-many-files-%s-one-type'%shape],check=True)
