# Every kind of failing call leaves the objects it touched as they were: a bad attribute
# write, a list write with one bad element, a failed reader or constructor, a CSV refusal, a
# wrong argument, a deletion.
import pytest

import qarn
from reliability_objects import data_attributes, sample_objects, snapshot


class Stranger:
    pass


def bad_values(obj, name):
    """Values that the field refuses, each as a single value and inside an otherwise good list."""
    values = [Stranger(), 70000, -1, 2 ** 80, 1.5, b"x", "\ud800", ("a",), {1: 2}, "x", None]
    try:
        current = getattr(obj, name)
    except AttributeError:
        current = None
    if isinstance(current, list):
        good = current[:1]
        values += [good + [Stranger()], good + ["\ud800"], good + [None], good + [("a", [], "x")],
                   good + [qarn.partition("auth partition p {\n}")], good * 3 + [70000]]
    if isinstance(current, dict):
        values += [dict(current, extra=1), dict(current, **{"x": None}), {"\ud800": "x"}]
    return values


CASES = [(cls, name) for cls, obj in sample_objects().items() for name in data_attributes(obj)]


@pytest.mark.parametrize("cls,name", CASES, ids=[f"{c}.{n}" for c, n in CASES])
def test_refused_attribute_write_changes_nothing(cls, name):
    refused = 0
    for value in bad_values(sample_objects()[cls], name):
        obj = sample_objects()[cls]
        before = snapshot(obj)
        try:
            setattr(obj, name, value)
        except (TypeError, ValueError, OverflowError, UnicodeError) as error:
            assert snapshot(obj) == before, (name, value, error)
            refused += 1
    assert refused >= 6
    obj = sample_objects()[cls]
    before = snapshot(obj)
    with pytest.raises(AttributeError, match="can't delete attribute"):
        delattr(obj, name)
    assert snapshot(obj) == before


def failing_calls(cls, obj):
    kind = type(obj)
    yield lambda: kind.from_json("{")
    yield lambda: kind.from_json('{"name": 5}')
    yield lambda: kind.from_yaml("a: [")
    yield lambda: kind.from_yaml("- x")
    yield lambda: kind.from_toml("a = ")
    yield lambda: kind.from_toml("name = 5")
    yield lambda: kind.from_json(Stranger())
    yield lambda: kind.from_json()
    yield lambda: obj.to_json(1)
    yield lambda: obj.to_dict(x=1)
    yield lambda: obj.try_to_csv(1)
    if cls == "PoolMember":
        yield lambda: obj.get_dest_ip(1)
    if cls == "Pool":
        yield lambda: obj.get_full_path(1)
        yield lambda: obj.get_partition("a", "b")
    if cls in ("Pool", "Virtual", "SnatPool", "partition"):
        yield lambda: kind("ltm nothing {")
        yield lambda: kind(5)
    if cls == "LTM":
        yield lambda: kind(None)


@pytest.mark.parametrize("cls", list(sample_objects()))
def test_failed_calls_change_nothing(cls):
    objects = sample_objects()
    obj = objects[cls]
    before = snapshot(obj)
    for call in failing_calls(cls, obj):
        with pytest.raises((RuntimeError, TypeError, ValueError)):
            call()
        assert snapshot(obj) == before


def test_csv_refusal_changes_nothing():
    objects = sample_objects()
    for cls in ("LTM", "Virtual", "Pool", "PoolMember", "SnatPool", "DataGroup"):
        before = snapshot(objects[cls])
        with pytest.raises(ValueError, match="^Failed to convert to CSV$"):
            objects[cls].try_to_csv()
        assert snapshot(objects[cls]) == before
