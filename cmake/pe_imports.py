#!/usr/bin/env python3
"""The imports of Windows programs and libraries (PE32 and PE32+), read from their bytes.

    pe_imports.py check --dlls FOLDER [--allow FILE] [--known DLL,...] IMAGE...
        For each import and delay import of each IMAGE, by name or by ordinal, the DLL it names
        must be in FOLDER (reference DLLs of the same architecture, such as Wine's builtin ones)
        and must export it. A function the reference lacks but Windows has is named in the allow
        file, one "dll!function" or "dll!#ordinal" a line ("#" and a space start a comment).
        With --known, ordinary imports may come from those DLLs only: every other library must be
        delay-loaded or loaded at run time. Prints every miss; exits 1 if there is one.
    pe_imports.py delay-directory IMAGE
        Points the image's delay-import directory at its delay-import descriptors, which GNU ld
        links but does not enter there. They must be followed by an empty descriptor.

Both exit 2 when an image cannot be read.
"""
import argparse
import os
import struct
import sys

EXPORTS, IMPORTS, DELAY_IMPORTS = 0, 1, 13
DESCRIPTOR = 32  # bytes of a delay-import descriptor


class PeError(Exception):
    pass


class Pe:
    def __init__(self, path):
        with open(path, 'rb') as f:
            self.data = bytearray(f.read())
        self.path = path
        d = self.data
        if d[:2] != b'MZ' or len(d) < 0x40:
            raise PeError('not an MZ image')
        nt = self.u32(0x3c)
        if d[nt:nt + 4] != b'PE\0\0':
            raise PeError('no PE signature')
        sections, optional_size = struct.unpack_from('<H12xH', d, nt + 6)
        optional = nt + 24
        magic = self.u16(optional)
        if magic not in (0x10b, 0x20b):
            raise PeError('unknown optional header magic %#x' % magic)
        self.wide = magic == 0x20b
        self.directory_table = optional + (112 if self.wide else 96)
        self.directory_count = min(self.u32(self.directory_table - 4), 16)
        self.size_of_image = self.u32(optional + 56)
        self.sections = []
        table = optional + optional_size
        for i in range(sections):
            size, rva, raw_size, raw = struct.unpack_from('<IIII', d, table + 40 * i + 8)
            self.sections.append((rva, max(size, raw_size), raw, raw_size))

    def u16(self, offset):
        return struct.unpack_from('<H', self.data, offset)[0]

    def u32(self, offset):
        return struct.unpack_from('<I', self.data, offset)[0]

    def offset(self, rva):
        """The file offset of an address relative to the image base, or None."""
        for start, size, raw, raw_size in self.sections:
            if start <= rva < start + size and rva - start < raw_size:
                return raw + rva - start
        return None

    def at(self, rva):
        offset = self.offset(rva)
        if offset is None:
            raise PeError('address %#x lies in no section data' % rva)
        return offset

    def string(self, rva):
        start = self.at(rva)
        end = self.data.find(b'\0', start)
        if end < 0:
            raise PeError('unterminated name at %#x' % rva)
        return self.data[start:end].decode('latin-1')

    def directory(self, index):
        if index >= self.directory_count:
            return 0, 0
        return struct.unpack_from('<II', self.data, self.directory_table + 8 * index)

    def thunks(self, rva):
        """The entries of an import name table: ('name', text) or ('ordinal', number)."""
        size, flag = (8, 1 << 63) if self.wide else (4, 1 << 31)
        at = self.at(rva)
        while True:
            value = struct.unpack_from('<Q' if self.wide else '<I', self.data, at)[0]
            if value == 0:
                return
            if value & flag:
                yield 'ordinal', value & 0xffff
            elif value >> 31:
                raise PeError('import name address %#x out of range' % value)
            else:
                yield 'name', self.string(value + 2)
            at += size

    def imports(self):
        """(dll, kind, name or ordinal, 'import' or 'delay import') for every import."""
        rva, _ = self.directory(IMPORTS)
        if rva:
            at = self.at(rva)
            while True:
                lookup, _, _, name, first = struct.unpack_from('<IIIII', self.data, at)
                if name == 0:
                    break
                for kind, what in self.thunks(lookup or first):
                    yield self.string(name), kind, what, 'import'
                at += 20
        for at in self.delay_descriptors():
            name, _, _, lookup = struct.unpack_from('<4xIIII', self.data, at)
            for kind, what in self.thunks(lookup):
                yield self.string(name), kind, what, 'delay import'

    def delay_descriptors(self):
        """File offsets of the delay-import descriptors: those the directory lists, or where it
        is empty (GNU ld), those found in the sections."""
        rva, _ = self.directory(DELAY_IMPORTS)
        if rva:
            found, at = [], self.at(rva)
            while struct.unpack_from('<4xI', self.data, at)[0]:
                if self.u32(at) & 1 == 0:
                    raise PeError('delay imports by virtual address are not read')
                found.append(at)
                at += DESCRIPTOR
            return found
        return [at for start, size, raw, raw_size in self.sections
                for at in range(raw, raw + raw_size - DESCRIPTOR + 1, 4) if self.is_descriptor(at)]

    def is_descriptor(self, at):
        """Whether the bytes at a file offset read as a delay-import descriptor: relative
        addresses, a DLL name, a module handle slot, and address and name tables that match."""
        attributes, name, handle, table, lookup, bound, unload, stamp = struct.unpack_from('<8I', self.data, at)
        if attributes != 1 or bound or unload or stamp:
            return False
        if not all(0 < rva < self.size_of_image for rva in (name, handle, table, lookup)):
            return False
        offset = self.offset(name)
        if offset is None:
            return False
        end = self.data.find(b'\0', offset, offset + 260)
        dll = bytes(self.data[offset:end]) if end > offset else b''
        if not dll.lower().endswith(b'.dll') or not all(0x20 < c < 0x7f for c in dll):
            return False
        try:
            return any(True for _ in self.thunks(lookup))
        except (PeError, struct.error, ValueError):
            return False

    def exports(self):
        """The names and the ordinals this image exports."""
        rva, _ = self.directory(EXPORTS)
        if not rva:
            return set(), set()
        at = self.at(rva)
        base, functions, names, addresses, name_table = struct.unpack_from('<16xIIIII', self.data, at)
        ordinals = {base + i for i in range(functions) if self.u32(self.at(addresses) + 4 * i)}
        exported = {self.string(self.u32(self.at(name_table) + 4 * i)) for i in range(names)}
        return exported, ordinals

    def rva_of(self, offset):
        for start, size, raw, raw_size in self.sections:
            if raw <= offset < raw + raw_size:
                return start + offset - raw
        raise PeError('file offset %#x lies in no section' % offset)


def read_allowed(path):
    allowed = set()
    if path:
        with open(path, encoding='utf-8') as f:
            for line in f:
                line = line.split(' #', 1)[0].strip()
                if line and not line.startswith('# '):
                    allowed.add(line.lower())
    return allowed


def check(args):
    allowed = read_allowed(args.allow)
    known = {name.lower() for name in args.known.split(',')} if args.known else None
    references = {name.lower(): os.path.join(args.dlls, name) for name in os.listdir(args.dlls)}
    cache = {}
    misses = 0

    def miss(text):
        nonlocal misses
        print(text, file=sys.stderr)
        misses += 1

    for image in args.images:
        try:
            imports = list(Pe(image).imports())
        except (PeError, OSError, struct.error, ValueError) as e:
            print('%s: cannot read its imports: %s' % (image, e), file=sys.stderr)
            return 2
        for dll, kind, what, how in imports:
            key = dll.lower()
            shown = what if kind == 'name' else '#%d' % what
            if known is not None and how == 'import' and key not in known:
                miss('%s: %s %s!%s: %s is not a KnownDLL, so it must not be imported statically'
                     % (image, how, dll, shown, dll))
            if ('%s!%s' % (key, shown)).lower() in allowed:
                continue
            if key not in cache:
                try:
                    cache[key] = Pe(references[key]).exports() if key in references else None
                except (PeError, OSError, struct.error, ValueError) as e:
                    print('%s: cannot read its exports: %s' % (references[key], e), file=sys.stderr)
                    return 2
            exports = cache[key]
            if exports is None:
                miss('%s: %s %s!%s: no such DLL in %s' % (image, how, dll, shown, args.dlls))
            elif what not in (exports[0] if kind == 'name' else exports[1]):
                miss('%s: %s %s!%s: not exported by %s' % (image, how, dll, shown, references[key]))
    return 1 if misses else 0


def delay_directory(args):
    try:
        pe = Pe(args.image)
        if pe.directory(DELAY_IMPORTS)[0]:
            return 0
        found = pe.delay_descriptors()
        if not found:
            raise PeError('no delay-import descriptors')
        first, last = found[0], found[-1]
        if last - first != DESCRIPTOR * (len(found) - 1):
            raise PeError('the delay-import descriptors are not one list')
        end = last + DESCRIPTOR
        if any(pe.data[end:end + DESCRIPTOR]):
            raise PeError('no empty descriptor ends the delay-import descriptors')
        if pe.directory_count <= DELAY_IMPORTS:
            raise PeError('the optional header has no delay-import directory')
        struct.pack_into('<II', pe.data, pe.directory_table + 8 * DELAY_IMPORTS, pe.rva_of(first),
                         DESCRIPTOR * (len(found) + 1))
    except (PeError, OSError, struct.error, ValueError) as e:
        print('%s: %s' % (args.image, e), file=sys.stderr)
        return 2
    with open(args.image, 'wb') as f:
        f.write(pe.data)
    return 0


def main():
    parser = argparse.ArgumentParser(description='The imports of Windows images.')
    commands = parser.add_subparsers(dest='command', required=True)
    c = commands.add_parser('check', help='every import must be exported by its DLL')
    c.add_argument('--dlls', required=True, help='folder of the reference DLLs')
    c.add_argument('--allow', help='file of "dll!function" lines the reference may lack')
    c.add_argument('--known', help='comma-separated DLLs that may be imported statically')
    c.add_argument('images', nargs='+')
    d = commands.add_parser('delay-directory', help='enter the delay-import descriptors in the directory')
    d.add_argument('image')
    args = parser.parse_args()
    return check(args) if args.command == 'check' else delay_directory(args)


if __name__ == '__main__':
    sys.exit(main())
