#!/usr/bin/env python3
"""Reads back the version identity of Windows programs and DLLs, as a file's
properties, a detection rule or a publisher rule see it: the fixed file and
product versions and the strings of the version resource, and the
application manifest.

  scripts/pe-identity.py VERSION FILE... [--manifest FILE...]

Prints one line a file and fails (exit 1, naming each fault) unless every
FILE carries VERSION (A.B.C.D) as its fixed and string FileVersion and
ProductVersion, ProductName "Korekta Bloku", CompanyName "Zorv", a
FileDescription and its own name as OriginalFilename; each --manifest FILE
must also hold a manifest that runs it as the invoker and names the systems
it supports. The standard library only: no PE module needed.
"""
import re
import struct
import sys

RT_VERSION = 16
RT_MANIFEST = 24


class Pe:
    def __init__(self, path):
        self.data = open(path, "rb").read()
        d = self.data
        if d[:2] != b"MZ":
            raise ValueError("not a PE file")
        pe = struct.unpack_from("<I", d, 0x3C)[0]
        if d[pe:pe + 4] != b"PE\0\0":
            raise ValueError("not a PE file")
        count, = struct.unpack_from("<H", d, pe + 6)
        optional_size, = struct.unpack_from("<H", d, pe + 20)
        optional = pe + 24
        magic, = struct.unpack_from("<H", d, optional)
        directories = optional + (96 if magic == 0x10B else 112)
        self.resource_rva, _ = struct.unpack_from("<II", d, directories + 8 * 2)
        self.sections = []
        for i in range(count):
            _, vsize, va, raw_size, raw = struct.unpack_from("<8sIIII", d, optional + optional_size + 40 * i)
            self.sections.append((va, max(vsize, raw_size), raw))
        self.base = self.offset(self.resource_rva) if self.resource_rva else None

    def offset(self, rva):
        for va, size, raw in self.sections:
            if va <= rva < va + size:
                return raw + rva - va
        raise ValueError("address %#x is in no section" % rva)

    def entries(self, directory):
        named, ids = struct.unpack_from("<HH", self.data, directory + 12)
        for i in range(named + ids):
            yield struct.unpack_from("<II", self.data, directory + 16 + 8 * i)

    def resource(self, type_id):
        """The data of the first resource of `type_id`: (its id, bytes), or None."""
        if self.base is None:
            return None
        for name, target in self.entries(self.base):
            if name != type_id or not target & 0x80000000:
                continue
            for ident, t2 in self.entries(self.base + (target & 0x7FFFFFFF)):
                for _, t3 in self.entries(self.base + (t2 & 0x7FFFFFFF)):
                    rva, size = struct.unpack_from("<II", self.data, self.base + t3)
                    at = self.offset(rva)
                    return ident, self.data[at:at + size]
        return None


def node(buf, at):
    """One VS_VERSIONINFO node: (key, value, children), and its end."""
    length, value_length, kind = struct.unpack_from("<HHH", buf, at)
    end = at + length
    p = at + 6
    key_end = p
    while buf[key_end:key_end + 2] != b"\0\0":
        key_end += 2
    key = buf[p:key_end].decode("utf-16-le")
    p = (key_end + 2 + 3) & ~3
    if kind == 1:
        value = buf[p:p + value_length * 2].decode("utf-16-le").rstrip("\0")
        p += value_length * 2
    else:
        value = buf[p:p + value_length]
        p += value_length
    p = (p + 3) & ~3
    children = []
    while p < end:
        child, child_end = node(buf, p)
        children.append(child)
        p = (child_end + 3) & ~3
    return (key, value, children), end


def version_info(pe):
    found = pe.resource(RT_VERSION)
    if not found:
        return None
    (key, fixed, children), _ = node(found[1], 0)
    signature, _, file_ms, file_ls, product_ms, product_ls = struct.unpack_from("<6I", fixed)
    if key != "VS_VERSION_INFO" or signature != 0xFEEF04BD:
        raise ValueError("a version resource without its fixed part")
    dotted = lambda ms, ls: "%d.%d.%d.%d" % (ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF)
    info = {"fixed FileVersion": dotted(file_ms, file_ls), "fixed ProductVersion": dotted(product_ms, product_ls)}
    for block_key, _, tables in children:
        if block_key == "StringFileInfo":
            for _, _, strings in tables:
                for name, value, _ in strings:
                    info[name] = value
    return info


def main(argv):
    if len(argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    version = argv[1]
    files, manifests, into = [], [], None
    for arg in argv[2:]:
        if arg == "--manifest":
            into = manifests
            continue
        (into if into is not None else files).append(arg)
    faults = []
    for path in files + manifests:
        name = path.replace("\\", "/").rsplit("/", 1)[-1]
        try:
            pe = Pe(path)
            info = version_info(pe)
        except (OSError, ValueError, struct.error) as e:
            faults.append("%s: %s" % (path, e))
            continue
        if info is None:
            faults.append("%s has no version resource" % path)
            continue
        want = {"fixed FileVersion": version, "fixed ProductVersion": version, "FileVersion": version,
                "ProductVersion": version, "ProductName": "Korekta Bloku", "CompanyName": "Zorv",
                "OriginalFilename": name}
        for field, value in want.items():
            if info.get(field) != value:
                faults.append("%s: %s is %r, not %r" % (path, field, info.get(field), value))
        if not info.get("FileDescription"):
            faults.append("%s has no FileDescription" % path)
        manifest = pe.resource(RT_MANIFEST)
        said = "no manifest"
        if manifest:
            text = manifest[1].decode("utf-8", "replace")
            invoker = re.search(r'requestedExecutionLevel\s+level="asInvoker"', text) is not None
            systems = len(re.findall(r"<supportedOS\s", text))
            said = "manifest %d: %s, %d supported systems" % (manifest[0], "asInvoker" if invoker else "no asInvoker",
                                                              systems)
        if path in manifests and (not manifest or manifest[0] != 1 or not invoker or systems == 0):
            faults.append("%s: its manifest is missing or does not run it as the invoker on named systems (%s)"
                          % (path, said))
        print("%s\t%s\t%s\t%s\t%s" % (name, info.get("fixed FileVersion"), info.get("ProductVersion"),
                                      info.get("FileDescription"), said))
    for fault in faults:
        print("pe-identity: " + fault, file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
