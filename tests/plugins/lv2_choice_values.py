#!/usr/bin/env python3
"""The LV2 description's cabinet menu: each label carries the plain value that selects it.

usage: lv2_choice_values.py dsp.ttl
"""
import re
import sys

CABINETS = ["Classic British 4x12", "Vintage Rock 4x12", "Modern British 4x12", "Alnico Blue 4x12",
            "Cream British 4x12", "Gray Bottom 4x12", "Modern High-Gain 4x12", "Punchy British 4x12",
            "Heavy American 4x12", "Classic Bass 8x10", "Custom IR"]

text = open(sys.argv[1], encoding="utf-8").read()
block = re.search(r"^plug:cabinet\s*$(.*?)\.\s*$", text, re.M | re.S)
if not block:
    sys.exit("no cabinet parameter in the description")
points = re.findall(r'rdfs:label "([^"]*)" ;\s*rdf:value ([-0-9.eE+]+) ;', block.group(1))
expected = [(name, float(i)) for i, name in enumerate(CABINETS)]
found = [(label, float(value)) for label, value in points]
if found != expected:
    sys.exit("cabinet scale points %s, expected %s" % (found, expected))
for label, value in re.findall(r'rdfs:label "(On|Off)" ;\s*rdf:value ([-0-9.eE+]+) ;', text):
    if float(value) != (1.0 if label == "On" else 0.0):
        sys.exit("switch scale point %s = %s" % (label, value))
print("cabinet menu values 0 to 10 in order; switches 0 and 1")
