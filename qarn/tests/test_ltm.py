import re

import pytest
import yaml

import qarn

# Every stanza kind the walker reads, and stanzas it skips: other kinds (one-line headers,
# brace lists, a "virtual-address" that begins like "virtual"), a partition whose route domain
# is out of range, an external data group, a pool whose name is no object path, and an
# unfinished stanza at the very end.
CONFIG = """\
# configuration of a test site

auth partition Tenant_C {
    default-route-domain 4
    description tenant C
}
auth partition Broken {
    default-route-domain 70000
}
sys ntp {
    servers { time.example.org }
}
ltm node /Tenant_C/n1 {
    address 198.18.0.1
}
ltm pool /Tenant_C/c_pool {
    members {
        /Tenant_C/198.18.0.1:80 {
            address 198.18.0.1
        }
        /Tenant_C/198.18.0.1:81 {
            address 198.18.0.1
        }
    }
}
ltm pool %odd_pool {
}
ltm virtual /Tenant_C/c_vs {
    destination /Tenant_C/198.18.1.1:80
    pool /Tenant_C/c_pool
}
ltm snatpool /Tenant_C/c_snat {
    members {
        /Tenant_C/198.18.2.1
    }
}
ltm data-group internal /Tenant_C/c_dg {
    records {
        key1 {
            data value1
        }
    }
    type string
}
ltm data-group external /Common/ext_dg {
    external-file-name ext
}
ltm virtual-address /Common/198.18.1.1 {
    address 198.18.1.1
}
ltm virtual /Tenant_C/second_vs {
    destination /Tenant_C/198.18.1.2:443
}
ltm pool /Common/unfinished {
    members {
"""

LISTS = ["partitions", "virtual_servers", "pools", "snat_pools", "data_groups"]


@pytest.fixture
def ltm():
    return qarn.LTM(CONFIG)


def test_reads_every_stanza_kind_and_skips_the_rest(ltm):
    assert [(p.name, p.rd, p.description) for p in ltm.partitions] == [("Tenant_C", 4, "tenant C"), ("Common", 0, "")]
    assert [v.name.val() for v in ltm.virtual_servers] == ["/Tenant_C/c_vs", "/Tenant_C/second_vs"]
    assert [p.name.val() for p in ltm.pools] == ["/Tenant_C/c_pool", "%odd_pool"]
    assert [m.name.val() for m in ltm.pools[0].members] == ["/Tenant_C/198.18.0.1:80", "/Tenant_C/198.18.0.1:81"]
    assert [(s.name.val(), s.members) for s in ltm.snat_pools] == [("/Tenant_C/c_snat", ["/Tenant_C/198.18.2.1"])]
    assert [(d.name.val(), d.records, d.type) for d in ltm.data_groups] == [("/Tenant_C/c_dg", {"key1": "value1"},
                                                                            "string")]
    assert [type(getattr(ltm, name)[0]).__name__ for name in LISTS] == [
        "partition", "Virtual", "Pool", "SnatPool", "DataGroup"]
    # a virtual server names its pool by the pool's own name text
    assert ltm.virtual_servers[0].pool.val() == ltm.pools[0].name.val()
    assert ltm.pools[0].get_partition() == "Tenant_C"


def test_empty_text_and_default():
    empty = qarn.LTM("")
    assert [(p.name, p.rd, p.description) for p in empty.partitions] == [("Common", 0, "")]
    assert str(empty) == "partitions: 1, virtual_servers: 0, pools: 0, snat_pools: 0, data_groups: 0"
    default = qarn.LTM.new_default()
    assert str(default) == "partitions: 0, virtual_servers: 0, pools: 0, snat_pools: 0, data_groups: 0"
    assert default.to_dict() == dict.fromkeys(LISTS, [])
    assert list(default.to_dict()) == LISTS
    assert default.to_yaml() == "".join(f"{name}: []\n" for name in LISTS)
    assert qarn.LTM.new_default() is not default
    with pytest.raises(TypeError):
        qarn.LTM.new_default(1)


def test_str_and_repr(ltm):
    text = "partitions: 2, virtual_servers: 2, pools: 2, snat_pools: 1, data_groups: 1"
    assert str(ltm) == text
    assert re.fullmatch(r"LTM at 0x[0-9a-f]+, " + text, repr(ltm))


def test_constructor_arguments():
    assert str(qarn.LTM(val="")) == str(qarn.LTM(""))
    with pytest.raises(TypeError, match=r"^argument 'val': 'bytes' object cannot be converted to 'PyString'$"):
        qarn.LTM(b"")
    with pytest.raises(TypeError, match=r"^LTM.__new__\(\) missing 1 required positional argument: 'val'$"):
        qarn.LTM()


def test_dict_and_yaml(ltm):
    d = ltm.to_dict()
    assert list(d) == LISTS
    assert d["partitions"] == [{"name": "Tenant_C", "default-route-domain": 4, "description": "tenant C"},
                               {"name": "Common", "default-route-domain": 0}]
    assert d["virtual_servers"][0] == {
        "name": "/Tenant_C/c_vs", "destination": "/Tenant_C/198.18.1.1:80", "ip-protocol": "", "mask": "",
        "pool": "/Tenant_C/c_pool", "translate_address": "", "translate_port": "", "source": ""}
    assert d["pools"] == [
        {"name": "/Tenant_C/c_pool", "partition": "Tenant_C",
         "members": [{"name": "/Tenant_C/198.18.0.1:80", "destination": "198.18.0.1"},
                     {"name": "/Tenant_C/198.18.0.1:81", "destination": "198.18.0.1"}]},
        {"name": "%odd_pool"},
    ]
    assert d == {name: [getattr(ltm, name)[i].to_dict() for i in range(len(getattr(ltm, name)))] for name in LISTS}
    assert yaml.safe_load(ltm.to_yaml()) == d


def test_list_reads_are_copies(ltm):
    pools = ltm.pools
    pools[0].monitor = "changed"
    pools.clear()
    assert ltm.pools[0].monitor == "" and ltm.pools is not ltm.pools
    assert ltm.pools[0] is not ltm.pools[0]


def test_list_writes_copy_every_element(ltm):
    a, b = qarn.Pool("ltm pool /Common/a {\n}"), qarn.Pool("ltm pool /Common/b {\n}")
    ltm.pools = (a, b)
    a.monitor = "later"
    assert [(p.name.val(), p.monitor) for p in ltm.pools] == [("/Common/a", ""), ("/Common/b", "")]
    ltm.virtual_servers = []
    assert str(ltm) == "partitions: 2, virtual_servers: 0, pools: 2, snat_pools: 1, data_groups: 1"
    ltm.data_groups = ltm.data_groups * 2
    assert len(ltm.data_groups) == 2


class ItemsOnly:
    """A sequence to the interpreter (__getitem__ up to IndexError) that has no __len__."""

    def __init__(self, items):
        self.items = list(items)

    def __getitem__(self, index):
        if index == len(self.items) and self.failure:
            raise self.failure
        return self.items[index]

    failure = None


@pytest.mark.parametrize("name", LISTS)
def test_list_writes_read_a_sequence_without_a_length(ltm, name):
    items = getattr(ltm, name)[:1] * 3
    setattr(ltm, name, ItemsOnly(items))
    assert [element.to_json() for element in getattr(ltm, name)] == [element.to_json() for element in items]
    # The sequence's own error ends the write, unchanged, and the list keeps its old value.
    broken = ItemsOnly(items[:1])
    broken.failure = KeyError("gone")
    with pytest.raises(KeyError, match="gone"):
        setattr(ltm, name, broken)
    assert len(getattr(ltm, name)) == 3


@pytest.mark.parametrize("name", LISTS)
def test_refused_list_writes_leave_the_old_list(ltm, name):
    before = ltm.to_dict()
    good = getattr(ltm, name)[0]
    wanted = type(good).__name__
    for value, message in (
        ([good, 1], f"'int' object cannot be converted to '{wanted}'"),
        ([good, qarn.LtmPath("x")], f"'LtmPath' object cannot be converted to '{wanted}'"),
        ("abc", "a str is not accepted as a list"),
        ({good: 1}, "'dict' object cannot be converted to 'Sequence'"),
        (None, "'NoneType' object cannot be converted to 'Sequence'"),
    ):
        with pytest.raises(TypeError) as raised:
            setattr(ltm, name, value)
        assert str(raised.value) == message
    with pytest.raises(AttributeError, match="^can't delete attribute$"):
        delattr(ltm, name)
    assert ltm.to_dict() == before


METHOD_ORDER = ["new_default", "from_json", "from_yaml", "from_toml", "to_json", "to_yaml", "to_toml", "try_to_csv",
                "to_dict"]


def test_class_table():
    own = [k for k in vars(qarn.LTM) if not k.startswith("__")]
    methods = own[:len(own) - len(LISTS)]
    assert methods == [m for m in METHOD_ORDER if m in methods]
    assert {"new_default", "to_json", "to_yaml", "to_toml", "try_to_csv", "to_dict"} <= set(methods)
    assert own[len(methods):] == LISTS
    assert qarn.LTM.__text_signature__ == "(val)" and qarn.LTM.__module__ == "builtins"
