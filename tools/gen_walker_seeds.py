#!/usr/bin/python3
"""Writes the walker fuzz target's seeds of damaged configurations, fuzz/corpus/walker/damaged_*.conf.

Each seed is a configuration of every stanza kind, written the way the device writes it, with
one stanza's body damaged the way hand edits damage it: the same generator as the property test
qarn/tests/test_damaged_stanzas.py.

The seeds unread_shapes_*.conf hold the same kind of configuration with unread text in every
block: comment lines that a TAB or a lone CR begins and a "#" inside a skipped line, blocks glued
to their header or under a quoted one, lines whose last word opens a block, quoted values over
lines and with escaped quotes, value lines that end in their entry's "}" or leave text after
their value; one seed with LF and spaces, one with CRLF and TABs, one with lone CRs.

The seeds are committed; rerun this script only to refresh them:

    tools/gen_walker_seeds.py [--count N]
"""

import argparse
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "qarn", "tests"))
from stanza_damage import case, damage, render  # noqa: E402

MAX_BYTES = 8192  # the fuzz runs' -max_len

# Unread text, and the block of a full configuration that it is put into (the line after which
# it stands begins with the given text).
SHAPES = [
    ("    destination", "    # old {\n"),
    ("    destination", "\t# old {\n"),
    ("    pool /Common/p", "    metadata {\n        color { value #ff0000 }\n    }\n"),
    ("    pool /Common/p", "    description \"Web front end\n source of truth: CMDB\"\n"),
    ("        /Common/http", "        \"k { x\" { a }\n        \"/Common/my {profile\" { }\n"),
    ("    rules {", "        zzb{ zzq }\n        \"zz k\" { zzq }\n        zzb{}\n"),
    ("    vlans {", "        x y {\n            z\n        }\n"),
    ("        pool /Common/s", "        pool /Common/s extra\n        zzk zzv { }\n        zzk \"a } b\"\n"),
    ("    members {", "        \"q { x\" y\n        /Common/zz:80 { description \"json {\\\"k\\\": 1}\" }\n"),
    ("        /Common/a:80 {", "            address 10.0.0.9 }\n        /Common/c:80 {\n"),
    ("                name b.example", "                name a.example extra\n"),
    ("    records {", "        x {\n            data \"a\" b\n        }\n        y {\n            data abc\"def\n        }\n"),
    ("    type string", "    description \"json: {\\\"a\\\": 1}\"\n"),
    ("        /Common/10.0.0.5", "        zzb{ zzq }\n        # retired {\n"),
]

STANZAS = """ltm virtual /Common/v {
    destination /Common/10.0.0.1:443
    description "front end"
    persist {
        /Common/cookie {
            default yes
        }
    }
    pool /Common/p
    profiles {
        /Common/http { }
        /Common/clientssl {
            context clientside
        }
    }
    rules {
        /Common/r1
    }
    source-address-translation {
        pool /Common/s
        type snat
    }
    vlans {
        /Common/external
    }
    vlans-enabled
}
ltm pool /Common/p {
    members {
        /Common/a:80 {
            address 10.0.0.1
        }
        /Common/b:80 {
            fqdn {
                autopopulate enabled
                name b.example
            }
            ratio 3
        }
    }
    monitor /Common/http
}
ltm snatpool /Common/s {
    members {
        /Common/10.0.0.5
    }
}
ltm data-group internal /Common/d {
    records {
        a {
            data "x y"
        }
        b { }
    }
    type string
}
auth partition P {
    default-route-domain 2
}
"""


def unread_shapes_text(line_end, tabs):
    lines = STANZAS.splitlines(keepends=True)
    out = []
    for line in lines:
        out.append(line)
        for after, shape in SHAPES:
            if line.startswith(after):
                out.append(shape)
    text = "".join(out)
    if tabs:
        text = "\n".join("\t" * ((len(l) - len(l.lstrip(" "))) // 4) + l.lstrip(" ")
                         for l in text.split("\n"))
    return text.replace("\n", line_end)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--count", type=int, default=12)
    args = ap.parse_args()
    out = os.path.join(ROOT, "fuzz", "corpus", "walker")
    written, seed = 0, 0
    while written < args.count:
        stanzas, damaged, rng, end = case(seed)
        seed += 1
        text = render(stanzas, end, replaced={damaged: damage(rng, stanzas[damaged])})
        if len(text.encode()) > MAX_BYTES:
            continue
        with open(os.path.join(out, f"damaged_{written:02d}.conf"), "w", newline="") as f:
            f.write(text)
        written += 1
    for i, (line_end, tabs) in enumerate([("\n", False), ("\r\n", True), ("\r", True)]):
        text = unread_shapes_text(line_end, tabs)
        assert len(text.encode()) <= MAX_BYTES
        with open(os.path.join(out, f"unread_shapes_{i:02d}.conf"), "w", newline="") as f:
            f.write(text)


if __name__ == "__main__":
    main()
