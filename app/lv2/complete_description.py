#!/usr/bin/env python3
"""Completes the framework's LV2 description of the plug-in where hosts and linters find it short.

- lv2:minimum, lv2:maximum, lv2:default and scale-point values of a float range are written as
  decimals ("24.0"): the framework writes "24", an integer literal, for a float parameter.
- The parameters shown in dB (every float that is not a 0-10 knob, as the processor's value
  texts decide) get units:unit units:db, so hosts print the unit.
- The plug-in is an lv2:SimulatorPlugin (the LV2 class for emulated equipment) and a
  doap:Project, the subject of its doap:maintainer and doap:release, with a doap:license.
- foaf:mbox becomes a mailto: address; bare, hosts resolve it as a file beside the bundle.

Runs after plain_scale_points.py, over the bundle folder; running it twice changes nothing.

usage: complete_description.py BUNDLE_DIR LICENSE_URI
"""
import os
import re
import sys

PLUGIN_CLASSES = "lv2:Plugin , lv2:SimulatorPlugin , doap:Project"
NUMBER = r"-?[0-9]+(?:\.[0-9]*)?(?:[eE][-+]?[0-9]+)?"


def decimal(text):
    value = float(text)
    return repr(value) if "e" not in repr(value) else "%.6f" % value


def complete_parameter(block):
    if "a lv2:Parameter" not in block or "rdfs:range atom:Float" not in block:
        return block
    block = re.sub(r"^(\s*(?:lv2:default|lv2:minimum|lv2:maximum|rdf:value)\s+)(%s)(?=\s)" % NUMBER,
                   lambda m: m.group(1) + decimal(m.group(2)), block, flags=re.M)
    minimum = float(re.search(r"lv2:minimum\s+(%s)" % NUMBER, block).group(1))
    maximum = float(re.search(r"lv2:maximum\s+(%s)" % NUMBER, block).group(1))
    in_db = "lv2:portProperty" not in block and (minimum, maximum) != (0.0, 10.0)
    if in_db and "units:unit" not in block:
        block = re.sub(r"^(\s*)(rdfs:range atom:Float ;\n)", r"\1\2\1units:unit units:db ;\n", block, flags=re.M)
    return block


def complete_plugin(block, license_uri):
    block = re.sub(r"^(\s*)a lv2:Plugin ;", r"\1a %s ;" % PLUGIN_CLASSES, block, flags=re.M)
    if "doap:license" not in block:
        block = re.sub(r"^(\s*)(doap:name [^\n]*\n)", r"\1\2\1doap:license <%s> ;\n" % license_uri, block, flags=re.M)
    return re.sub(r"foaf:mbox <(?!mailto:)([^>]+)>", r"foaf:mbox <mailto:\1>", block)


def blocks(text):
    # The framework writes one subject per paragraph, each ending with " ." on its last line.
    return re.split(r"(?<=\.)\n\n", text)


def complete_dsp(text, plugin_uri, license_uri):
    out = []
    for block in blocks(text):
        if block.startswith("<%s>" % plugin_uri):
            block = complete_plugin(block, license_uri)
        elif block.startswith("plug:"):
            block = complete_parameter(block)
        out.append(block)
    return "\n\n".join(out)


def complete_manifest(text, plugin_uri):
    out = []
    for block in blocks(text):
        if block.startswith("<%s>" % plugin_uri):
            block = re.sub(r"^(\s*)a lv2:Plugin ;", r"\1a lv2:Plugin , lv2:SimulatorPlugin ;", block, flags=re.M)
        out.append(block)
    return "\n\n".join(out)


def rewrite(path, change):
    with open(path, encoding="utf-8") as f:
        text = f.read()
    with open(path, "w", encoding="utf-8") as f:
        f.write(change(text))


if __name__ == "__main__":
    bundle, license_uri = sys.argv[1], sys.argv[2]
    with open(os.path.join(bundle, "manifest.ttl"), encoding="utf-8") as f:
        plugin_uri = re.search(r"^<([^>]+)>\s*\n\s*a lv2:Plugin", f.read(), re.M).group(1)
    rewrite(os.path.join(bundle, "dsp.ttl"), lambda t: complete_dsp(t, plugin_uri, license_uri))
    rewrite(os.path.join(bundle, "manifest.ttl"), lambda t: complete_manifest(t, plugin_uri))
