# What every output method shares, shown on partition, SnatPool and DataGroup: texts that a
# YAML reader would otherwise take for another kind of value come back unchanged.
import pytest
import yaml

import qarn
from qarn import LtmPath, SnatPool, partition
from format_support import as_lists

TRICKY = ["", " ", "~", "null", "true", "80", "0x10", "1e3", ".inf", "007", "a: b", "- x", "#c", "x ",
          "a\n", "a\rb", "a\u2028b", "\ufeffx", "\x01", "---", "...", "w" * 500,
          "No", "y", "2001-12-14", "<<", "=", "a #b", "'q'", '"d"', "%x", "@x", "`x", "!x", "&x", "*x",
          "|", ">", "? x", "[a]", "{a}", "\t", "\u00e9\u4e2d\U0001f600", "a  b", "-", "0o7", "+1", "1_000"]


def read_back(obj):
    return yaml.safe_load(obj.to_yaml())


@pytest.mark.parametrize("text", TRICKY, ids=repr)
def test_partition_texts_read_back(text):
    p = partition("auth partition a {\n}")
    p.name, p.description = text, text
    loaded = read_back(p)
    assert loaded == as_lists(p.to_dict())
    assert loaded["name"] == text


def test_snat_pool_texts_read_back():
    pool = SnatPool.new_default()
    pool.members, pool.partition = TRICKY, "x "
    loaded = read_back(pool)
    assert loaded == pool.to_dict()
    assert loaded["members"] == TRICKY


def test_data_group_keys_and_values_read_back():
    group = qarn.LTM("ltm data-group internal /Common/dg {\n    type string\n}\n").data_groups[0]
    records = {text: text for text in TRICKY}
    records.update({"k" + str(i): text for i, text in enumerate(TRICKY)})
    group.records = records
    for text in TRICKY:
        group.description, group.type = text, text
        loaded = read_back(group)
        assert loaded == group.to_dict()
        assert list(loaded["records"].items()) == list(records.items())
        assert loaded["type"] == text


def test_results_are_new_on_every_call():
    pool = SnatPool("ltm snatpool /Common/s {\n    members {\n        a\n    }\n}\n")
    first, second = pool.to_dict(), pool.to_dict()
    assert first == second and first is not second and first["members"] is not second["members"]
    assert pool.to_yaml() == pool.to_yaml()
    assert isinstance(first["name"], str) and not isinstance(first["name"], LtmPath)


def test_methods_refuse_a_foreign_receiver():
    with pytest.raises(TypeError):
        partition.to_dict(SnatPool.new_default())
    with pytest.raises(TypeError):
        SnatPool.to_yaml("text")
