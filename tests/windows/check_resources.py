#!/usr/bin/python3
"""Checks the Windows build's executables.

Usage: check_resources.py VERSION APP.exe [OTHER.exe|.vst3 ...]

APP.exe must carry the application's resources: the version record (fixed part and string
table, both VERSION, the project's version such as 1.0.1), the icon groups IDI_ICON1 and IDI_ICON2 (16, 32 and 48 px 32-bit bitmaps and a 256 px
PNG each) and a manifest (VERSION.0, asInvoker without UI access, common controls 6.0.0.0). Every file
given must import only DLLs that come with Windows: the runtime is linked in statically.
Prints one line per problem and exits 1 if there was any.
"""
import struct
import sys
import xml.etree.ElementTree as ElementTree

import pefile

SYSTEM_DLLS = {
    "advapi32.dll", "comctl32.dll", "comdlg32.dll", "crypt32.dll", "dwmapi.dll", "gdi32.dll",
    "imm32.dll", "iphlpapi.dll", "kernel32.dll", "msvcrt.dll", "ole32.dll", "oleaut32.dll",
    "opengl32.dll", "rpcrt4.dll", "setupapi.dll", "shell32.dll", "shlwapi.dll", "user32.dll",
    "uuid.dll", "version.dll", "winmm.dll", "wininet.dll", "ws2_32.dll", "dsound.dll",
    "dxgi.dll", "d2d1.dll", "dwrite.dll", "winhttp.dll", "netapi32.dll", "mpr.dll",
    "userenv.dll", "bcrypt.dll", "psapi.dll", "wsock32.dll",
}
RT_ICON, RT_GROUP_ICON, RT_MANIFEST = 3, 14, 24
EXPECTED_NAMES = {"FileDescription": "Brontal", "ProductName": "Brontal"}
PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"
MANIFEST_NS = {"v1": "urn:schemas-microsoft-com:asm.v1", "v3": "urn:schemas-microsoft-com:asm.v3"}

problems = []


def problem(text):
    problems.append(text)


def resource_entries(pe, type_id):
    if not hasattr(pe, "DIRECTORY_ENTRY_RESOURCE"):
        return
    for entry in pe.DIRECTORY_ENTRY_RESOURCE.entries:
        if entry.id == type_id:
            for named in entry.directory.entries:
                for language in named.directory.entries:
                    yield named, pe.get_data(language.data.struct.OffsetToData, language.data.struct.Size)


def check_version(pe, version):
    if not hasattr(pe, "VS_FIXEDFILEINFO"):
        problem("no version record")
        return
    fixed = pe.VS_FIXEDFILEINFO[0]
    file_version = (fixed.FileVersionMS >> 16, fixed.FileVersionMS & 0xFFFF, fixed.FileVersionLS >> 16, fixed.FileVersionLS & 0xFFFF)
    product_version = (fixed.ProductVersionMS >> 16, fixed.ProductVersionMS & 0xFFFF, fixed.ProductVersionLS >> 16, fixed.ProductVersionLS & 0xFFFF)
    expected = tuple(int(part) for part in version.split(".")) + (0,)
    if file_version != expected:
        problem(f"fixed file version {file_version}, expected {expected}")
    if product_version != (0, 0, 0, 0):
        problem(f"fixed product version {product_version}, expected (0, 0, 0, 0)")

    strings = {}
    for info in getattr(pe, "FileInfo", []):
        for block in info:
            for table in getattr(block, "StringTable", []):
                strings.update({k.decode(): v.decode() for k, v in table.entries.items()})
    for key, value in {**EXPECTED_NAMES, "FileVersion": version, "ProductVersion": version}.items():
        if strings.get(key) != value:
            problem(f"version string {key} is {strings.get(key)!r}, expected {value!r}")
    if not strings.get("CompanyName"):
        problem("version string CompanyName is missing or empty")


def check_icon_image(group, size, data):
    if data.startswith(PNG_SIGNATURE):
        width, height = struct.unpack(">II", data[16:24])
        if size != 256 or (width, height) != (256, 256):
            problem(f"{group}: a {width}x{height} PNG where a {size} px image was expected")
        return
    header_size, width, height, _, bit_count = struct.unpack("<IiiHH", data[:16])
    if header_size != 40:
        problem(f"{group}: the {size} px image is neither a PNG nor a bitmap")
    elif size == 256:
        problem(f"{group}: the 256 px image is a bitmap, expected a PNG")
    elif (width, height, bit_count) != (size, 2 * size, 32):
        problem(f"{group}: the {size} px image is a {width}x{height // 2} bitmap of {bit_count} bits, expected 32")


def check_icons(pe):
    images = {named.id: data for named, data in resource_entries(pe, RT_ICON)}
    groups = {str(named.name): data for named, data in resource_entries(pe, RT_GROUP_ICON) if named.name is not None}
    for group in ("IDI_ICON1", "IDI_ICON2"):
        if group not in groups:
            problem(f"no icon group {group} (groups: {sorted(groups) or 'none'})")
            continue
        data = groups[group]
        _, kind, count = struct.unpack("<HHH", data[:6])
        sizes = []
        for i in range(count):
            width, height, _, _, _, bit_count, _, image_id = struct.unpack("<BBBBHHIH", data[6 + 14 * i: 20 + 14 * i])
            size = width or 256
            sizes.append(size)
            if image_id not in images:
                problem(f"{group}: image {image_id} is missing")
                continue
            check_icon_image(group, size, images[image_id])
        if kind != 1 or sorted(sizes) != [16, 32, 48, 256]:
            problem(f"{group}: sizes {sorted(sizes)}, expected [16, 32, 48, 256]")


def check_manifest(pe, version):
    manifests = [data for named, data in resource_entries(pe, RT_MANIFEST) if named.id == 1]
    if not manifests:
        problem("no application manifest (RT_MANIFEST 1)")
        return
    root = ElementTree.fromstring(manifests[0])
    identity = root.find("v1:assemblyIdentity", MANIFEST_NS)
    if identity is None or identity.get("version") != f"{version}.0":
        problem(f"manifest: assembly version {None if identity is None else identity.get('version')}, expected {version}.0")
    levels = root.findall(".//v3:requestedExecutionLevel", MANIFEST_NS)
    if len(levels) != 1 or levels[0].get("level") != "asInvoker" or levels[0].get("uiAccess", "false") != "false":
        problem(f"manifest: execution level {[l.attrib for l in levels]}, expected asInvoker without UI access")
    controls = [a.attrib for a in root.findall(".//v1:dependentAssembly/v1:assemblyIdentity", MANIFEST_NS)
                if a.get("name") == "Microsoft.Windows.Common-Controls"]
    if len(controls) != 1 or controls[0].get("version") != "6.0.0.0":
        problem(f"manifest: common controls dependency {controls}, expected version 6.0.0.0")


def check_imports(path, pe):
    imported = {entry.dll.decode().lower() for entry in getattr(pe, "DIRECTORY_ENTRY_IMPORT", [])}
    for dll in sorted(imported - SYSTEM_DLLS):
        problem(f"{path} imports {dll}, which does not come with Windows")
    if not imported:
        problem(f"{path} imports nothing: not a program built here")


def main(args):
    if len(args) < 2 or not all(part.isdigit() for part in args[0].split(".")) or args[0].count(".") != 2:
        print(__doc__.strip().splitlines()[2], file=sys.stderr)
        return 2
    version, paths = args[0], args[1:]
    for i, path in enumerate(paths):
        try:
            pe = pefile.PE(path)
        except (OSError, pefile.PEFormatError) as error:
            problem(f"{path}: {error}")
            continue
        if i == 0:
            check_version(pe, version)
            check_icons(pe)
            check_manifest(pe, version)
        check_imports(path, pe)
    for text in problems:
        print(text)
    print(f"{len(paths)} files checked, {len(problems)} problems")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
