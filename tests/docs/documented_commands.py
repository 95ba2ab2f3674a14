#!/usr/bin/env python3
"""The commands the README and the manual pages give, run as they are written there.

Read from the documents at test time, so a command changed there is the command tested:
- README "Re-amping from the shell": every line, in a scratch folder where build/ is the build
  under test and the files the lines name exist (takes/ holds two takes); each must succeed
  and write what it names, "--out-dir amped/" into a folder that did not exist;
- brontal-render(1) EXAMPLES: the same, with brontal-render on PATH;
- README "Installing a build": the per-user install, the linking line after it and the presets'
  line, in a new home folder that has no ~/.lv2 or ~/.vst3; lv2ls then finds the plug-in
  through ~/.lv2, and the VST3 presets are where hosts look;
- README "Tests": the corpus line, run on a copy of tests/fuzz so the committed seeds stay as
  they are, must write the same seeds.
Not run here: what needs root, Wine, a sound card or the whole suite (sudo, the Windows and
benchmark recipes, tools/run-tests.sh itself, jackd -d alsa in brontal(1)).

usage: documented_commands.py SOURCE_DIR BUILD_DIR
"""
import filecmp
import os
import re
import shutil
import subprocess
import sys
import tempfile

source, build = (os.path.abspath(a) for a in sys.argv[1:3])
failures = []


def readme_block(heading):
    text = open(os.path.join(source, "README.md"), encoding="utf-8").read()
    section = text.split("\n## " + heading + "\n", 1)[1].split("\n## ", 1)[0]
    return section


def first_sh_block(section):
    return re.search(r"```sh\n(.*?)```", section, re.S).group(1).splitlines()


def man_examples(page):
    """Each .nf ... .fi block of a manual page's EXAMPLES, as the shell reads it."""
    text = open(os.path.join(source, "packaging", "man", page), encoding="utf-8").read()
    examples = text.split(".SH EXAMPLES", 1)[1].split("\n.SH ", 1)[0]
    commands = []
    for block in re.findall(r"^\.nf\n(.*?)^\.fi", examples, re.S | re.M):
        block = block.replace("\\-", "-").replace("\\e", "\\")
        commands += [c for c in block.replace("\\\n", " ").splitlines() if c.strip()]
    return commands


def sox(*args):
    subprocess.run(["sox", "-n", *args], check=True)


def run(command, cwd, env=None, what=""):
    result = subprocess.run(["bash", "-c", command], cwd=cwd, env=env, capture_output=True, text=True)
    shown = command.split("#")[0].strip()
    print("$ " + shown)
    if result.returncode != 0:
        failures.append("%s'%s' exited %d: %s" % (what, shown, result.returncode, (result.stderr or result.stdout).strip()[-300:]))
    return result


def scratch_with_inputs(parent):
    work = tempfile.mkdtemp(dir=parent)
    os.symlink(build, os.path.join(work, "build"))
    for name in ("dry-guitar.wav", "dry.wav"):
        sox("-r", "48000", "-b", "16", "-c", "1", os.path.join(work, name), "synth", "0.5", "pluck", "E2")
    sox("-r", "48000", "-b", "24", "-c", "1", os.path.join(work, "my-cabinet.wav"), "synth", "0.02", "pinknoise", "fade", "0", "0.02", "0.02")
    os.mkdir(os.path.join(work, "takes"))
    for name in ("verse.wav", "chorus.wav"):
        sox("-r", "44100", "-b", "16", "-c", "1", os.path.join(work, "takes", name), "synth", "0.3", "pluck", "A2")
    return work


def outputs_named(command):
    """The files and folders a renderer line says it writes."""
    words = command.split("#")[0].split()
    named = []
    for i, word in enumerate(words):
        if word in ("--save-state", "--out-dir") and i + 1 < len(words):
            named.append(words[i + 1])
    positional = [w for w in words[1:] if not w.startswith("-") and w.endswith(".wav")
                  and words[words.index(w) - 1] not in ("--ir",)]
    if "--out-dir" not in words and len(positional) >= 2:
        named.append(positional[1])
    return named


def check_render_lines(lines, work, env, what):
    amped_existed = os.path.exists(os.path.join(work, "amped"))
    for line in lines:
        if not line.strip() or line.lstrip().startswith("#"):
            continue
        run(line, work, env, what)
        for out in outputs_named(line):
            path = os.path.join(work, out)
            if out.endswith("/"):
                takes = sorted(os.listdir(os.path.join(work, "takes")))
                if not os.path.isdir(path) or sorted(os.listdir(path)) != takes:
                    failures.append("%s'%s' did not fill %s with %s" % (what, line.strip(), out, takes))
            elif not os.path.isfile(path) or os.path.getsize(path) == 0:
                failures.append("%s'%s' wrote no %s" % (what, line.strip(), out))
    return amped_existed


with tempfile.TemporaryDirectory() as scratch:
    env = dict(os.environ, PATH=os.path.join(build, "tools") + ":" + os.environ["PATH"])

    work = scratch_with_inputs(scratch)
    lines = first_sh_block(readme_block("Re-amping from the shell"))
    if not any("--out-dir amped/" in l for l in lines):
        failures.append("README: no --out-dir amped/ line in 'Re-amping from the shell'")
    if check_render_lines(lines, work, env, "README: "):
        failures.append("README: amped/ existed before its line ran")

    work = scratch_with_inputs(scratch)
    examples = man_examples("brontal-render.1")
    if len(examples) < 3:
        failures.append("brontal-render(1): only %d example commands found" % len(examples))
    check_render_lines(examples, work, env, "brontal-render(1): ")

    # A new account: no ~/.lv2 or ~/.vst3 yet.
    home = os.path.join(scratch, "home")
    os.mkdir(home)
    user_env = dict(env, HOME=home)
    # Where hosts look in a home folder, and nowhere else: an install elsewhere proves nothing.
    user_env["LV2_PATH"] = os.path.join(home, ".lv2")
    section = readme_block("Installing a build")
    install = [l for l in first_sh_block(section) if "--prefix ~/.local" in l]
    links = re.findall(r"`(mkdir -p ~/\.lv2[^`]*)`", section)
    if len(install) != 1 or len(links) != 1:
        failures.append("README: no per-user install line (%d) or linking line (%d)" % (len(install), len(links)))
    else:
        run(install[0].replace("cmake --install build", "cmake --install build >/dev/null"), scratch_with_inputs(scratch), user_env, "README: ")
        run(links[0], home, user_env, "README: ")
        found = run("lv2ls", home, user_env, "README: ").stdout.split()
        if "https://brontal.invalid/plugins/brontal" not in found:
            failures.append("README: after the per-user install lv2ls lists %s" % found)
        vst3 = os.path.join(home, ".vst3", "Brontal.vst3")
        if not os.path.isdir(vst3):
            failures.append("README: no %s after the linking line" % vst3)
        # The presets' line, when the README gives one, after the links (it copies into ~/.vst3).
        for line in re.findall(r"`(mkdir -p ~/\.vst3/presets[^`]*)`", section):
            run(line, home, user_env, "README: ")
            copied = os.path.join(home, ".vst3", "presets", "Brontal Audio", "Brontal")
            if not os.path.isdir(copied) or not any(f.endswith(".vstpreset") for f in os.listdir(copied)):
                failures.append("README: no .vstpreset files in %s after '%s'" % (copied, line))

    corpus_line = [l for l in first_sh_block(readme_block("Tests")) if "make_corpus.py" in l]
    if len(corpus_line) != 1:
        failures.append("README: no make_corpus.py line in 'Tests'")
    else:
        copy = os.path.join(scratch, "tree")
        shutil.copytree(os.path.join(source, "tests", "fuzz"), os.path.join(copy, "tests", "fuzz"), symlinks=True)
        os.symlink(build, os.path.join(copy, "build"))
        run(corpus_line[0], copy, env, "README: ")
        compared = filecmp.dircmp(os.path.join(source, "tests", "fuzz", "corpus"), os.path.join(copy, "tests", "fuzz", "corpus"))
        if compared.diff_files or compared.left_only or compared.right_only:
            failures.append("README: make_corpus.py wrote other seeds: %s" % (compared.diff_files + compared.left_only + compared.right_only))

for failure in failures:
    print("FAIL: " + failure)
sys.exit(1 if failures else 0)
