# Memory exhaustion in any method is the panic exception with the text "out of memory", never
# an abort or another message, and the object it met stays usable: whether C++ runs out, or the
# interpreter does (its MemoryError, raised by its own allocation or by Python code that the
# call runs). The limited cases run in a child process whose address space is limited to a
# little more than it already uses.
import json
import os
import subprocess
import sys

import pytest

from reliability_objects import data_attributes, sample_objects, snapshot

# AddressSanitizer reserves terabytes of address space for its shadow memory, so a child under
# the sanitizer build cannot run with a lowered RLIMIT_AS at all; only these tests skip there.
UNDER_SANITIZER = "libasan" in os.environ.get("LD_PRELOAD", "")

# What every child runs its calls with.
LIMITED = r'''
import json, os, resource, sys, threading
import qarn

KB, MB = 1 << 10, 1 << 20

def address_space():
    with open("/proc/self/statm") as statm:
        return int(statm.read().split()[0]) * resource.getpagesize()

def limited(call, margin):
    """What `call` gives with the address space limited to `margin` above what is in use."""
    soft, hard = resource.getrlimit(resource.RLIMIT_AS)
    resource.setrlimit(resource.RLIMIT_AS, (address_space() + margin, hard))
    try:
        call()
        return "no error"
    except BaseException as error:
        return [type(error).__name__, [c.__name__ for c in type(error).__mro__[1:]], str(error)]
    finally:
        resource.setrlimit(resource.RLIMIT_AS, (soft, hard))
'''
PANIC = ["PanicException", ["BaseException", "object"], "out of memory"]

CHILD = LIMITED + r'''
BIG = "x" * (6 * MB)

pool = qarn.Pool.from_json('{"name": "/Common/p"}')
pool.description = BIG
small = qarn.Pool.from_json('{"name": "/Common/small"}')
config = 'ltm pool /Common/{} {{\n    description "{}"\n}}\n'

calls = {
    "to_json": lambda p: p.to_json(),
    "to_yaml": lambda p: p.to_yaml(),
    "to_toml": lambda p: p.to_toml(),
    "to_dict": lambda p: p.to_dict(),
    "try_to_csv": lambda p: p.try_to_csv(),
    "description getter": lambda p: p.description,
}
# A reader is given the text of the object, made before the limit is set.
for form in ("json", "yaml", "toml"):
    def read(p, form=form, texts={}):
        text = texts.get(p.description) or texts.setdefault(p.description, getattr(p, "to_" + form)())
        return getattr(qarn.Pool, "from_" + form)(text)
    calls["from_" + form] = read
calls["LTM"] = lambda p, texts={}: qarn.LTM(texts.get(p.description) or
                                            texts.setdefault(p.description, config.format("p", p.description)))
name, margin = sys.argv[1], int(sys.argv[2]) * MB
before = pool.to_json()
if name.startswith(("from_", "LTM")):
    calls[name](pool), calls[name](small)  # the texts are made now, and the reader runs once
report = {
    "small": limited(lambda: calls[name](small), margin),
    "big": limited(lambda: calls[name](pool), margin),
}
# Usable afterwards: the object is unchanged, takes a write, and the call succeeds once memory
# is back.
report["usable"] = pool.to_json() == before
pool.monitor = "/Common/http"
report["usable"] &= pool.monitor == "/Common/http"
calls[name](pool)
print(json.dumps(report))
'''

# The margin leaves room for everything but the big object's own copy; the getter's larger
# margin lets the C++ copy succeed, so that the interpreter's own MemoryError is met instead.
CASES = [(name, 3) for name in ("to_json", "to_yaml", "to_toml", "to_dict", "try_to_csv", "from_json", "from_yaml",
                                "from_toml", "LTM")] + [("description getter", 9)]


@pytest.mark.skipif(UNDER_SANITIZER, reason="no lowered RLIMIT_AS under AddressSanitizer")
@pytest.mark.parametrize("name,margin", CASES, ids=[c[0] for c in CASES])
def test_exhaustion_is_the_panic_and_leaves_the_object_usable(name, margin):
    # A fixed mmap threshold: every large block is mapped afresh and unmapped when freed, so a
    # block freed earlier cannot serve the call from address space already counted.
    env = dict(os.environ, MALLOC_MMAP_THRESHOLD_=str(128 << 10))
    done = subprocess.run([sys.executable, "-c", CHILD, name, str(margin)], capture_output=True, text=True,
                          timeout=120, env=env)
    assert done.returncode == 0, done.stderr
    report = json.loads(done.stdout)
    assert report["small"] == "no error"
    assert report["big"] == PANIC
    assert report["usable"] is True
    assert "bad_alloc" not in done.stderr and "MemoryError" not in done.stderr, done.stderr


# Every headroom from 256 KiB to 8 MiB, so that the call runs out at every stage: while it
# reads, builds records, copies them, and makes the Python objects. The C++ runtime keeps each
# thread's exception state in thread-local memory that the C library makes on the thread's
# first use of it; made under exhaustion, the C library ends the process instead. So each
# limited run is a fork of one child that holds the configuration, once in the main thread and
# once in a thread started after the import, whose first exception can come under the limit.
SWEEP_CHILD = LIMITED + r"""
def configuration(count):
    stanzas = ["# a generated configuration, one pool and one virtual server per service\n"]
    for i in range(count):
        a, b = divmod(i, 250)
        stanzas.append(
            f"ltm pool /Common/p{i} {{\n    members {{\n        /Common/n{i}:80 {{\n            address 10.0.{a}.{b}\n"
            f"        }}\n    }}\n    monitor /Common/http\n}}\n"
            f"ltm virtual /Common/v{i} {{\n    destination /Common/10.1.{a}.{b}:443\n    ip-protocol tcp\n"
            f"    mask 255.255.255.255\n    pool /Common/p{i}\n    profiles {{\n        /Common/tcp {{ }}\n    }}\n"
            f"    rules {{\n        /Common/r{i}\n    }}\n}}\n")
    return "".join(stanzas)

name, where, count = sys.argv[1], sys.argv[2], int(sys.argv[3])
text = configuration(count)
ltm = qarn.LTM(text)
yaml = ltm.to_yaml()
calls = {"to_dict": ltm.to_dict, "to_json": ltm.to_json, "LTM": lambda: qarn.LTM(text),
         "from_yaml": lambda: qarn.LTM.from_yaml(yaml)}
summary = str(ltm)
small = configuration(2)

def run(headroom):
    outcome = []
    if where == "thread":
        worker = threading.Thread(target=lambda: outcome.append(limited(calls[name], headroom)))
        worker.start()
        worker.join()
    else:
        outcome.append(limited(calls[name], headroom))
    # Usable afterwards: the configuration read is unchanged and takes a write (no borrow is
    # left behind), and the readers and writers still work.
    usable = str(ltm) == summary
    ltm.snat_pools = [qarn.SnatPool.new_default()]
    again = qarn.LTM(small)
    usable = usable and len(ltm.snat_pools) == 1 and str(qarn.LTM.from_yaml(again.to_yaml())) == str(again)
    return outcome[0], usable

report = {}
for headroom in range(256 * KB, 8 * 1024 * KB + 1, 256 * KB):
    read_end, write_end = os.pipe()
    pid = os.fork()
    if pid == 0:
        os.close(read_end)
        os.write(write_end, json.dumps(run(headroom)).encode())
        os._exit(0)
    os.close(write_end)
    with os.fdopen(read_end, "rb") as pipe:
        said = pipe.read()
    _, status = os.waitpid(pid, 0)
    report[headroom // KB] = [os.waitstatus_to_exitcode(status)] + (json.loads(said) if said else [])
print(json.dumps(report))
"""

SWEEP_CASES = [(name, where) for name in ("to_dict", "to_json", "LTM", "from_yaml") for where in ("main", "thread")]


@pytest.mark.skipif(UNDER_SANITIZER, reason="no lowered RLIMIT_AS under AddressSanitizer")
def test_every_headroom_gives_a_result_or_the_panic():
    # One malloc arena: a thread of its own would get a fresh arena whose address space was
    # reserved when the thread started, and would meet no limit until far beyond 8 MiB.
    env = dict(os.environ, MALLOC_ARENA_MAX="1")
    children = {case: subprocess.Popen([sys.executable, "-c", SWEEP_CHILD, *case, "5000"], stdout=subprocess.PIPE,
                                       stderr=subprocess.PIPE, text=True, env=env) for case in SWEEP_CASES}
    wrong = {}
    for case, child in children.items():
        out, err = child.communicate(timeout=600)
        assert child.returncode == 0, (case, err)
        report = json.loads(out)
        assert len(report) == 32
        assert "bad_alloc" not in err and "MemoryError" not in err, (case, err)
        # A run that ended the process has its exit status alone.
        wrong.update({(*case, headroom): run for headroom, run in report.items()
                      if run[0] != 0 or run[1] not in ("no error", PANIC) or run[2] is not True})
    assert not wrong


def out_of_memory_panic(error):
    return (type(error).__name__, type(error).__mro__[1:], str(error)) == ("PanicException", (BaseException, object),
                                                                           "out of memory")


class MemoryErrorAt:
    """A sequence to the interpreter (__getitem__ alone) whose second item is a MemoryError."""

    def __init__(self, first):
        self.first = first

    def __getitem__(self, index):
        if index == 0:
            return self.first
        raise MemoryError


class LengthFails(list):
    """A good list whose __len__ raises `failure`."""

    failure = MemoryError

    def __len__(self):
        raise self.failure


class IndexFails:
    def __index__(self):
        raise MemoryError


def writable_fields(obj, kind):
    for name in data_attributes(obj):
        try:
            value = getattr(obj, name)
        except AttributeError:
            continue
        if isinstance(value, kind) and not isinstance(value, bool) and (kind is int or value):
            yield name, value


FIELD_CASES = [(cls, name) for cls, obj in sample_objects().items()
               for name, _ in [*writable_fields(obj, list), *writable_fields(obj, int)]]


@pytest.mark.parametrize("cls,name", FIELD_CASES, ids=[f"{c}.{n}" for c, n in FIELD_CASES])
def test_a_memory_error_raised_by_python_code_in_a_write_is_the_panic(cls, name):
    # The interpreter's MemoryError met while a write reads its value, from the value's own
    # __getitem__, __len__ or __index__, is memory exhaustion like any other: the panic, with
    # the field unchanged. Only __len__'s ordinary errors are passed over, the length being a
    # hint.
    obj = sample_objects()[cls]
    value = getattr(obj, name)
    before = snapshot(obj)
    if isinstance(value, list):
        failing = [MemoryErrorAt(value[0]), LengthFails(value)]
    else:
        failing = [IndexFails()]
    for bad in failing:
        with pytest.raises(BaseException) as raised:
            setattr(obj, name, bad)
        assert out_of_memory_panic(raised.value), (type(bad).__name__, raised.value)
        assert snapshot(obj) == before
    if isinstance(value, list):
        hint_fails = LengthFails(value)
        hint_fails.failure = ValueError
        setattr(obj, name, hint_fails)
        assert snapshot(obj) == before


NON_ASCII_CHILD = LIMITED + r"""
BODY = "\u00e9" * (6 * MB)  # twice as long in UTF-8, which the call must make from the str

# Each text is made before the limit is set, but never yet converted, so that no UTF-8 copy of
# it is kept in the str.
pool = qarn.Pool.from_json('{"name": "/Common/p"}')
texts = {
    "LTM": 'ltm pool /Common/p {\n    description "' + BODY + '"\n}\n',
    "from_json": '{"name": "/Common/p", "description": "' + BODY + '"}',
    "description setter": BODY + "!",
}
calls = {
    "LTM": lambda text: qarn.LTM(text),
    "from_json": lambda text: qarn.Pool.from_json(text),
    "description setter": lambda text: setattr(pool, "description", text),
}
report = {name: limited(lambda: calls[name](texts[name]), 3 * MB) for name in calls}
report["unchanged"] = pool.description == ""
# The configuration text keeps the quotes of a quoted value.
report["read afterwards"] = [len(qarn.LTM(texts["LTM"]).pools[0].description),
                             len(qarn.Pool.from_json(texts["from_json"]).description)]
print(json.dumps(report))
"""


@pytest.mark.skipif(UNDER_SANITIZER, reason="no lowered RLIMIT_AS under AddressSanitizer")
def test_the_interpreter_running_out_while_converting_a_text_is_the_panic():
    done = subprocess.run([sys.executable, "-c", NON_ASCII_CHILD], capture_output=True, text=True, timeout=120)
    assert done.returncode == 0, done.stderr
    report = json.loads(done.stdout)
    assert report == {"LTM": PANIC, "from_json": PANIC, "description setter": PANIC, "unchanged": True,
                      "read afterwards": [(6 << 20) + 2, 6 << 20]}
