#!/usr/bin/env python3
"""Hand-made descriptor sets and messages for the hostile-input tests and
measurements, written as raw wire bytes (no protobuf module needed).

  make.py chain N in|reverse OUT   N files, f<i>.proto imports f<i-1>.proto,
                                   each declaring message chain.T<i>; listed
                                   in dependency order or reversed
  make.py sparse N OUT             message fm.Sparse with N int32 fields
                                   numbered (i+20)*N, i = 0 .. N-1
  make.py atoms N M OUT            a message of M varint atoms of field
                                   number N, which fm.Sparse (N fields) lacks
                                   and which shares the home of its numbers
                                   in a table homed by number modulo N
  make.py kdl K D L OUT            message nested D deep, each level named by
                                   L letters, the innermost declaring K enums
                                   named E, without values (5 bytes each)
  make.py types N OUT              one file declaring N messages T0 .. T<N-1>,
                                   each with one int32 field
  make.py enum_many N OUT          one file declaring N enums E0 .. E<N-1>
                                   with one value each
  make.py extend N OUT             host.proto declaring ex.Host, then N files
                                   e<i>.proto importing it, each adding one
                                   int32 extension ex.x<i> numbered 20000 + i
  make.py redeclare N OUT          N files r<i>.proto, each declaring ex.Host
                                   again with one more int32 field f<i>
                                   numbered 20000 + i

The committed files and the commands that made them are listed in README.
"""
import sys


def varint(n):
    out = bytearray()
    n &= (1 << 64) - 1
    while True:
        b = n & 0x7F
        n >>= 7
        if n:
            out.append(b | 0x80)
        else:
            out.append(b)
            return bytes(out)


def key(number, wire):
    return varint(number << 3 | wire)


def vfield(number, value):
    return key(number, 0) + varint(value)


def bfield(number, payload):
    if isinstance(payload, str):
        payload = payload.encode()
    return key(number, 2) + varint(len(payload)) + payload


# FieldDescriptorProto: name 1, number 3, label 4, type 5.
def field(name, number, label=1, type_=5):
    return bfield(1, name) + vfield(3, number) + vfield(4, label) + vfield(5, type_)


def message(name, fields=(), nested=(), enums=()):
    out = bfield(1, name)
    for f in fields:
        out += bfield(2, f)
    for n in nested:
        out += bfield(3, n)
    for e in enums:
        out += bfield(4, e)
    return out


def enum(name, values=()):
    out = bfield(1, name)
    for vname, number in values:
        out += bfield(2, bfield(1, vname) + vfield(2, number))
    return out


def file(name, package, deps=(), messages=(), enums=()):
    out = bfield(1, name)
    if package:
        out += bfield(2, package)
    for d in deps:
        out += bfield(3, d)
    for m in messages:
        out += bfield(4, m)
    for e in enums:
        out += bfield(5, e)
    return out


def set_of(files):
    return b"".join(bfield(1, f) for f in files)


def chain(n, order):
    files = []
    for i in range(n):
        deps = ["f%d.proto" % (i - 1)] if i > 0 else []
        files.append(file("f%d.proto" % i, "chain", deps, [message("T%d" % i)]))
    if order == "reverse":
        files.reverse()
    return set_of(files)


def sparse(n):
    fields = [field("f%d" % i, (i + 20) * n) for i in range(n)]
    return set_of([file("sparse.proto", "fm", [], [message("Sparse", fields)])])


def atoms(n, m):
    return vfield(n, 1) * m


def kdl(k, d, l):
    inner = message("L" * l, enums=[bfield(1, "E")] * k)
    for level in range(d - 1):
        inner = message(chr(ord("A") + level % 26) * l, nested=[inner])
    return set_of([file("kdl.proto", "kdl", [], [inner])])


def types(n):
    return set_of([file("types.proto", "types", [],
                        [message("T%d" % i, [field("v", 1)]) for i in range(n)])])


def enum_many(n):
    return set_of([file("enums.proto", "enums", [], [],
                        [enum("E%d" % i, [("E%d_V" % i, 0)]) for i in range(n)])])


def extension(name, number, extendee):
    return field(name, number) + bfield(2, extendee)


def extend(n):
    files = [file("host.proto", "ex", [], [message("Host")])]
    for i in range(n):
        files.append(file("e%d.proto" % i, "ex", ["host.proto"])
                     + bfield(7, extension("x%d" % i, 20000 + i, ".ex.Host")))
    return set_of(files)


def redeclare(n):
    return set_of([file("r%d.proto" % i, "ex", [],
                        [message("Host", [field("f%d" % i, 20000 + i)])])
                   for i in range(n)])


def main(argv):
    what, args, out = argv[1], argv[2:-1], argv[-1]
    makers = {
        "chain": lambda: chain(int(args[0]), args[1]),
        "sparse": lambda: sparse(int(args[0])),
        "atoms": lambda: atoms(int(args[0]), int(args[1])),
        "kdl": lambda: kdl(int(args[0]), int(args[1]), int(args[2])),
        "types": lambda: types(int(args[0])),
        "enum_many": lambda: enum_many(int(args[0])),
        "extend": lambda: extend(int(args[0])),
        "redeclare": lambda: redeclare(int(args[0])),
    }
    with open(out, "wb") as f:
        f.write(makers[what]())


if __name__ == "__main__":
    main(sys.argv)
