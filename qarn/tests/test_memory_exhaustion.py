# Memory exhaustion in any method is the panic exception with the text "out of memory", never
# an abort or another message, and the object it met stays usable. Each case runs in a child
# process whose address space is limited to a little more than it already uses, so that the
# call's one large allocation fails.
import json
import os
import subprocess
import sys

import pytest

# AddressSanitizer reserves terabytes of address space for its shadow memory, so a child under
# the sanitizer build cannot run with a lowered RLIMIT_AS at all; only these tests skip there.
UNDER_SANITIZER = "libasan" in os.environ.get("LD_PRELOAD", "")

CHILD = r'''
import json, resource, sys
import qarn

MB = 1 << 20
BIG = "x" * (6 * MB)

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
    assert report["big"] == ["PanicException", ["BaseException", "object"], "out of memory"]
    assert report["usable"] is True
    assert "bad_alloc" not in done.stderr and "MemoryError" not in done.stderr, done.stderr
