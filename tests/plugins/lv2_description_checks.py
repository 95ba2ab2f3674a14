#!/usr/bin/env python3
"""The items an LV2 linter raises on a plug-in's description, each checked on the built bundle.

The description is read as RDF (sordi, Debian's sordi package, turns the Turtle into triples), so
a literal's datatype is the one a host's parser sees; lv2info (lilv, as hosts load it) shows the
class and the author's address; sord_validate checks the triples against the LV2 vocabulary.

usage: lv2_description_checks.py BUNDLE_DIR   (exit 77 when sordi is not installed)
"""
import os
import re
import shutil
import subprocess
import sys

PLUGIN = "https://brontal.invalid/plugins/brontal"
LV2 = "http://lv2plug.in/ns/lv2core#"
RDF = "http://www.w3.org/1999/02/22-rdf-syntax-ns#"
XSD = "http://www.w3.org/2001/XMLSchema#"
ATOM_FLOAT = "http://lv2plug.in/ns/ext/atom#Float"
UNITS = "http://lv2plug.in/ns/extensions/units#"
DOAP = "http://usefulinc.com/ns/doap#"
FOAF = "http://xmlns.com/foaf/0.1/"
# The parameters whose values the processor shows in dB.
IN_DB = {"input", "output", "master", "gate"} | {"eqBand%d" % i for i in range(10)}

TRIPLE = re.compile(r'^(\S+) <([^>]+)> (<[^>]*>|_:\S+|"(?:[^"\\]|\\.)*"(?:\^\^<[^>]+>|@\S+)?) \.$')


def triples(bundle):
    out = []
    for name in ("manifest.ttl", "dsp.ttl"):
        path = os.path.join(bundle, name)
        text = subprocess.run(["sordi", "-o", "ntriples", path], check=True, capture_output=True, text=True).stdout
        for line in text.splitlines():
            m = TRIPLE.match(line)
            if m:
                # Blank node labels are per file: keep the two files' apart.
                s, o = (x.replace("_:", "_:%s." % name) if x.startswith("_:") else x for x in (m.group(1), m.group(3)))
                out.append((s.strip("<>"), m.group(2), o))
    return out


def objects(graph, subject, predicate):
    return [o for s, p, o in graph if s == subject and p == predicate]


def check_float_ranges(graph, failures):
    """A float parameter's minimum, maximum, default and scale-point values are float literals
    (an integer literal where the range is atom:Float is what the linter fails)."""
    floats = {s for s, p, o in graph if p == "http://www.w3.org/2000/01/rdf-schema#range" and o == "<%s>" % ATOM_FLOAT}
    if len(floats) < 40:
        failures.append("only %d float parameters found" % len(floats))
    for subject in floats:
        values = [o for key in ("minimum", "maximum", "default") for o in objects(graph, subject, LV2 + key)]
        for point in objects(graph, subject, LV2 + "scalePoint"):
            values += objects(graph, point, RDF + "value")
        if len(values) < 3:
            failures.append("%s: range incomplete (%s)" % (subject, values))
        for value in values:
            if not value.endswith(("^^<%sdecimal>" % XSD, "^^<%sdouble>" % XSD, "^^<%sfloat>" % XSD)):
                failures.append("%s: %s is not a float literal" % (subject, value))


def check_units(graph, failures):
    """units:unit units:db on exactly the parameters shown in dB, so hosts print the unit."""
    with_db = {s.rsplit(":", 1)[-1] for s, p, o in graph if p == UNITS + "unit" and o == "<%sdb>" % UNITS}
    if with_db != IN_DB:
        failures.append("units:db on %s, expected %s" % (sorted(with_db), sorted(IN_DB)))


def check_plugin(graph, failures):
    """The plug-in names its licence, is typed as a simulator (and a doap:Project, the domain of
    its doap:maintainer), and its maintainer's address is a mailto: URI."""
    types = objects(graph, PLUGIN, RDF + "type")
    for wanted in (LV2 + "Plugin", LV2 + "SimulatorPlugin", DOAP + "Project"):
        if "<%s>" % wanted not in types:
            failures.append("plug-in not typed %s (types %s)" % (wanted, types))
    licences = objects(graph, PLUGIN, DOAP + "license")
    if len(licences) != 1 or not licences[0].startswith("<https://spdx.org/licenses/GPL-3.0"):
        failures.append("doap:license %s" % licences)
    boxes = [o for m in objects(graph, PLUGIN, DOAP + "maintainer") for o in objects(graph, m, FOAF + "mbox")]
    if not boxes or any(not b.startswith("<mailto:") for b in boxes):
        failures.append("foaf:mbox %s" % boxes)


def check_host_view(bundle, failures):
    """lilv, as hosts load it with the LV2 vocabulary installed, sees the class and the address."""
    env = dict(os.environ, LV2_PATH=os.path.dirname(os.path.abspath(bundle)) + ":/usr/lib/lv2")
    shown = subprocess.run(["lv2info", PLUGIN], env=env, capture_output=True, text=True).stdout
    for wanted in (r"Class:\s+Simulator Plugin", r"Author Email:\s+mailto:dev@brontal\.invalid"):
        if not re.search(wanted, shown):
            failures.append("lv2info shows no %r" % wanted)


# What sord_validate reports on every description the framework writes, and why it stays:
# - pg:group and lv2:portProperty on a parameter: the vocabulary gives both the domain lv2:Port,
#   but hosts read them on parameters too (the groups, the toggles and the cabinet menu);
# - the framework's own state key in the program's preset, which LV2 leaves undefined by design.
ACCEPTED = [
    re.compile(r"Subject not in domain <%sPort>\s+%s:\w+\s+(%sportProperty|http://lv2plug.in/ns/ext/port-groups#group)\s"
               % (re.escape(LV2), re.escape(PLUGIN), re.escape(LV2))),
    re.compile(r"(Use of undefined property|Property <%s:Program> has no label)\s+\S+\s+%s:Program\s"
               % (re.escape(PLUGIN), re.escape(PLUGIN))),
]


def check_vocabulary(bundle, failures):
    """sord_validate against the LV2 vocabulary's own Turtle (lv2-dev's, in /usr/lib/lv2)."""
    specs = subprocess.run(["dpkg-query", "-L", "lv2-dev"], capture_output=True, text=True).stdout.split()
    specs = [f for f in specs if f.startswith("/usr/lib/lv2/") and f.endswith(".ttl")
             and "/eg-" not in f and "example" not in f]
    if not specs:
        failures.append("no LV2 vocabulary Turtle found (lv2-dev)")
        return
    result = subprocess.run(["sord_validate"] + specs + [os.path.join(bundle, n) for n in ("manifest.ttl", "dsp.ttl")],
                            capture_output=True, text=True)
    reports = re.split(r"\n(?=error: |warning: )", result.stdout + result.stderr)
    for report in reports:
        report = report.strip()
        if report.startswith(("error:", "warning:")) and not any(a.search(report + "\n") for a in ACCEPTED):
            failures.append("sord_validate: " + " ".join(report.split()))


if __name__ == "__main__":
    if not shutil.which("sordi") or not shutil.which("sord_validate"):
        print("sordi is not installed")
        sys.exit(77)
    bundle = sys.argv[1]
    graph = triples(bundle)
    failures = []
    for check in (check_float_ranges, check_units, check_plugin):
        check(graph, failures)
    check_host_view(bundle, failures)
    check_vocabulary(bundle, failures)
    for failure in failures:
        print(failure)
    if failures:
        sys.exit(1)
    print("float ranges, units:db, licence, class, mailto and the LV2 vocabulary as expected")
