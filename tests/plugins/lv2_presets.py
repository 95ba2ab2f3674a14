#!/usr/bin/env python3
"""The factory presets in the LV2 bundle, as hosts find them: lv2info lists every one by name,
jalv (a JACK host) lists and loads each, and each restored by lilv in this process leaves the
plug-in saving exactly the preset's state, so every parameter arrived.

    lv2_presets.py LV2_DIR STATES_DIR    (the folder holding Brontal.lv2; the bank's .state files)

Exits 77 when lv2info, jalv, jackd or liblilv is missing."""
import ctypes
import ctypes.util
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import lv2_state_strings as lv2  # noqa: E402  (its small lilv host and the framework's Base64)

PRESETS = lv2.URI + "/presets/"


def bank(states_dir):
    """Name -> the state block the preset must restore, from the bank's state files."""
    names = {}
    for entry in sorted(os.listdir(states_dir)):
        if entry.endswith(".state"):
            with open(os.path.join(states_dir, entry), "rb") as f:
                names[entry[:-len(".state")]] = f.read()
    return names


def uri(name):
    return PRESETS + name.lower().replace(" ", "-")


def check_lv2info(names):
    out = subprocess.run(["lv2info", lv2.URI], capture_output=True, text=True).stdout
    listed = out.partition("Presets:")[2].split("\n")
    listed = [line.strip() for line in listed if line.startswith("\t ")]
    return [] if sorted(listed) == sorted(names) else ["lv2info lists %s, not the bank %s" % (listed, sorted(names))]


def check_jalv(lv2_dir, names):
    env = dict(os.environ, LV2_PATH=lv2_dir, JACK_DEFAULT_SERVER="brontal_presets_%d" % os.getpid())
    jackd = subprocess.Popen(["jackd", "-n", env["JACK_DEFAULT_SERVER"], "-d", "dummy", "-r", "48000", "-p", "256"],
                             env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        if not lv2.wait_until(lambda: lv2.jack_ports(env) is not None, jackd):
            raise SystemExit("jackd did not start")
        commands = "presets\n" + "".join("preset %s\n" % uri(n) for n in names)
        jalv = subprocess.Popen(["jalv", "-x", "-n", "brontal_presets", lv2.URI], env=env,
                                stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        if not lv2.wait_until(lambda: any(p.startswith("brontal_presets:") for p in lv2.jack_ports(env) or []), jalv):
            return ["jalv did not start the plug-in:\n" + jalv.communicate(timeout=30)[0].decode(errors="replace")]
        out, _ = jalv.communicate(commands.encode(), timeout=120)
        log = out.decode(errors="replace")
        failures = []
        if jalv.returncode != 0 or "Failed to find preset" in log or "error" in log.lower():
            failures.append("jalv: exit code %d\n%s" % (jalv.returncode, log[-3000:]))
        for n in names:
            if uri(n) not in log or n not in log:
                failures.append("jalv's preset list lacks %s (%s)" % (n, uri(n)))
        return failures
    finally:
        jackd.terminate()
        jackd.wait(timeout=30)


class PresetHost(lv2.LilvHost):
    def __init__(self, lib):
        super().__init__(lib)
        lv = self.lilv
        lv.lilv_state_new_from_world.restype = ctypes.c_void_p
        lv.lilv_state_new_from_world.argtypes = [ctypes.c_void_p, ctypes.POINTER(lv2.UridMap), ctypes.c_void_p]
        lv.lilv_world_load_resource.restype = ctypes.c_int
        lv.lilv_world_load_resource.argtypes = [ctypes.c_void_p, ctypes.c_void_p]

    def load_world_preset(self, preset_uri):
        node = self.lilv.lilv_new_uri(self.world, preset_uri.encode())
        # As hosts do: the manifest names the preset, its seeAlso file holds the state.
        if self.lilv.lilv_world_load_resource(self.world, node) < 0:
            return False
        state = self.lilv.lilv_state_new_from_world(self.world, ctypes.byref(self.map), node)
        if not state:
            return False
        self.lilv.lilv_state_restore(state, self.instance, None, None, 0, self.features)
        self.lilv.lilv_state_free(state)
        return True

    def saved_state(self):
        saved = {}

        def store(_, key, value, size, type_, flags):
            saved[self.uris[key - 1]] = ctypes.string_at(value, size).rstrip(b"\0").decode()
            return 0

        callback = lv2.StoreFn(store)
        self.state.save(self.instance.contents.handle, callback, None, 0, self.features)
        return lv2.framework_unbase64(saved.get(lv2.STATE_KEY, "0."))


def check_lilv(lib, names):
    host = PresetHost(lib)
    failures = []
    # Each after the last, the last one starting from a baseline far from it.
    host.load_preset(lv2.drive_state(lv2.BASELINE))
    for name, block in names.items():
        if not host.load_world_preset(uri(name)):
            failures.append("lilv finds no preset " + uri(name))
        elif host.saved_state() != block:
            failures.append("after %s the plug-in saves a state other than the preset's" % name)
    host.close()
    return failures


def main():
    if len(sys.argv) != 3:
        raise SystemExit(__doc__)
    lib = ctypes.util.find_library("lilv-0")
    missing = [t for t in ("lv2info", "jalv", "jackd", "jack_lsp") if shutil.which(t) is None] + ([] if lib else ["liblilv-0"])
    if missing:
        lv2.skip("no " + ", ".join(missing))
    lv2_dir = os.path.abspath(sys.argv[1])
    os.environ["LV2_PATH"] = lv2_dir
    names = bank(sys.argv[2])
    if len(names) < 2:
        raise SystemExit("no presets in " + sys.argv[2])

    failures = check_lv2info(names) + check_jalv(lv2_dir, names) + check_lilv(lib, names)
    for f in failures:
        print(f)
    if failures:
        sys.exit(1)
    print("lv2info, jalv and lilv: %d presets listed and restored" % len(names))


if __name__ == "__main__":
    main()
