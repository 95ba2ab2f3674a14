#!/usr/bin/env python3
"""State strings the framework's Base64 decoder cannot size, given to the LV2 plug-in by real
hosts: jalv loading a saved state (it aborted on std::bad_alloc) and lilv restoring presets in
this process. A refused string leaves the plug-in's state as it was; a good one still restores.

    lv2_state_strings.py LV2_DIR    (the folder holding Brontal.lv2)

Exits 77 when jalv, jackd or liblilv is missing."""
import ctypes
import ctypes.util
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import time

URI = "https://brontal.invalid/plugins/brontal"
STATE_KEY = URI + ":StateString"
ALPHABET = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"


def skip(why):
    print("skipped:", why)
    sys.exit(77)


def framework_base64(data):
    """MemoryBlock::toBase64Encoding: the byte count, '.', then six bits a character, low first."""
    bits = int.from_bytes(data, "little")
    chars = (len(data) * 8 + 5) // 6
    return "%d.%s" % (len(data), "".join(ALPHABET[(bits >> (6 * i)) & 63] for i in range(chars)))


def framework_unbase64(text):
    count, _, chars = text.partition(".")
    bits = sum(ALPHABET.index(c) << (6 * i) for i, c in enumerate(chars))
    return (bits & ((1 << (8 * int(count))) - 1)).to_bytes(int(count), "little")


def state_string(xml):
    """copyXmlToBinary's block: magic number, length, the text and its zero byte."""
    text = xml.encode()
    return framework_base64(struct.pack("<II", 0x21324356, len(text) + 1) + text + b"\0")


def drive_state(value):
    return state_string('<?xml version="1.0" encoding="UTF-8"?>\n'
                        '<Parameters><PARAM id="drive" value="%s"/></Parameters>' % value)


def preset(text, subject="<>"):
    """A state file (its subject is the file) or, with a subject of its own, a preset string."""
    return ("@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
            "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
            "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
            "%s a pset:Preset ; lv2:appliesTo <%s> ;\n"
            "    state:state [ <%s> \"%s\" ] .\n" % (subject, URI, STATE_KEY, text))


BASELINE = 3.25
# (what, state string, refused before decoding, drive afterwards)
CASES = [
    ("a negative count", "-1.AAAA", True, BASELINE),
    ("a count of 2^32 - 1", "4294967295.AAAA", True, BASELINE),
    ("a count past 64 bits", "184467440737095516160000." + "A" * 8, True, BASELINE),
    # Decodes, so it reaches the processor, which turns the document type down itself.
    ("a self-referencing entity",
     state_string('<?xml version="1.0" encoding="UTF-8"?>\n'
                  '<!DOCTYPE Parameters [<!ENTITY a "&a;&a;">]>\n'
                  '<Parameters><PARAM id="drive" value="&a;"/></Parameters>'), False, BASELINE),
    ("a good state", drive_state(6.5), False, 6.5),
]


# --- lilv in this process --------------------------------------------------------------------

class Feature(ctypes.Structure):
    _fields_ = [("URI", ctypes.c_char_p), ("data", ctypes.c_void_p)]


MapFn = ctypes.CFUNCTYPE(ctypes.c_uint32, ctypes.c_void_p, ctypes.c_char_p)
UnmapFn = ctypes.CFUNCTYPE(ctypes.c_char_p, ctypes.c_void_p, ctypes.c_uint32)


class UridMap(ctypes.Structure):
    _fields_ = [("handle", ctypes.c_void_p), ("map", MapFn)]


class UridUnmap(ctypes.Structure):
    _fields_ = [("handle", ctypes.c_void_p), ("unmap", UnmapFn)]


class Option(ctypes.Structure):
    _fields_ = [("context", ctypes.c_int), ("subject", ctypes.c_uint32), ("key", ctypes.c_uint32),
                ("size", ctypes.c_uint32), ("type", ctypes.c_uint32), ("value", ctypes.c_void_p)]


RetrieveFn = ctypes.CFUNCTYPE(ctypes.c_void_p, ctypes.c_void_p, ctypes.c_uint32,
                              ctypes.POINTER(ctypes.c_size_t), ctypes.POINTER(ctypes.c_uint32),
                              ctypes.POINTER(ctypes.c_uint32))
StoreFn = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_uint32, ctypes.c_void_p,
                           ctypes.c_size_t, ctypes.c_uint32, ctypes.c_uint32)
SaveFn = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, StoreFn, ctypes.c_void_p, ctypes.c_uint32,
                          ctypes.c_void_p)
RestoreFn = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, RetrieveFn, ctypes.c_void_p,
                             ctypes.c_uint32, ctypes.c_void_p)


class StateInterface(ctypes.Structure):
    _fields_ = [("save", SaveFn), ("restore", RestoreFn)]


class Descriptor(ctypes.Structure):
    _fields_ = [("URI", ctypes.c_char_p)] + [(n, ctypes.c_void_p) for n in (
        "instantiate", "connect_port", "activate", "run", "deactivate", "cleanup")] + [
        ("extension_data", ctypes.CFUNCTYPE(ctypes.c_void_p, ctypes.c_char_p))]


class Instance(ctypes.Structure):
    _fields_ = [("descriptor", ctypes.POINTER(Descriptor)), ("handle", ctypes.c_void_p),
                ("pimpl", ctypes.c_void_p)]


class LilvHost:
    def __init__(self, lib):
        self.lilv = lv = ctypes.CDLL(lib)
        for name, res, args in [
            ("lilv_world_new", ctypes.c_void_p, []),
            ("lilv_world_load_all", None, [ctypes.c_void_p]),
            ("lilv_world_get_all_plugins", ctypes.c_void_p, [ctypes.c_void_p]),
            ("lilv_new_uri", ctypes.c_void_p, [ctypes.c_void_p, ctypes.c_char_p]),
            ("lilv_plugins_get_by_uri", ctypes.c_void_p, [ctypes.c_void_p, ctypes.c_void_p]),
            ("lilv_plugin_instantiate", ctypes.POINTER(Instance),
             [ctypes.c_void_p, ctypes.c_double, ctypes.c_void_p]),
            ("lilv_instance_free", None, [ctypes.POINTER(Instance)]),
            ("lilv_state_new_from_string", ctypes.c_void_p,
             [ctypes.c_void_p, ctypes.POINTER(UridMap), ctypes.c_char_p]),
            ("lilv_state_restore", None, [ctypes.c_void_p, ctypes.POINTER(Instance), ctypes.c_void_p,
                                          ctypes.c_void_p, ctypes.c_uint32, ctypes.c_void_p]),
            ("lilv_state_free", None, [ctypes.c_void_p]),
        ]:
            getattr(lv, name).restype = res
            getattr(lv, name).argtypes = args

        self.uris = []
        self.map_fn = MapFn(lambda _, uri: self.urid(uri.decode()))
        self.unmap_fn = UnmapFn(lambda _, urid: self.uris[urid - 1].encode() if 0 < urid <= len(self.uris)
                                else None)
        self.map = UridMap(None, self.map_fn)
        self.unmap = UridUnmap(None, self.unmap_fn)
        self.block_length = ctypes.c_int32(256)
        self.options = (Option * 2)(
            Option(0, 0, self.urid("http://lv2plug.in/ns/ext/buf-size#maxBlockLength"), 4,
                   self.urid("http://lv2plug.in/ns/ext/atom#Int"),
                   ctypes.cast(ctypes.pointer(self.block_length), ctypes.c_void_p)),
            Option(0, 0, 0, 0, 0, None))
        self.feature_list = [
            Feature(b"http://lv2plug.in/ns/ext/urid#map", ctypes.cast(ctypes.pointer(self.map), ctypes.c_void_p)),
            Feature(b"http://lv2plug.in/ns/ext/urid#unmap", ctypes.cast(ctypes.pointer(self.unmap), ctypes.c_void_p)),
            Feature(b"http://lv2plug.in/ns/ext/options#options", ctypes.cast(self.options, ctypes.c_void_p)),
            Feature(b"http://lv2plug.in/ns/ext/buf-size#boundedBlockLength", None)]
        self.features = (ctypes.POINTER(Feature) * 5)(*[ctypes.pointer(f) for f in self.feature_list], None)

        self.world = lv.lilv_world_new()
        lv.lilv_world_load_all(self.world)
        plugin = lv.lilv_plugins_get_by_uri(lv.lilv_world_get_all_plugins(self.world),
                                            lv.lilv_new_uri(self.world, URI.encode()))
        if not plugin:
            raise SystemExit("lilv finds no " + URI)
        self.instance = lv.lilv_plugin_instantiate(plugin, 48000.0, self.features)
        if not self.instance:
            raise SystemExit("the plug-in did not instantiate")
        descriptor = self.instance.contents.descriptor.contents
        address = descriptor.extension_data(b"http://lv2plug.in/ns/ext/state#interface")
        if not address:
            raise SystemExit("the plug-in offers no state interface")
        self.state = StateInterface.from_address(address)

    def urid(self, uri):
        if uri not in self.uris:
            self.uris.append(uri)
        return self.uris.index(uri) + 1

    def load_preset(self, text):
        turtle = preset(text, "<urn:brontal:preset>").encode()
        state = self.lilv.lilv_state_new_from_string(self.world, ctypes.byref(self.map), turtle)
        if not state:
            raise SystemExit("lilv could not read the preset for " + text[:40])
        self.lilv.lilv_state_restore(state, self.instance, None, None, 0, self.features)
        self.lilv.lilv_state_free(state)

    def restore_status(self, text):
        """The plug-in's own answer to the string, asked directly: lilv drops the status."""
        value = ctypes.create_string_buffer(text.encode())

        def retrieve(_, key, size, type_, flags):
            if key != self.urid(STATE_KEY):
                return None
            size[0], type_[0], flags[0] = len(value), self.urid("http://lv2plug.in/ns/ext/atom#String"), 1
            return ctypes.addressof(value)

        callback = RetrieveFn(retrieve)
        return self.state.restore(self.instance.contents.handle, callback, None, 0, self.features)

    def drive(self):
        saved = {}

        def store(_, key, value, size, type_, flags):
            saved[self.uris[key - 1]] = ctypes.string_at(value, size).rstrip(b"\0").decode()
            return 0

        callback = StoreFn(store)
        status = self.state.save(self.instance.contents.handle, callback, None, 0, self.features)
        if status != 0 or STATE_KEY not in saved:
            raise SystemExit("the plug-in saved no state (status %d)" % status)
        xml = framework_unbase64(saved[STATE_KEY])[8:].rstrip(b"\0").decode()
        found = re.search(r'<PARAM id="drive" value="([^"]*)"', xml)
        if not found:
            raise SystemExit("the saved state has no drive: " + xml[:200])
        return float(found.group(1))

    def close(self):
        self.lilv.lilv_instance_free(self.instance)


def check_lilv(lib):
    host = LilvHost(lib)
    failures = []
    for what, text, refused, drive in CASES:
        host.load_preset(drive_state(BASELINE))
        if host.drive() != BASELINE:
            raise SystemExit("the baseline preset did not restore")
        host.load_preset(text)
        if host.drive() != drive:
            failures.append("lilv, %s: drive is %g after the preset, not %g" % (what, host.drive(), drive))
        status = host.restore_status(text)
        if (status != 0) != refused:
            failures.append("lilv, %s: restore returned status %d" % (what, status))
    host.close()
    return failures


# --- jalv, a JACK host -----------------------------------------------------------------------

def check_jalv(lv2_dir):
    work = tempfile.mkdtemp()
    env = dict(os.environ, LV2_PATH=lv2_dir, HOME=work, JACK_DEFAULT_SERVER="brontal_lv2_%d" % os.getpid())
    jackd = subprocess.Popen(["jackd", "-n", env["JACK_DEFAULT_SERVER"], "-d", "dummy", "-r", "48000", "-p", "256"],
                             env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    failures = []
    try:
        if not wait_until(lambda: jack_ports(env) is not None, jackd):
            raise SystemExit("jackd did not start")
        for what, text, _, _ in CASES:
            folder = os.path.join(work, "state")
            os.makedirs(folder, exist_ok=True)
            with open(os.path.join(folder, "state.ttl"), "w") as f:
                f.write(preset(text))
            jalv = subprocess.Popen(["jalv", "-x", "-n", "brontal_state", "-l", folder, URI], env=env,
                                    stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
            # Its ports exist once the state is restored and the plug-in runs.
            running = wait_until(lambda: any(p.startswith("brontal_state:") for p in jack_ports(env) or []), jalv)
            out, _ = jalv.communicate(b"", timeout=60)
            log = out.decode(errors="replace")
            if not running or jalv.returncode != 0 or "terminate called" in log:
                failures.append("jalv, %s: exit code %d\n%s" % (what, jalv.returncode, log[-2000:]))
    finally:
        jackd.terminate()
        jackd.wait(timeout=30)
        shutil.rmtree(work, ignore_errors=True)
    return failures


def jack_ports(env):
    run = subprocess.run(["jack_lsp"], env=env, capture_output=True, text=True)
    return run.stdout.split("\n") if run.returncode == 0 else None


def wait_until(ready, process):
    """Polls until ready() or the process has ended; false if it never got there."""
    for _ in range(300):
        if ready():
            return True
        if process.poll() is not None:
            return False
        time.sleep(0.1)
    return False


def main():
    if len(sys.argv) != 2:
        raise SystemExit(__doc__)
    lib = ctypes.util.find_library("lilv-0")
    missing = [t for t in ("jalv", "jackd", "jack_lsp") if shutil.which(t) is None] + ([] if lib else ["liblilv-0"])
    if missing:
        skip("no " + ", ".join(missing))
    lv2_dir = os.path.abspath(sys.argv[1])
    os.environ["LV2_PATH"] = lv2_dir

    # jalv first: an abort in this process ends the run with nothing said about it.
    failures = check_jalv(lv2_dir)
    for f in failures:
        print(f, flush=True)
    in_process = check_lilv(lib)
    for f in in_process:
        print(f)
    if failures or in_process:
        sys.exit(1)
    print("lilv and jalv: %d state strings restored or refused as expected" % len(CASES))


if __name__ == "__main__":
    main()
