#!/usr/bin/env python3
"""Rewrites the scale points of the plug-in's LV2 description in the parameters' own units.

The framework writes each choice's scale points as normalised values (0, 0.1, ... 1) while the
parameter's lv2:minimum and lv2:maximum are in plain units (0 ... 10); a host that offers the
labels as a menu then sends 0.1 for the second choice and gets the first. Here every scale
point becomes minimum + value * (maximum - minimum), the value that selects it.

usage: plain_scale_points.py dsp.ttl
"""
import re
import sys


def plain(text):
    out, minimum, maximum = [], None, None
    for line in text.splitlines(keepends=True):
        if re.match(r"^plug:\S+\s*$", line):
            minimum = maximum = None
        m = re.match(r"^\s*lv2:minimum\s+(\S+)", line)
        if m:
            minimum = float(m.group(1))
        m = re.match(r"^\s*lv2:maximum\s+([-0-9.eE+]+)", line)
        if m:
            maximum = float(m.group(1))
        m = re.match(r"^(\s*rdf:value\s+)([-0-9.eE+]+)(\s*;.*)$", line, re.S)
        if m and minimum is not None and maximum is not None:
            value = minimum + float(m.group(2)) * (maximum - minimum)
            line = "%s%s%s" % (m.group(1), "%g" % round(value, 6), m.group(3))
        out.append(line)
    return "".join(out)


if __name__ == "__main__":
    path = sys.argv[1]
    with open(path, encoding="utf-8") as f:
        text = f.read()
    with open(path, "w", encoding="utf-8") as f:
        f.write(plain(text))
