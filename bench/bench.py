#!/usr/bin/env python3
"""Throughput, peak memory and scaling of qarn, side by side with plain-Python baselines.

Every operation runs on a generated configuration (bench/gen_config.py, cached in bench/data/)
and on texts made from it: the JSON, YAML and TOML that the module itself writes. Each figure is
the best of a few runs (time.perf_counter, garbage collector off while timing, the result kept
alive until the clock stops). Figures read one of three ways. A "ratio" (the throughput table,
and the ratios to the memchr line count) is the baseline's time over ours on the same text, so
2.0x means twice as fast as the baseline: more is better. A "time ratio" (against libyaml's
event loop, and with an anchor against without) is our time over the other's, and the scaling
table's last column our time per MB at the largest size over that at the smallest: less is
better. Peak memory is a multiple of the text, or of what the object keeps: less is better.
Targets are printed beside the figures, each with "met" or "short" in the same row (throughput
and the ratios to the line count at the largest size only), and the run ends with a count of
the figures that fell short, each named. They are never asserted: the
exit status only says whether every operation ran and read back what it wrote.

    make bench                                      # 0.5, 5 and 50 MB, degenerate text, long lists
    PYTHONPATH=build/qarn python3 bench/bench.py --sizes 1,10
    make bench-smoke                                # the smallest size once, as CI does

A method that the loaded build does not have yet is printed as "not built".
"""

import argparse
import gc
import json
import os
import platform
import subprocess
import sys
import tempfile
import time
import tomllib

import yaml

import qarn

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gen_config  # noqa: E402
import gen_estate  # noqa: E402

MB = 1_000_000
LISTS = ("partitions", "virtual_servers", "pools", "snat_pools", "data_groups")
NOT_BUILT = "not built"


# --- targets --------------------------------------------------------------------------------
# Every figure that has a target is judged by judge(), which gives its row the target and the
# verdict and keeps the verdict for the summary at the end. table() refuses a target cell that
# judge() did not make, so a row cannot show a target and leave its miss uncounted.

class Judged(str):
    """A target or verdict cell made by judge()."""


JUDGED = []  # (label, figure, target, met), in the order judged


def judge(label, *checks):
    """(target cell, verdict cell) of the figure named `label`, each check a (value, op, bound,
    unit) with op ">=" or "<="; the figure meets its target when every check holds. A value that
    was not measured (None) leaves both cells empty and counts for nothing."""
    if not checks or any(value is None for value, _, _, _ in checks):
        return "", ""
    met = all(value >= bound if op == ">=" else value <= bound for value, op, bound, _ in checks)
    figure = ", ".join(f"{fmt_rate(value) if unit == ' MB/s' else f'{value:.3g}'}{unit}"
                       for value, _, _, unit in checks)
    target = ", ".join(f"{op} {bound:g}{unit}" for _, op, bound, unit in checks)
    JUDGED.append((label, figure, target, met))
    return Judged(target), Judged("met" if met else "short")


def print_summary():
    short = [(label, figure, target) for label, figure, target, met in JUDGED if not met]
    print(f"## Targets: {len(JUDGED)} figures judged, {len(short)} short\n")
    for label, figure, target in short:
        print(f"short: {label}: {figure}, target {target}")
    if short:
        print()


# --- timing ---------------------------------------------------------------------------------

class Failed(Exception):
    pass


def best_time(fn, repeat, min_total):
    """Best of at least `repeat` runs, repeating fast operations until `min_total` seconds have
    been spent so that a few milliseconds are not one scheduler tick's worth of noise."""
    times = []
    while len(times) < repeat or (sum(times) < min_total and len(times) < 50):
        gc.collect()
        gc.disable()
        try:
            start = time.perf_counter()
            result = fn()
            stop = time.perf_counter()
        finally:
            gc.enable()
        del result
        times.append(stop - start)
    return min(times)


class Counted:
    """An operation over a number of objects other than the configuration's."""

    def __init__(self, fn, objects):
        self.fn, self.objects = fn, objects

    def __call__(self):
        return self.fn()


def has(owner, name):
    return hasattr(owner, name)


# --- the operations -------------------------------------------------------------------------

class Case:
    """One configuration size with the texts that the operations read."""

    def __init__(self, size_mb):
        self.size_mb = size_mb
        self.path = gen_config.cached_config(size_mb)
        with open(self.path, encoding="utf-8") as f:
            self.text = f.read()
        self.config = qarn.LTM(self.text)
        self.objects = sum(len(getattr(self.config, name)) for name in LISTS)
        self.as_dict = self.config.to_dict()
        self.json = self.config.to_json() if has(qarn.LTM, "to_json") else json.dumps(self.as_dict)
        self.yaml = self.config.to_yaml()
        self.toml = self.config.to_toml() if has(qarn.LTM, "to_toml") else None
        self.csv_records = self._csv_records()

    def _csv_records(self):
        # CSV is flat, so only records without lists can be written; the benchmark writes every
        # record of the configuration that can, and leaves the refusals out of the timing.
        if not has(qarn.PoolMember, "try_to_csv"):
            return None
        records = list(self.config.partitions)
        for pool in self.config.pools:
            records += pool.members
        writable = []
        for record in records:
            try:
                record.try_to_csv()
            except ValueError:
                continue
            writable.append(record)
        return writable

    def check_round_trips(self):
        """Reads each written text back and compares; a mismatch fails the run, since a reader
        that drops data would otherwise be timed as a fast one."""
        for name, text in (("from_json", self.json), ("from_yaml", self.yaml),
                           ("from_toml", self.toml)):
            if text is None or not has(qarn.LTM, name):
                continue
            back = getattr(qarn.LTM, name)(text)
            if back.to_dict() != self.as_dict:
                raise Failed(f"LTM.{name} of the module's own text gives another configuration")


def rows_for(case):
    """(operation, input, our call, our bytes, baseline, baseline call, baseline bytes, target).

    Bytes are the text read (readers) or written (writers); a target is ("MB/s", n) or
    ("x", n) for a ratio against the baseline."""
    LTM, cfg = qarn.LTM, case.config
    text, js, ym, tm = case.text, case.json, case.yaml, case.toml
    rows = [
        ("LTM(text)", "configuration", lambda: LTM(text), len(text),
         'text.count("\\n")', lambda: text.count("\n"), len(text), ("MB/s", 100)),
        ("LTM(text)", "configuration", lambda: LTM(text), len(text),
         "json.loads", lambda: json.loads(js), len(js), None),
        ("LTM.from_json", "to_json text" if has(LTM, "to_json") else "json.dumps text",
         (lambda: LTM.from_json(js)) if has(LTM, "from_json") else NOT_BUILT, len(js),
         "json.loads", lambda: json.loads(js), len(js), ("x", 3.5)),
        ("LTM.from_yaml", "to_yaml text",
         (lambda: LTM.from_yaml(ym)) if has(LTM, "from_yaml") else NOT_BUILT, len(ym),
         "yaml.load CSafeLoader", lambda: yaml.load(ym, Loader=yaml.CSafeLoader), len(ym),
         ("x", 3)),
    ]
    if tm is None:
        rows.append(("LTM.from_toml", "to_toml text", NOT_BUILT if not has(LTM, "from_toml")
                     else "not built (needs to_toml)", 0, "tomllib.loads", None, 0, ("x", 40)))
    else:
        rows.append(("LTM.from_toml", "to_toml text",
                     (lambda: LTM.from_toml(tm)) if has(LTM, "from_toml") else NOT_BUILT,
                     len(tm), "tomllib.loads", lambda: tomllib.loads(tm), len(tm), ("x", 40)))
    dumped_json = len(json.dumps(case.as_dict))
    dumped_yaml = len(yaml.dump(case.as_dict, Dumper=yaml.CDumper))
    rows += [
        ("to_json", "written", (lambda: cfg.to_json()) if has(cfg, "to_json") else NOT_BUILT,
         len(js) if has(cfg, "to_json") else 0,
         "json.dumps(to_dict())", lambda: json.dumps(cfg.to_dict()), dumped_json, ("x", 3)),
        ("to_yaml", "written", lambda: cfg.to_yaml(), len(ym),
         "yaml.dump(to_dict()) CDumper",
         lambda: yaml.dump(cfg.to_dict(), Dumper=yaml.CDumper), dumped_yaml, ("x", 3)),
        ("to_toml", "written", (lambda: cfg.to_toml()) if tm is not None else NOT_BUILT,
         len(tm) if tm is not None else 0, None, None, 0, None),
        ("to_dict", "configuration", lambda: cfg.to_dict(), len(text), None, None, 0, None),
    ]
    if case.csv_records is None:
        rows.append(("try_to_csv", "written", NOT_BUILT, 0, None, None, 0, None))
    else:
        records = case.csv_records
        rows.append(("try_to_csv", f"written, {len(records):,} flat records",
                     Counted(lambda: [r.try_to_csv() for r in records], len(records)),
                     sum(len(r.try_to_csv()) for r in records), None, None, 0, None))
    return rows


# --- the parsing core, through its Google Benchmark binary ----------------------------------

CORE_REPETITIONS = 9
# The core and LTM(text), each as a ratio to the memchr line count of the same text; judged at
# the largest size only, like every throughput target.
CORE_OVER_LINES = 0.18
LTM_OVER_LINES = 0.11


def gbench_runs(binary, pattern, env, smoke, repetitions=3, interleave=False):
    """The iteration runs of the Google Benchmarks in `binary` whose names match `pattern`,
    with `env` added to the environment; an error that a benchmark reports fails the call."""
    args = [binary, "--benchmark_format=json", f"--benchmark_filter={pattern}"]
    if smoke:
        args.append("--benchmark_min_time=0.01")
    else:
        args += ["--benchmark_min_time=0.5", f"--benchmark_repetitions={repetitions}"]
        if interleave:
            args.append("--benchmark_enable_random_interleaving=true")
    out = subprocess.run(args, env={**os.environ, **env}, check=True, capture_output=True,
                         text=True).stdout
    runs = [b for b in json.loads(out)["benchmarks"] if b.get("run_type", "iteration") == "iteration"]
    failed = next((b["name"] for b in runs if b.get("error_occurred")), None)
    if failed:
        raise Failed(f"the benchmark {failed} reported an error")
    return runs


def core_interleaved(paths, smoke):
    """`parse_ltm_config` and the memchr line count on every file of `paths`, in ONE run of the
    Google Benchmark binary with the repetitions of all of them shuffled together, so that the
    machine's drift falls on every size and on both measures alike. Returns, for each path in
    order, (line-count bytes/s, parse bytes/s, stanzas), best repetition of each; {} when the
    binary was not built beside the module."""
    binary = tolvek_binary()
    if binary is None:
        return {}
    best = {}
    for b in gbench_runs(binary, "File/", {"QARN_BENCH_CONFIGS": ":".join(paths)}, smoke,
                         repetitions=CORE_REPETITIONS, interleave=True):
        name, index = b["name"].split("/")[:2]
        entry = best.setdefault(int(index), {"stanzas": 0})
        entry[name] = max(entry.get(name, 0), b["bytes_per_second"])
        entry["stanzas"] = int(b.get("stanzas", entry["stanzas"]))
    return {paths[i]: (e.get("BM_MemchrLineCountFile"), e.get("BM_ParseLtmConfigFile"),
                       e["stanzas"]) for i, e in best.items()}


# --- the floor under from_yaml: libyaml's own event loop ------------------------------------

YAML_FLOOR_TARGET = 1.35
YAML_FLOOR_ROUNDS = 5


# One read outside the timing, as every other figure is a best of warm runs, then one timed.
FROM_YAML_CHILD = """
import gc, sys, time
import qarn
with open(sys.argv[1], encoding="utf-8") as f:
    text = f.read()
qarn.LTM.from_yaml(text)
gc.collect()
gc.disable()
start = time.perf_counter()
ltm = qarn.LTM.from_yaml(text)
print(time.perf_counter() - start)
"""


def from_yaml_in_fresh_process(path):
    """Seconds of one warm LTM.from_yaml of the file, in a new interpreter."""
    env = {**os.environ, "PYTHONPATH": os.pathsep.join(
        [os.path.dirname(os.path.abspath(qarn.__file__)), os.environ.get("PYTHONPATH", "")])}
    out = subprocess.run([sys.executable, "-c", FROM_YAML_CHILD, path], env=env, check=True,
                         capture_output=True, text=True).stdout
    return float(out.strip())


def time_yaml_floor(case, smoke):
    """(from_yaml seconds, event loop seconds, runs of each) over the case's YAML text, or None
    when the module has no from_yaml or the benchmark binary was not built beside it.

    The event loop is BM_YamlEventLoop of bench/read_records_bench.cpp: libyaml's parser making
    and freeing every event of the text; no reader built on libyaml can be faster. The two
    sides are timed in turns, one run each per round (the order swapped every round), and each
    figure is the best of the same number of runs: the machine's speed drifts by tens of
    percent within a minute, so figures taken apart, or one side's best of many against the
    other's best of a few, would measure the drift as much as the reader. Each side runs in a
    fresh process, as the event loop's binary does: in this long-lived process, once PyYAML's
    baseline has built and freed its objects for the whole text, every malloc-heavy call is
    slowed by the heap that it leaves behind (from_yaml by up to 1.75x), which says nothing of
    either reader."""
    build = os.path.dirname(os.path.dirname(os.path.abspath(qarn.__file__)))
    binary = os.path.join(build, "bench", "qarn_readers_bench")
    if not os.access(binary, os.X_OK) or not has(qarn.LTM, "from_yaml"):
        return None
    ym = case.yaml
    size = len(ym.encode())
    # One iteration per process: the binary reads the file outside its timing.
    args = [binary, "--benchmark_format=json", "--benchmark_filter=^BM_YamlEventLoop/",
            "--benchmark_min_time=0.000001", "--benchmark_repetitions=1"]

    def event_loop(path):
        out = subprocess.run(args, env={**os.environ, "QARN_BENCH_YAML": path}, check=True,
                             capture_output=True, text=True).stdout
        runs = [b for b in json.loads(out)["benchmarks"]
                if b.get("run_type", "iteration") == "iteration"]
        if not runs or any(b.get("error_occurred") for b in runs):
            raise Failed("the YAML event loop benchmark reported an error")
        return min(size / b["bytes_per_second"] for b in runs)

    ours, floor = [], []
    # Both sides on the CPU this process runs on (the binary inherits it): a long-lived
    # process whose core is shared with other work would otherwise be timed against fresh
    # processes that the scheduler places anew.
    affinity = os.sched_getaffinity(0)
    with open("/proc/self/stat") as stat:
        cpu = int(stat.read().rsplit(")", 1)[1].split()[36])
    os.sched_setaffinity(0, {cpu})
    try:
        with tempfile.NamedTemporaryFile("w", encoding="utf-8", suffix=".yaml") as f:
            f.write(ym)
            f.flush()
            rounds = 1 if smoke else YAML_FLOOR_ROUNDS
            for round_ in range(rounds):
                sides = [lambda: ours.append(from_yaml_in_fresh_process(f.name)),
                         lambda: floor.append(event_loop(f.name))]
                for side in (sides if round_ % 2 == 0 else sides[::-1]):
                    side()
    finally:
        os.sched_setaffinity(0, affinity)
    return min(ours), min(floor), rounds


def print_yaml_floor(size, pair):
    """LTM.from_yaml against libyaml's event loop over the same text, timed in turns."""
    print(f"## LTM.from_yaml against libyaml's own event loop at {size:g} MB\n")
    if pair is None:
        print(f"{NOT_BUILT}\n")
        return
    ours, floor, rounds = pair
    ratio = ours / floor
    table(["operation", "ms", "libyaml event loop ms", "time ratio", "target", ""],
          [["LTM.from_yaml", f"{ours * 1e3:,.1f}", f"{floor * 1e3:,.1f}", f"{ratio:.2f}x",
            *judge(f"LTM.from_yaml against libyaml's event loop at {size:g} MB, time ratio",
                   (ratio, "<=", YAML_FLOOR_TARGET, "x"))]])
    print(f"(both sides timed in turns, each run in a fresh process on the same processor, best "
          f"of {rounds} runs each; the from_yaml figure of the throughput table is timed apart, in "
          "the long-lived benchmark process)\n")


# --- from_yaml of a text with one anchor, against the same text without it ----------------

ANCHOR_TIME_TARGET = 1.2  # times the time without the anchor
ANCHOR_PEAK_TARGET = 0.5  # times the text, above the peak without the anchor
LTM_LISTS_YAML = "partitions: []\nvirtual_servers: []\npools: []\nsnat_pools: []\ndata_groups: []\n"


def anchor_shapes(smoke):
    """(shape, text with one anchor, the same text without it): the YAML that to_yaml writes
    for a configuration of 3.4 MB with `x: &a [1]` put before it; the same with a key holding a
    million empty lists; 12 MB of `x: &a [[], [], ...]`; and, beside one anchor and its alias,
    texts whose scalars are full of the signs of aliases and anchors that are neither: a
    description of `*0*1*2...` (6.9 MB), a data group of a million wildcard keys
    (`"*h1.example.com": pool_1`, 35 MB) and a description of `&0&1&2...`. Without the anchor,
    "&a" is blanked out (and the alias with it), so the text keeps its length. Smaller in a
    smoke run."""
    with open(gen_config.cached_config(0.5 if smoke else 3.4), encoding="utf-8") as f:
        written = qarn.LTM(f.read()).to_yaml()
    lists, under, stars = (100_000, 250_000, 100_000) if smoke else (1_000_000, 3_000_000, 1_000_000)
    shapes = [("to_yaml text", "x: &a [1]\n" + written),
              (f"to_yaml text, {lists:,} empty lists beside", "x: &a [1]\nfill: [" + "[]," * lists + "]\n"
               + written),
              (f"{under:,} empty lists under the anchor", "x: &a [" + "[], " * under + "]\n" + LTM_LISTS_YAML)]
    texts = [(shape, text, text.replace("&a ", "   ", 1)) for shape, text in shapes]
    # The pair comes first, so that the signs after it are what a scan for alias names meets.
    pair, no_pair = "x: &a [1]\ny: *a\n", "x:    [1]\ny:   \n"
    lists_but = LTM_LISTS_YAML.replace("partitions: []\n", "").replace("data_groups: []\n", "")

    def scalar_of(sign):
        return (lists_but + "data_groups: []\npartitions:\n- name: p\n  description: '"
                + "".join(f"{sign}{i}" for i in range(stars)) + "'\n")
    wildcards = (lists_but + "partitions: []\ndata_groups:\n- name: /Common/wildcards\n  type: string\n"
                 "  records:\n" + "".join(f'    "*h{i}.example.com": pool_1\n' for i in range(stars)))
    texts += [(f"a scalar of {stars:,} stars, one alias", pair + scalar_of("*"), no_pair + scalar_of("*")),
              (f"{stars:,} wildcard keys, one alias", pair + wildcards, no_pair + wildcards),
              (f"a scalar of {stars:,} ampersands, one alias", pair + scalar_of("&"), no_pair + scalar_of("&"))]
    return texts


def anchor_report(args):
    """LTM.from_yaml of each shape with its anchor and without it: time, timed in turns in this
    process, and peak above the text, in a fresh interpreter. Returns the failures."""
    rows, failures = [], []
    for index, (shape, anchored, plain) in enumerate(anchor_shapes(args.smoke)):
        try:
            best = {}
            for _ in range(1 if args.smoke else 5):
                for text in (anchored, plain):
                    seconds = best_time(lambda: qarn.LTM.from_yaml(text), 1, 0)
                    best[text] = min(best.get(text, seconds), seconds)
            peaks = {text: peak_memory(write_text(f"anchor_{index}_{kind}.yaml", text), "from_yaml")["peak"]
                     for text, kind in ((anchored, "with"), (plain, "without"))}
        except Exception as e:  # noqa: BLE001
            failures.append(f"from_yaml with one anchor, {shape}: {type(e).__name__}: {e}")
            continue
        ratio = best[anchored] / best[plain]
        rows.append([shape, f"{len(anchored.encode()) / MB:.2f}", f"{best[plain] * 1e3:,.1f}",
                     f"{best[anchored] * 1e3:,.1f}", f"{ratio:.2f}x", f"{peaks[plain]:.2f}x",
                     f"{peaks[anchored]:.2f}x",
                     *judge(f"LTM.from_yaml with one anchor, {shape}: time ratio, peak above without",
                            (ratio, "<=", ANCHOR_TIME_TARGET, "x"),
                            (peaks[anchored] - peaks[plain], "<=", ANCHOR_PEAK_TARGET, "x more"))])
    print("## LTM.from_yaml of a text with one anchor against the same text without it\n")
    table(["shape", "text MB", "ms without", "ms with", "time ratio", "peak without", "peak with",
           "target", ""], rows)
    print("(time: best of runs taken in turns in this process; peak: above the text, in a fresh "
          "interpreter, as for LTM(text) below, as multiples of the text)\n")
    return failures


# --- peak memory, in a fresh interpreter ----------------------------------------------------

MEMORY_PROBE = r"""
import json, resource, sys
import qarn

def status(field):
    with open("/proc/self/status") as f:
        for line in f:
            if line.startswith(field + ":"):
                return int(line.split()[1]) * 1024
    return None

with open(sys.argv[1], encoding="utf-8") as f:
    text = f.read()
# The first configuration read sets up what every later one shares (tables, allocator arenas);
# that costs the same for any size, so a small one is read before measuring.
if sys.argv[2] == "LTM":
    read = qarn.LTM
    read(text[:text.rfind("\n}\n", 0, 65536) + 3])
else:
    read = qarn.LTM.from_yaml
    read("partitions: []\nvirtual_servers: []\npools: []\nsnat_pools: []\ndata_groups: []\n")
# The size in UTF-8 is taken now: encoding after the parse would put a second copy of the text
# into the peak being measured.
size = len(text.encode())
# Reading the file held its bytes and its str at once, a peak that would hide the parse's. The
# kernel's high-water mark is reset when it lets us (clear_refs 5); ru_maxrss cannot be reset,
# and after a vfork it may even start from the parent's peak, so it is the fallback only.
try:
    with open("/proc/self/clear_refs", "w") as f:
        f.write("5")
    how = "VmHWM"
except OSError:
    how = "ru_maxrss"
def peak():
    if how == "VmHWM":
        return status("VmHWM")
    return resource.getrusage(resource.RUSAGE_SELF).ru_maxrss * 1024
before_rss, before_peak = status("VmRSS"), peak()
config = read(text)
after_peak, after_rss = peak(), status("VmRSS")
print(json.dumps({"how": how, "text": size, "before_rss": before_rss, "before_peak": before_peak,
                  "after_peak": after_peak, "after_rss": after_rss}))
"""


def peak_memory(path, call="LTM"):
    """Peak and retained memory of LTM(text), or of LTM.from_yaml(text) when `call` says
    "from_yaml", over the file's text, as multiples of the text."""
    out = subprocess.run([sys.executable, "-c", MEMORY_PROBE, path, call], check=True,
                         capture_output=True, text=True).stdout
    m = json.loads(out)
    base = m["before_rss"] if m["how"] == "VmHWM" else m["before_peak"]
    return {"how": m["how"], "text": m["text"],
            "peak": (m["after_peak"] - base) / m["text"],
            "retained": (m["after_rss"] - m["before_rss"]) / m["text"]}


# --- the parsing limit: same-run ratios, degenerate text, a realistic fixture -----------------

DEGENERATE_MB = 16
FIXTURE_MB = 30
# (name, head, repeated unit): texts that no configuration looks like, where a parser that
# reads a stretch again from every line, or keeps a value per line, shows it at once.
DEGENERATE_SHAPES = [
    ("lines of {", "", "{\n"),
    ("lines of }", "", "}\n"),
    ("lines of x", "", "x\n"),
    ("unclosed a { nesting", "", "a {\n"),
    ("unclosed word lists", "", "vlans { a b c\n"),
    ("unclosed bare lists", "", "{ a b c\n"),
    ("unclosed members", "ltm pool /Common/p {\n    members {\n", "m {\n"),
    ("unclosed virtual lists", "", "ltm virtual /Common/v {\n    vlans {\n"),
]


def tolvek_binary():
    build = os.path.dirname(os.path.dirname(os.path.abspath(qarn.__file__)))
    binary = os.path.join(build, "bench", "tolvek_bench")
    return binary if os.access(binary, os.X_OK) else None


def core_runs(path, pattern, smoke):
    """Bytes per second of each Google Benchmark whose name matches `pattern`, on `path`."""
    binary = tolvek_binary()
    if binary is None:
        return {}
    best = {}
    for b in gbench_runs(binary, pattern, {"QARN_BENCH_CONFIG": path}, smoke):
        name = b["name"].split("/")[0]
        best[name] = max(best.get(name, 0), b["bytes_per_second"])
    return best


def write_text(name, text):
    path = os.path.join(gen_config.DATA_DIR, name)
    if not os.path.exists(path) or os.path.getsize(path) != len(text.encode()):
        os.makedirs(gen_config.DATA_DIR, exist_ok=True)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
    return path


def degenerate_text(head, unit, size_mb):
    size = int(size_mb * MB)
    return head + unit * ((size - len(head)) // len(unit))


def degenerate_report(args):
    """LTM(text) on each degenerate shape: MB/s and peak memory as a multiple of the text."""
    size_mb = 0.5 if args.smoke else DEGENERATE_MB
    rows, failures = [], []
    for name, head, unit in DEGENERATE_SHAPES:
        text = degenerate_text(head, unit, size_mb)
        try:
            seconds = best_time(lambda: qarn.LTM(text), 1 if args.smoke else 2, 0)
            path = write_text(f"degenerate_{name.replace(' ', '_').replace('{', 'open')}"
                              f"_{size_mb:g}mb.txt", text)
            memory = peak_memory(path)
        except Exception as e:  # noqa: BLE001
            failures.append(f"degenerate {name}: {type(e).__name__}: {e}")
            continue
        mbps = len(text) / MB / seconds
        rows.append([name, f"{len(text) / MB:.1f}", fmt_rate(mbps), f"{memory['peak']:.2f}x",
                     *judge(f"LTM(text), degenerate {name}: MB/s, peak above the text",
                            (mbps, ">=", 30, " MB/s"), (memory["peak"], "<=", 3, "x"))])
    print(f"## Degenerate text through LTM(text), {size_mb:g} MB each\n")
    table(["shape", "text MB", "MB/s", "peak above the text", "target", ""], rows)
    return failures


# Where one list is most of what LTM(text) keeps, the peak shows whether the list was ever held
# twice (grown by doubling, or kept as entities beside its records).
LONG_POOL_MEMBERS = 1_000_000
PEAK_OVER_KEPT = 1.15


def one_pool_text(members):
    """One pool of `members` members, each written as the device writes one."""
    lines = ["# one pool with a long list of members, written for the benchmarks",
             "ltm pool /Common/large_pool {", "    members {"]
    for i in range(members):
        address = f"10.{i >> 16 & 255}.{i >> 8 & 255}.{i & 255}"
        lines += [f"        /Common/{address}:{80 + i % 4} {{", f"            address {address}",
                  "        }"]
    lines += ["    }", "    monitor /Common/http", "}", ""]
    return "\n".join(lines)


def time_file(path, repeat):
    """Best seconds of LTM(text) over the file's text, which is let go before anything else runs."""
    with open(path, encoding="utf-8") as f:
        text = f.read()
    return best_time(lambda: qarn.LTM(text), repeat, 0)


def long_list_report(args):
    """LTM(text) on one pool of a million members and on an estate's shape (gen_estate.py): MB/s,
    peak and what the object keeps, each as a multiple of the text."""
    members = 20_000 if args.smoke else LONG_POOL_MEMBERS
    scale = 0.02 if args.smoke else 1.0
    shapes = [(f"one pool of {members:,} members",
               lambda: write_text(f"one_pool_{members}_members.txt", one_pool_text(members))),
              (f"an estate's shape at scale {scale:g} (gen_estate.py)",
               lambda: gen_estate.cached_estate(scale))]
    rows, failures = [], []
    for name, make in shapes:
        try:
            path = make()
            seconds = time_file(path, 1 if args.smoke else 2)
            memory = peak_memory(path)
        except Exception as e:  # noqa: BLE001
            failures.append(f"{name}: {type(e).__name__}: {e}")
            continue
        ratio = memory["peak"] / memory["retained"]
        rows.append([name, f"{memory['text'] / MB:.1f}", fmt_rate(memory["text"] / MB / seconds),
                     f"{memory['peak']:.2f}x", f"{memory['retained']:.2f}x", f"{ratio:.2f}",
                     *judge(f"LTM(text), {name}: peak over what it keeps",
                            (ratio, "<=", PEAK_OVER_KEPT, ""))])
    print("## Long lists through LTM(text): peak against what the object keeps\n")
    table(["shape", "text MB", "MB/s", "peak above the text", "RSS after, above the text",
           "peak / after", "target", ""], rows)
    print("(measured as in the peak memory table above, each in a fresh interpreter)\n")
    return failures


# --- one large block against a whole configuration -------------------------------------------

BLOCK_SIZES_MB = (4, 16, 64)
BLOCK_SMOKE_MB = 0.05
BLOCK_ROUNDS = 5
BLOCK_LATER_CALLS = 3
BLOCK_RATIO_TARGET = 0.5      # of the configuration's MB/s, first call and later calls
BLOCK_SCALING_TARGET = 1.25   # later calls' ms per MB at the largest size over the middle one
BLOCK_SHAPES = ("one pool", "one data group")

# One fresh interpreter per text and round: the first call of LTM(text), then the best of the
# later calls, with the object of each call let go before the next.
BLOCK_CHILD = r"""
import gc, json, sys, time
import qarn
with open(sys.argv[1], encoding="utf-8") as f:
    text = f.read()
gc.disable()
def once():
    start = time.perf_counter()
    config = qarn.LTM(text)
    stop = time.perf_counter()
    del config
    return stop - start
first = once()
later = min(once() for _ in range(int(sys.argv[2])))
print(json.dumps({"bytes": len(text.encode()), "first": first, "later": later}))
"""


def block_text(shape, size_mb):
    """One pool whose members, or one data group whose records, fill `size_mb` MB, each entry
    written on its lines as the device writes it."""
    if shape == "one pool":
        head = ["# one pool with the members of a server farm, written for the benchmarks",
                "ltm pool /Common/farm_pool {", "    members {"]
        tail = ["    }", "    monitor /Common/http", "}", ""]
        entry = ("        /Common/{a}:80 {{\n            address {a}\n        }}")
    else:
        head = ["# one data group of blocked addresses, written for the benchmarks",
                "ltm data-group internal /Common/blocked_addresses {", "    records {"]
        tail = ["    }", "    type ip", "}", ""]
        entry = "        {a}/32 {{\n            data \"blocked {i}\"\n        }}"
    lines, size, i = list(head), sum(len(h) + 1 for h in head + tail), 0
    while size < size_mb * MB:
        line = entry.format(a=f"10.{i >> 16 & 255}.{i >> 8 & 255}.{i & 255}", i=i)
        lines.append(line)
        size += len(line) + 1
        i += 1
    return "\n".join(lines + tail)


def block_in_fresh_process(path, smoke):
    out = subprocess.run([sys.executable, "-c", BLOCK_CHILD, path,
                          str(1 if smoke else BLOCK_LATER_CALLS)],
                         check=True, capture_output=True, text=True).stdout
    return json.loads(out)


def median(values):
    ordered = sorted(values)
    middle = len(ordered) // 2
    return ordered[middle] if len(ordered) % 2 else (ordered[middle - 1] + ordered[middle]) / 2


def block_report(args, config_path, config_mb):
    """LTM(text) on one large pool and one large data group at each size, against the
    configuration of the run's largest size: each text in a fresh interpreter, the texts
    interleaved round by round; MB/s are medians over the rounds."""
    sizes = (BLOCK_SMOKE_MB,) if args.smoke else BLOCK_SIZES_MB
    rounds = 1 if args.smoke else BLOCK_ROUNDS
    texts = [("configuration", config_mb, config_path)]
    failures = []
    for shape in BLOCK_SHAPES:
        for size in sizes:
            try:
                name = f"{shape.replace(' ', '_')}_{size:g}mb.txt"
                texts.append((shape, size, write_text(name, block_text(shape, size))))
            except Exception as e:  # noqa: BLE001
                failures.append(f"{shape} at {size:g} MB: {type(e).__name__}: {e}")
    runs = {path: [] for _, _, path in texts}
    for _ in range(rounds):
        for shape, size, path in texts:
            try:
                runs[path].append(block_in_fresh_process(path, args.smoke))
            except Exception as e:  # noqa: BLE001
                failures.append(f"{shape} at {size:g} MB: {type(e).__name__}: {e}")
    rates = {}
    for shape, size, path in texts:
        if runs[path]:
            nbytes = runs[path][0]["bytes"]
            rates[path] = (nbytes, median([nbytes / MB / r["first"] for r in runs[path]]),
                           median([nbytes / MB / r["later"] for r in runs[path]]))
    base = rates.get(config_path)
    print(f"## One large block against the {config_mb:g} MB configuration, through LTM(text)\n")
    print(f"(each text in a fresh interpreter, {rounds} round(s) with the texts interleaved: the "
          f"first call, then the best of {1 if args.smoke else BLOCK_LATER_CALLS} later call(s); "
          "MB/s are medians over the rounds, ratios against the configuration's medians)\n")
    rows = []
    for shape, size, path in texts:
        if path not in rates:
            continue
        nbytes, first, later = rates[path]
        row = [shape, f"{nbytes / MB:.1f}", fmt_rate(first), fmt_rate(later)]
        if shape == "configuration" or base is None:
            rows.append(row + ["", "", "", ""])
            continue
        ratios = (first / base[1], later / base[2])
        target, verdict = judge(f"LTM(text), {shape} of {nbytes / MB:.1f} MB, first and later calls "
                                "against the configuration's",
                                (ratios[0], ">=", BLOCK_RATIO_TARGET, "x"),
                                (ratios[1], ">=", BLOCK_RATIO_TARGET, "x"))
        rows.append(row + [f"{ratios[0]:.2f}x", f"{ratios[1]:.2f}x", target, verdict])
    table(["text", "MB", "first call MB/s", "later calls MB/s", "first / configuration's",
           "later / configuration's", "target", ""], rows)
    if len(sizes) > 1:
        srows = []
        for shape in BLOCK_SHAPES:
            per_mb = {}
            for s, size, path in texts:
                if s == shape and path in rates:
                    per_mb[size] = 1e3 / rates[path][2]
            low, high = sizes[-2], sizes[-1]
            if low in per_mb and high in per_mb:
                ratio = per_mb[high] / per_mb[low]
                target, verdict = judge(f"LTM(text), {shape}: later calls' time per MB at "
                                        f"{high:g} MB against {low:g} MB",
                                        (ratio, "<=", BLOCK_SCALING_TARGET, "x"))
                srows.append([shape] + [f"{per_mb[s]:.2f}" if s in per_mb else "" for s in sizes]
                             + [f"{ratio:.2f}", target, verdict])
        print("Later calls' milliseconds per MB:\n")
        table(["text"] + [f"{s:g} MB" for s in sizes] + [f"{sizes[-1]:g} / {sizes[-2]:g}",
                                                          "target", ""], srows)
    prows = []
    for shape, size, path in texts:
        try:
            memory = peak_memory(path)
        except Exception as e:  # noqa: BLE001
            failures.append(f"{shape} at {size:g} MB peak memory: {type(e).__name__}: {e}")
            continue
        prows.append([shape, f"{memory['text'] / MB:.1f}", f"{memory['peak']:.2f}x",
                      f"{memory['retained']:.2f}x"])
    print("Peak memory of LTM(text), measured as in the peak memory table above:\n")
    table(["text", "MB", "peak above the text", "RSS after, above the text"], prows)
    return failures


def fixture_text(size_mb):
    """The realistic fixture of the tests, repeated to `size_mb`, or None when it is missing."""
    here = os.path.dirname(os.path.abspath(__file__))
    data = os.path.join(here, os.pardir, "qarn", "tests", "data")
    names = sorted(n for n in os.listdir(data) if n.endswith(".conf")) if os.path.isdir(data) else []
    if not names:
        return None, None
    with open(os.path.join(data, names[0]), encoding="utf-8-sig") as f:
        unit = f.read()
    if not unit.endswith("\n"):
        unit += "\n"
    return names[0], unit * max(1, int(size_mb * MB) // len(unit.encode()))


def fixture_report(args):
    size_mb = 0.5 if args.smoke else FIXTURE_MB
    name, text = fixture_text(size_mb)
    print(f"## A realistic fixture repeated to {size_mb:g} MB, through LTM(text)\n")
    if text is None:
        print("(no fixture in qarn/tests/data/)\n")
        return []
    seconds = best_time(lambda: qarn.LTM(text), args.repeat, 0 if args.smoke else 0.5)
    mbps = len(text.encode()) / MB / seconds
    table(["fixture", "text MB", "MB/s", "target", ""],
          [[name, f"{len(text.encode()) / MB:.1f}", fmt_rate(mbps),
            *judge(f"LTM(text), {name} repeated to {size_mb:g} MB", (mbps, ">=", 150, " MB/s"))]])
    return []


def limit_report(results, sizes, core, line_counts, args):
    """Core and LTM(text) at each size as ratios to the memchr line count of the same text, from
    the one interleaved run of the core; then the core on degenerate text. Returns the
    failures."""
    failures, rows, core_rates = [], [], {}
    for size in sizes:
        line_count = line_counts.get(size)
        parse = core[size][0] if core.get(size) else None
        ltm = next((f for f in results[size] if f["op"] == "LTM(text)" and f["ours"]), None)
        ltm_rate = ltm["nbytes"] / ltm["ours"] if ltm else None
        if not line_count:
            continue
        core_rates[size] = parse
        rows.append([f"{size:g} MB", fmt_rate(line_count / MB),
                     fmt_rate(parse / MB) if parse else NOT_BUILT,
                     f"{parse / line_count:.3f}x" if parse else "",
                     *judge(f"parse_ltm_config at {size:g} MB against the memchr line count",
                            (parse / line_count if parse and size == sizes[-1] else None, ">=",
                             CORE_OVER_LINES, "x")),
                     fmt_rate(ltm_rate / MB) if ltm_rate else "",
                     f"{ltm_rate / line_count:.3f}x" if ltm_rate else "",
                     *judge(f"LTM(text) at {size:g} MB against the memchr line count",
                            (ltm_rate / line_count if ltm_rate and size == sizes[-1] else None, ">=",
                             LTM_OVER_LINES, "x"))])
    print("## Same-run ratios to a C++ memchr line count of the same text\n")
    if not args.smoke:
        print(f"(the core and the line count: best of {CORE_REPETITIONS} repetitions each, every "
              "size and both measures shuffled together in one run; LTM(text): the Python-level "
              "figure above, over the line count of that run)\n")
    table(["size", "memchr lines MB/s", "parse_ltm_config MB/s", "ratio", "target", "",
           "LTM(text) MB/s", "ratio", "target", ""], rows)
    if len(core_rates) > 1 and all(core_rates.values()):
        per_mb = {s: MB / r * 1e3 for s, r in core_rates.items()}
        spread = max(per_mb.values()) / min(per_mb.values())
        target, verdict = judge(f"parse_ltm_config ms per MB from {min(per_mb):g} to {max(per_mb):g} MB, "
                                "largest over smallest", (spread, "<=", 1.3, ""))
        print(f"parse_ltm_config ms per MB from {min(per_mb):g} to {max(per_mb):g} MB: "
              + ", ".join(f"{v:.2f}" for v in per_mb.values())
              + f"; largest over smallest {spread:.2f} (target {target}: {verdict})\n")

    try:
        runs = core_runs(gen_config.cached_config(sizes[0]), "BM_MemchrLineCount$|BM_Degenerate_",
                         args.smoke)
    except Exception as e:  # noqa: BLE001
        failures.append(f"degenerate core: {e}")
        runs = {}
    if runs:
        line_count = runs.pop("BM_MemchrLineCount", None)
        print(f"## parse_ltm_config on degenerate text ({DEGENERATE_MB:g} MB each, made by the "
              "benchmark binary)\n")
        table(["benchmark", "MB/s", "ratio to memchr lines", "target", ""],
              [[name.removeprefix("BM_Degenerate_"), fmt_rate(rate / MB),
                f"{rate / line_count:.3f}x" if line_count else "",
                *judge(f"parse_ltm_config, degenerate {name.removeprefix('BM_Degenerate_')}",
                       (rate / MB, ">=", 30, " MB/s"))] for name, rate in runs.items()])
    return failures


# --- report ---------------------------------------------------------------------------------

def table(header, rows):
    for row in rows:
        for i, name in enumerate(header):
            if name == "target" and (row[i] or row[i + 1]) and not (
                    isinstance(row[i], Judged) and isinstance(row[i + 1], Judged)):
                raise Failed(f"a row with a target that judge() did not judge: {row}")
    cells = [[str(c) for c in header]] + [[str(c) for c in r] for r in rows]
    widths = [max(len(r[i]) for r in cells) for i in range(len(header))]
    line = lambda r: "| " + " | ".join(c.ljust(w) for c, w in zip(r, widths)) + " |"
    print(line(cells[0]))
    print("|" + "|".join("-" * (w + 2) for w in widths) + "|")
    for r in cells[1:]:
        print(line(r))
    print()


def fmt_rate(x):
    return f"{x:,.0f}" if x >= 100 else f"{x:.1f}"


def judge_row(label, target, mbps, ratio):
    """judge() of a throughput row's target: ("MB/s", n) or ("x", n), both at least n."""
    if target is None:
        return "", ""
    kind, n = target
    return judge(label, (mbps, ">=", n, " MB/s") if kind == "MB/s" else (ratio, ">=", n, "x"))


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--sizes", default="0.5,5,50",
                    help="comma-separated configuration sizes in MB (10^6 bytes)")
    ap.add_argument("--repeat", type=int, default=3, help="runs per figure; the best counts")
    ap.add_argument("--smoke", action="store_true",
                    help="the smallest size only, one run each (checks that everything runs)")
    args = ap.parse_args()
    sizes = sorted(float(s) for s in args.sizes.split(","))
    if args.smoke:
        sizes, args.repeat = sizes[:1], 1
    min_total = 0 if args.smoke else 0.5

    cpu = next((l.split(":", 1)[1].strip() for l in open("/proc/cpuinfo")
                if l.startswith("model name")), platform.processor())
    print(f"qarn benchmark: {cpu}, {os.cpu_count()} CPUs, Python {platform.python_version()}, "
          f"PyYAML {yaml.__version__} (libyaml {'yes' if yaml.__with_libyaml__ else 'no'}); "
          f"load average {os.getloadavg()[0]:.1f}")
    json_source = "to_json" if has(qarn.LTM, "to_json") else "json.dumps(to_dict())"
    print(f"best of {args.repeat} run(s); MB = 10^6 bytes; objects = the configuration's "
          "partitions, virtual servers, pools, snat pools and data groups (for try_to_csv, the records "
          "written); the JSON text is "
          f"{json_source}'s\n")

    failures = []
    results = {}   # size -> list of per-row figures
    memory = {}
    core = {}          # size -> (parse_ltm_config bytes/s, stanzas)
    line_counts = {}   # size -> memchr line count bytes/s, from the same run as `core`
    yaml_floor = {}
    for size in sizes:
        started = time.perf_counter()
        case = Case(size)
        toml_size = f"{len(case.toml):,}" if case.toml is not None else NOT_BUILT
        print(f"{size:g} MB: {len(case.text):,} bytes, {case.objects:,} objects; JSON "
              f"{len(case.json):,}, YAML {len(case.yaml):,}, TOML {toml_size}", file=sys.stderr)
        try:
            case.check_round_trips()
        except Exception as e:  # noqa: BLE001 - any failure is reported and fails the run
            failures.append(f"{size:g} MB: {e}")
        measured = {}
        figures = []
        for op, what, fn, nbytes, base, base_fn, base_bytes, target in rows_for(case):
            ours = base_time = None
            note = ""
            try:
                if isinstance(fn, str):
                    note = fn
                else:
                    key = (op, what)
                    if key not in measured:
                        measured[key] = best_time(fn, args.repeat, min_total)
                    ours = measured[key]
                if base_fn is not None:
                    if base not in measured:
                        measured[base] = best_time(base_fn, args.repeat, min_total)
                    base_time = measured[base]
            except Exception as e:  # noqa: BLE001
                note = f"failed: {type(e).__name__}: {e}"
                failures.append(f"{size:g} MB {op}: {note}")
            figures.append(dict(op=op, what=what, ours=ours, nbytes=nbytes, base=base,
                                base_time=base_time, base_bytes=base_bytes, target=target,
                                note=note, objects=getattr(fn, "objects", case.objects)))
        results[size] = figures
        try:
            yaml_floor[size] = time_yaml_floor(case, args.smoke)
        except Exception as e:  # noqa: BLE001
            yaml_floor[size] = None
            failures.append(f"{size:g} MB libyaml event loop: {e}")
        try:
            memory[size] = peak_memory(case.path)
        except Exception as e:  # noqa: BLE001
            failures.append(f"{size:g} MB peak memory: {e}")
        print(f"{size:g} MB done in {time.perf_counter() - started:.1f} s", file=sys.stderr)
        del case

    paths = [gen_config.cached_config(size) for size in sizes]
    try:
        runs = core_interleaved(paths, args.smoke)
    except Exception as e:  # noqa: BLE001
        runs = {}
        failures.append(f"parse_ltm_config: {e}")
    for size, path in zip(sizes, paths):
        line_count, parse, stanzas = runs.get(path, (None, None, 0))
        core[size] = (parse, stanzas) if parse else None
        line_counts[size] = line_count

    largest = sizes[-1]
    print(f"## Throughput at {largest:g} MB\n")
    rows = []
    c = core.get(largest)
    rows.append(["parse_ltm_config (C++ core)", "configuration", "",
                 fmt_rate(c[0] / MB) if c else NOT_BUILT,
                 fmt_rate(c[1] * c[0] / results[largest][0]["nbytes"]) if c and c[1] else "",
                 "", "", "",
                 *judge_row(f"parse_ltm_config at {largest:g} MB", ("MB/s", 200),
                            c[0] / MB if c else None, None)])
    for f in results[largest]:
        ours, bt = f["ours"], f["base_time"]
        mbps = f["nbytes"] / MB / ours if ours else None
        ratio = bt / ours if ours and bt else None
        rows.append([
            f["op"], f["what"],
            f"{ours * 1e3:,.1f}" if ours else "",
            fmt_rate(mbps) if mbps else f["note"],
            fmt_rate(f["objects"] / ours) if ours else "",
            f["base"] or "",
            fmt_rate(f["base_bytes"] / MB / bt) if bt else "",
            f"{ratio:.2f}x" if ratio else "",
            *judge_row(f"{f['op']} at {largest:g} MB against {f['base']}" if f["base"]
                       else f"{f['op']} at {largest:g} MB", f["target"], mbps, ratio),
        ])
    table(["operation", "text", "ms", "MB/s", "objects/s", "baseline", "baseline MB/s", "ratio",
           "target", ""], rows)

    print_yaml_floor(largest, yaml_floor.get(largest))
    if has(qarn.LTM, "from_yaml"):
        failures += anchor_report(args)

    print("## Peak memory of LTM(text), in a fresh interpreter\n")
    table(["size", "text MB", "peak above the text", "RSS after, above the text", "target", ""],
          [[f"{s:g} MB", f"{m['text'] / MB:.1f}", f"{m['peak']:.2f}x", f"{m['retained']:.2f}x",
            *judge(f"peak memory of LTM(text) at {s:g} MB, above the text", (m["peak"], "<=", 3, "x"))]
           for s, m in memory.items()])
    print("(how: a fresh interpreter reads the file into a str, parses a small piece once, resets "
          "the kernel's high-water mark, then calls LTM(text). \"peak above the text\" is "
          "(VmHWM after the call - VmRSS before it) / the text's size in UTF-8, so the str itself, "
          "already resident, is not counted; \"RSS after\" is what the LTM object keeps.)\n")
    if any(m["how"] != "VmHWM" for m in memory.values()):
        print("(peak from ru_maxrss: the kernel's high-water mark could not be reset here, so "
              "the figure may understate)\n")

    if len(sizes) > 1:
        print("## Scaling: milliseconds per MB of text (flat = linear)\n")
        header = ["operation"] + [f"{s:g} MB" for s in sizes] + [f"{sizes[-1]:g} / {sizes[0]:g}"]
        srows = []

        def add(name, per_size):
            if all(v is not None for v in per_size):
                srows.append([name] + [f"{v:.2f}" for v in per_size]
                             + [f"{per_size[-1] / per_size[0]:.2f}"])

        add("parse_ltm_config", [1e3 * MB / core[s][0] if core.get(s) else None for s in sizes])
        seen = set()
        for i, f in enumerate(results[sizes[0]]):
            if f["op"] not in seen:
                seen.add(f["op"])
                add(f["op"], [results[s][i]["ours"] * 1e3 / (results[s][i]["nbytes"] / MB)
                              if results[s][i]["ours"] else None for s in sizes])
            if f["base"] and f["base"] not in seen:
                seen.add(f["base"])
                add(f["base"], [results[s][i]["base_time"] * 1e3 / (results[s][i]["base_bytes"] / MB)
                                if results[s][i]["base_time"] else None for s in sizes])
        table(header, srows)

    failures += limit_report(results, sizes, core, line_counts, args)
    failures += degenerate_report(args)
    failures += long_list_report(args)
    failures += block_report(args, gen_config.cached_config(largest), largest)
    failures += fixture_report(args)

    print_summary()
    if failures:
        print("FAILED:\n  " + "\n  ".join(failures))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
