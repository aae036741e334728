# Memory: every constructor, reader, writer, attribute read and write and every failing call,
# run many times, leaves no growing heap behind, and keeps no reference to what it was given.
import os
import sys
import tracemalloc

import pytest

import qarn
from reliability_objects import CONFIG, data_attributes, sample_objects

# A large text in fields, so that a leaked copy of it shows in the process's memory at once.
PAYLOAD = "p" * 20000


def write_back(obj, name, value):
    # Virtual takes its path fields as str, though it reads them as LtmPath.
    try:
        setattr(obj, name, value)
    except TypeError:
        setattr(obj, name, value.val())


def exercise():
    objects = sample_objects()
    for cls, obj in objects.items():
        kind = type(obj)
        for name in data_attributes(obj):
            try:
                value = getattr(obj, name)
            except AttributeError:
                continue
            write_back(obj, name, value)
            try:
                setattr(obj, name, object())
            except TypeError:
                pass
        for text in (obj.to_json(), obj.to_yaml(), obj.to_toml()):
            assert text
        obj.to_dict()
        str(obj), repr(obj)
        try:
            obj.try_to_csv()
        except ValueError:
            pass
        kind.from_json(obj.to_json())
        kind.from_yaml(obj.to_yaml())
        kind.from_toml(obj.to_toml())
        for reader, bad in ((kind.from_json, "[1"), (kind.from_yaml, "{"), (kind.from_toml, "=")):
            try:
                reader(bad)
            except RuntimeError:
                pass
        try:
            obj.to_json(1)
        except TypeError:
            pass
    objects["partition"].description = PAYLOAD
    objects["partition"].to_json()
    objects["Virtual"].vlans = [PAYLOAD, PAYLOAD]
    objects["Virtual"].policies = [(PAYLOAD, [PAYLOAD])]
    objects["DataGroup"].records = {PAYLOAD: PAYLOAD}
    objects["DataGroup"].to_toml()
    qarn.LTM(CONFIG + "auth partition big {\n    description " + PAYLOAD + "\n}\n")
    for bad in ("ltm virtual v {", "x"):
        for kind in (qarn.Virtual, qarn.Pool, qarn.SnatPool, qarn.partition):
            try:
                kind(bad)
            except RuntimeError:
                pass
    qarn.PoolMember("/Common/10.0.0.1:80").get_dest_ip()
    qarn.MemberFqdn("x"), qarn.Snat(), qarn.LtmPath("/Common/" + PAYLOAD).val()
    type(objects["DataGroup"])("/Common/dg", "string")
    for new in (qarn.LTM, qarn.PoolMember, qarn.Virtual, qarn.Snat, qarn.SnatPool):
        new.new_default()


def resident_bytes():
    with open("/proc/self/statm") as statm:
        return int(statm.read().split()[1]) * os.sysconf("SC_PAGE_SIZE")


# Under AddressSanitizer freed memory is held back on purpose, so the resident size says
# nothing there; the traced Python heap and the reference counts still do.
UNDER_ASAN = "asan" in os.environ.get("LD_PRELOAD", "")


def test_memory_stops_growing():
    for _ in range(30):
        exercise()
    tracemalloc.start()
    try:
        for _ in range(10):
            exercise()
        traced_before, _ = tracemalloc.get_traced_memory()
        resident_before = resident_bytes()
        for _ in range(150):
            exercise()
        traced_after, _ = tracemalloc.get_traced_memory()
        resident_after = resident_bytes()
    finally:
        tracemalloc.stop()
    # A leak of one payload per round would be 3 MB; of one small object per call, far more
    # than the slack left for the allocator's own caches.
    assert traced_after - traced_before < 256 * 1024
    if not UNDER_ASAN:
        assert resident_after - resident_before < 2 * 1024 * 1024


def test_calls_keep_no_reference_to_their_arguments():
    text = "auth partition " + PAYLOAD + " {\n}\n"
    path = qarn.LtmPath("/Common/x")
    member = qarn.PoolMember("/Common/10.0.0.1:80")
    pool = sample_objects()["Pool"]
    vlans = [PAYLOAD + "v"]
    records = {PAYLOAD + "k": PAYLOAD + "v"}
    objects = sample_objects()
    held = [text, path, member, pool, vlans, records, vlans[0], objects["Virtual"]]
    before = [sys.getrefcount(o) for o in held]
    for _ in range(200):
        qarn.partition(text)
        qarn.LTM(text)
        pool.name = path
        pool.members = [member, member]
        pool.members
        objects["Virtual"].vlans = vlans
        objects["DataGroup"].records = records
        objects["Virtual"].to_json()
        try:
            pool.members = [member, object()]
        except TypeError:
            pass
        try:
            qarn.Virtual(text)
        except RuntimeError:
            pass
        try:
            objects["Virtual"].vlans = vlans + [object()]
        except TypeError:
            pass
    assert [sys.getrefcount(o) for o in held] == before


@pytest.mark.parametrize("cls", list(sample_objects()))
def test_read_values_and_objects_are_owned_once(cls):
    obj = sample_objects()[cls]
    base = sys.getrefcount(obj)
    for name in data_attributes(obj):
        try:
            value = getattr(obj, name)
        except AttributeError:
            continue
        if not isinstance(value, (int, str, type(None))):  # small ints and texts are shared
            assert sys.getrefcount(value) == 2, name  # the local name and the call's argument
            for element in value if isinstance(value, list) else ():
                assert sys.getrefcount(element) == 3, name  # the list, the loop, the call
        write_back(obj, name, value)
    obj.to_dict(), obj.to_json(), str(obj), repr(obj)
    assert sys.getrefcount(obj) == base
