#!/usr/bin/env python3
"""Hash flooding: keys that collide under a fixed hash against ordinary keys, in every reader
whose table is keyed by input text.

The colliding keys are computed offline by bench/collide_keys.cpp (built with the project)
for the fixed hashes that those tables used before they were keyed: libstdc++'s std::hash of
a string (the data-group record maps, the configuration parser's record index, the YAML
anchors) and the TOML parser's former key hash. Under a fixed hash each insertion walks all
the keys before it; under the keyed hash the same keys cost what ordinary ones do. Keys are
cached in bench/data/. The figures are printed, never asserted.

    make bench-flood                                # 80,000 keys per reader
    PYTHONPATH=build/qarn python3 bench/hash_flood.py --count 20000 --only yaml-anchors
"""

import argparse
import gc
import json
import os
import subprocess
import sys
import time

import qarn

# DataGroup is no module attribute: its class is reached through a parsed data group.
DataGroup = type(qarn.LTM("ltm data-group internal /Common/d {\n    type string\n}\n").data_groups[0])
HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)


def colliding_keys(mode, count, arg, build):
    cache = os.path.join(HERE, "data", f"collide-{mode}-{count}-{arg}.txt")
    if not os.path.exists(cache):
        tool = os.path.join(ROOT, build, "bench", "collide_keys")
        out = subprocess.run([tool, mode, str(count), str(arg)], check=True, capture_output=True, text=True)
        os.makedirs(os.path.dirname(cache), exist_ok=True)
        with open(cache + ".tmp", "w") as f:
            f.write(out.stdout)
        os.replace(cache + ".tmp", cache)
    with open(cache) as f:
        keys = f.read().split("\n")[:-1]
    assert len(keys) == count and len(set(keys)) == count
    return keys


def ordinary_keys(count):
    return [f"k{i:07d}" for i in range(count)]


def data_group_stanza(keys):
    records = "".join(f"        {k} {{\n            data v\n        }}\n" for k in keys)
    return f"ltm data-group internal /Common/dg {{\n    records {{\n{records}    }}\n    type string\n}}\n"


def assign_records(keys):
    group = DataGroup.from_json('{"type": "string"}')
    group.records = dict.fromkeys(keys, "v")
    return group


# (name, how the colliding keys are made, the call, a check of its result)
CASES = [
    ("DataGroup.from_json", ("pow2", "print"),
     lambda ks: json.dumps({"type": "t", "records": dict.fromkeys(ks, "v")}), DataGroup.from_json),
    ("DataGroup.from_yaml", ("pow2", "print"),
     lambda ks: "type: t\nrecords:\n" + "".join(f"  {json.dumps(k)}: v\n" for k in ks), DataGroup.from_yaml),
    ("DataGroup.from_toml", ("pow2", "print"),
     lambda ks: 'type = "t"\n[records]\n' + "".join(f'{json.dumps(k)} = "v"\n' for k in ks),
     DataGroup.from_toml),
    ("records = dict", ("pow2", "print"), lambda ks: ks, assign_records),
    ("LTM(text) data group", ("unordered", "print"), data_group_stanza, qarn.LTM),
    # The root table is node 0 of the parsed document.
    ("TOML root table", ("toml", 0),
     lambda ks: 'name = "p"\n' + "".join(f"{k} = 1\n" for k in ks), qarn.Pool.from_toml),
    ("YAML anchors", ("unordered", "anchor"),
     lambda ks: "name: p\nx:\n" + "".join(f"- &{k} v\n" for k in ks), qarn.Pool.from_yaml),
]


def timed(call, arg, repeat):
    """The best of `repeat` runs, and the result of the last."""
    best = None
    for _ in range(repeat):
        gc.disable()
        try:
            start = time.perf_counter()
            result = call(arg)
            elapsed = time.perf_counter() - start
        finally:
            gc.enable()
        best = elapsed if best is None else min(best, elapsed)
    return best, result


def size_of(result):
    if isinstance(result, qarn.LTM):
        return len(result.data_groups[0].records)
    if isinstance(result, DataGroup):
        return len(result.records)
    return None


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--count", type=int, default=80000, help="keys per reader")
    ap.add_argument("--only", help="run the cases whose name contains this text")
    ap.add_argument("--repeat", type=int, default=3, help="runs per figure; the best counts")
    ap.add_argument("--build", default=os.environ.get("QARN_BUILD", "build"))
    args = ap.parse_args()
    ordinary = ordinary_keys(args.count)
    print(f"{args.count} keys per reader")
    print(f"{'reader':<24}{'ordinary s':>12}{'colliding s':>13}{'ratio':>8}")
    for name, (mode, arg), make, call in CASES:
        if args.only and args.only.lower() not in name.lower():
            continue
        crafted = colliding_keys(mode, args.count, arg, args.build)
        times = []
        for keys in (ordinary, crafted):
            elapsed, result = timed(call, make(keys), args.repeat)
            size = size_of(result)
            if size is not None and size != args.count:
                sys.exit(f"{name}: read {size} records of {args.count}")
            times.append(elapsed)
        print(f"{name:<24}{times[0]:>12.3f}{times[1]:>13.3f}{times[1] / times[0]:>7.1f}x", flush=True)


if __name__ == "__main__":
    main()
