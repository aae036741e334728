import re

import pytest
import yaml

import qarn

# A pool in a folder, with members that differ only by port, an IPv6 member, an fqdn member, a
# member without address or fqdn, a member whose name the path pattern does not match, and an
# unknown nested block inside a member that must not end the member or the pool early.
FULL = """\
ltm pool /Tenant_B/shop.app/shop_pool {
    description shop backends
    load-balancing-mode ratio-member
    members {
        /Tenant_B/192.0.2.11:8080 {
            address 192.0.2.11
            priority-group 5
            ratio 4
            session monitor-enabled
            state up
            monitor /Common/tcp
        }
        /Tenant_B/192.0.2.11:8081 {
            address 192.0.2.11
            metadata {
                source {
                    value declaration
                }
            }
            ratio 0
        }
        /Tenant_B/2001:db8::11.443 {
            address 2001:db8::11
        }
        /Tenant_B/db.example.net:5432 {
            fqdn {
                autopopulate enabled
                name db.example.net
            }
        }
        node-without-address:80 { }
        %weird:80 {
            address 192.0.2.99
        }
    }
    min-active-members 1
    monitor /Common/http and /Common/tcp
    partition Ignored
}
ltm pool /Common/next_pool {
    monitor /Common/icmp
}
"""

# name, destination, priority_group, session, state, (autopopulate, fqdn name), monitor, ratio
MEMBERS = [
    ("/Tenant_B/192.0.2.11:8080", "192.0.2.11", 5, "monitor-enabled", "up", ("disabled", "none"), "/Common/tcp", 4),
    ("/Tenant_B/192.0.2.11:8081", "192.0.2.11", 0, "", "", ("disabled", "none"), "default", 0),
    ("/Tenant_B/2001:db8::11.443", "2001:db8::11", 0, "", "", ("disabled", "none"), "default", 1),
    ("/Tenant_B/db.example.net:5432", "db.example.net", 0, "", "", ("enabled", "db.example.net"), "default", 1),
    ("node-without-address:80", "none", 0, "", "", ("disabled", "none"), "default", 1),
    ("%weird:80", "192.0.2.99", 0, "", "", ("disabled", "none"), "default", 1),
]


@pytest.fixture
def full():
    return qarn.Pool(FULL)


def member_fields(m):
    return (m.name.val(), m.destination, m.priority_group, m.session, m.state,
            (m.fqdn.autopopulate, m.fqdn.name), m.monitor, m.ratio)


def test_stanza_fills_every_attribute(full):
    assert type(full.name) is qarn.LtmPath and full.name.val() == "/Tenant_B/shop.app/shop_pool"
    assert [member_fields(m) for m in full.members] == MEMBERS
    assert all(type(m) is qarn.PoolMember and type(m.fqdn) is qarn.MemberFqdn for m in full.members)
    assert (full.monitor, full.description, full.min_active_members, full.lb_mode) == (
        "/Common/http and /Common/tcp", "shop backends", 1, "ratio-member")
    # write-only; the name's partition, not the stanza's "partition" line
    assert full.to_dict()["partition"] == "Tenant_B"
    with pytest.raises(AttributeError, match="not readable"):
        full.partition


def test_member_names_keep_partition_and_port(full):
    first, second = full.members[:2]
    assert (first.name.name(), second.name.name()) == ("192.0.2.11", "192.0.2.11")
    assert (first.name.port(), second.name.port(), first.name.partition()) == (8080, 8081, "Tenant_B")
    assert first.to_dict()["name"] != second.to_dict()["name"]


def test_sparse_stanza_gets_parser_defaults():
    p = qarn.Pool("ltm pool web {\n}\nltm pool other {\n monitor x\n}")
    assert (p.name.val(), p.members, p.monitor, p.description, p.min_active_members, p.lb_mode) == (
        "web", [], "", "", 0, "round-robin")
    assert p.to_dict() == {"name": "web"}  # round robin and partition "Common" are left out
    assert p.to_yaml() == "name: web\n"


@pytest.mark.parametrize("value, exception, message", [
    (5, TypeError, "argument 'input': 'int' object cannot be converted to 'PyString'"),
    ("ltm virtual v {\n mask x\n}", RuntimeError, "Parsing Error: "),
    ("ltm pool p {", RuntimeError, "Parsing "),
])
def test_constructor_refusals(value, exception, message):
    with pytest.raises(exception) as raised:
        qarn.Pool(value)
    assert str(raised.value).startswith(message)


@pytest.mark.parametrize("name, default, partition, full_path", [
    ("/Tenant/web", None, "Tenant", "/Tenant/web"),
    ("/Tenant/web", "X", "Tenant", "/Tenant/web"),
    ("/Tenant/app.app/web", None, "Tenant", "/Tenant/app.app/web"),
    ("/Common/web%2:80", None, "Common", "/Common/web%2:80"),
    ("web", None, "Common", RuntimeError),
    ("web", "X", "X", "/X/web"),
    ("web", "", "", "//web"),
    ("%web", None, "Common", RuntimeError),
])
def test_path_methods(name, default, partition, full_path):
    p = qarn.Pool(f"ltm pool {name} {{\n}}")
    args = () if default is None else (default,)
    assert p.name.val() == name
    assert p.get_partition(*args) == partition
    assert p.get_partition(default_partition=default) == partition
    if full_path is RuntimeError:
        with pytest.raises(RuntimeError, match="^Invalid partition name!$"):
            p.get_full_path(*args)
    else:
        assert p.get_full_path(*args) == full_path


def test_path_methods_read_name_not_partition(full):
    full.partition = "Elsewhere"
    assert (full.get_partition(), full.to_dict()["partition"]) == ("Tenant_B", "Elsewhere")
    full.name = qarn.LtmPath("/Other/p")
    assert (full.get_partition(), full.get_full_path()) == ("Other", "/Other/p")
    with pytest.raises(TypeError, match=r"^argument 'default_partition': 'int' object cannot be converted to 'PyString'$"):
        full.get_partition(1)
    with pytest.raises(TypeError, match=r"^Pool.get_full_path\(\) takes from 0 to 1 positional arguments but 2 were given$"):
        full.get_full_path("a", "b")


def test_str_and_repr(full):
    member, fqdn = full.members[0], full.members[3].fqdn
    assert str(full) == "/Tenant_B/shop.app/shop_pool"
    assert re.fullmatch(r"Pool: 0x[0-9a-f]+,  /Tenant_B/shop.app/shop_pool", repr(full))
    assert str(member) == "/Tenant_B/192.0.2.11:8080"
    assert re.fullmatch(r"PoolMember: 0x[0-9a-f]+,  /Tenant_B/192.0.2.11:8080", repr(member))
    assert str(fqdn) == "db.example.net"
    assert re.fullmatch(r"MemberFqdn: 0x[0-9a-f]+,  db.example.net", repr(fqdn))


def test_member_constructors():
    m = qarn.PoolMember("  /Common/a:80 \u3000")
    assert member_fields(m) == ("/Common/a:80", "", 0, "", "", ("disabled", "none"), "default", 1)
    assert member_fields(qarn.PoolMember(name="x")) == (
        "x", "", 0, "", "", ("disabled", "none"), "default", 1)
    assert qarn.PoolMember.new_default().to_dict() == {"name": ""}
    f = qarn.MemberFqdn(" a ")
    assert (f.autopopulate, f.name) == ("disabled", " a ")
    assert qarn.MemberFqdn("a").to_dict() == {"autopopulate": "disabled", "name": "a"}
    assert qarn.MemberFqdn("a").to_yaml() == "autopopulate: disabled\nname: a\n"
    with pytest.raises(TypeError, match=r"^argument 'name': 'int' object cannot be converted to 'PyString'$"):
        qarn.PoolMember(1)
    with pytest.raises(TypeError, match=r"^MemberFqdn.__new__\(\) missing 1 required positional argument: 'name'$"):
        qarn.MemberFqdn()
    assert not hasattr(qarn.MemberFqdn, "new_default")
    assert qarn.PoolMember.new_default() is not qarn.PoolMember.new_default()


@pytest.mark.parametrize("destination, address", [
    ("/Common/10.0.0.1%2:80", "10.0.0.1"),
    ("10.0.0.1:80", "10.0.0.1"),
    ("Common/10.0.0.1:http", "10.0.0.1"),
    ("999.1.1.1:80", "999.1.1.1"),
    ("10.0.0.1", "10.0.0.1"),  # a bare address, as a parsed member holds it
    ("10.0.0.1%3", "10.0.0.1"),
    ("2001:db8::1.80", ""),
    ("host.example.net:80", ""),
    ("", ""),
])
def test_get_dest_ip(destination, address):
    m = qarn.PoolMember("m")
    m.destination = destination
    assert m.get_dest_ip() == address


def test_get_dest_ip_of_parsed_members(full):
    assert [m.get_dest_ip() for m in full.members] == ["192.0.2.11", "192.0.2.11", "", "", "", "192.0.2.99"]
    with pytest.raises(TypeError):
        full.members[0].get_dest_ip(1)


@pytest.mark.parametrize("changes, written", [
    ({}, {}),
    ({"monitor": " Default ", "ratio": 1, "priority_group": 0, "destination": " ", "session": "\t",
      "state": "\u00a0", "fqdn": ("DISABLED", "anything")}, {}),
    ({"fqdn": (" ", "x")}, {}),
    ({"ratio": 0, "priority_group": 3}, {"priority-group": 3, "ratio": 0}),
    ({"destination": " 10.0.0.1", "session": "user-disabled", "state": "user-down"},
     {"destination": " 10.0.0.1", "session": "user-disabled", "state": "user-down"}),
    ({"monitor": "defaults"}, {"monitor": "defaults"}),
    ({"monitor": "none"}, {"monitor": "none"}),
    ({"fqdn": ("enabled", "x")}, {"fqdn": {"autopopulate": "enabled", "name": "x"}}),
])
def test_member_write_rules(changes, written):
    m = qarn.PoolMember("/Common/m:80")
    for attribute, value in changes.items():
        if attribute == "fqdn":
            fqdn = qarn.MemberFqdn(value[1])
            fqdn.autopopulate = value[0]
            value = fqdn
        setattr(m, attribute, value)
    expected = {"name": "/Common/m:80", **written}
    order = ["name", "destination", "priority-group", "session", "state", "fqdn", "monitor", "ratio"]
    assert m.to_dict() == expected
    assert list(m.to_dict()) == [k for k in order if k in expected]
    assert yaml.safe_load(m.to_yaml()) == expected


@pytest.mark.parametrize("changes, written", [
    ({"lb_mode": " Round-Robin ", "partition": " COMMON\t", "monitor": " \t", "description": "\u2028"}, {}),
    ({"lb_mode": "", "partition": ""}, {"load-balancing-mode": "", "partition": ""}),
    ({"lb_mode": "round-robin2", "partition": "Common1"}, {"load-balancing-mode": "round-robin2",
                                                           "partition": "Common1"}),
    ({"monitor": " x ", "description": "d"}, {"monitor": " x ", "description": "d"}),
    ({"min_active_members": 1}, {"min-active-members": 1}),
    ({"members": (qarn.PoolMember("m"),)}, {"members": [{"name": "m"}]}),
])
def test_pool_write_rules(changes, written):
    p = qarn.Pool("ltm pool /Common/web {\n}")
    for attribute, value in changes.items():
        setattr(p, attribute, value)
    expected = {"name": "/Common/web", **written}
    order = ["name", "members", "monitor", "description", "min-active-members", "load-balancing-mode", "partition"]
    assert p.to_dict() == expected
    assert list(p.to_dict()) == [k for k in order if k in expected]
    assert yaml.safe_load(p.to_yaml()) == expected


def test_full_pool_as_dict_and_yaml(full):
    d = full.to_dict()
    assert list(d) == ["name", "members", "monitor", "description", "min-active-members", "load-balancing-mode",
                       "partition"]
    assert d["members"][:2] == [
        {"name": "/Tenant_B/192.0.2.11:8080", "destination": "192.0.2.11", "priority-group": 5,
         "session": "monitor-enabled", "state": "up", "monitor": "/Common/tcp", "ratio": 4},
        {"name": "/Tenant_B/192.0.2.11:8081", "destination": "192.0.2.11", "ratio": 0},
    ]
    assert d["members"][3]["fqdn"] == {"autopopulate": "enabled", "name": "db.example.net"}
    assert yaml.safe_load(full.to_yaml()) == d
    d["members"].clear()
    assert len(full.to_dict()["members"]) == 6


NOT_LIST = "a str is not accepted as a list"
RANGE = "out of range integral type conversion attempted"


@pytest.mark.parametrize("make, attribute, value, exception, message", [
    ("pool", "name", "web", TypeError, "'str' object cannot be converted to 'LtmPath'"),
    ("pool", "members", "abc", TypeError, NOT_LIST),
    ("pool", "members", 5, TypeError, "'int' object cannot be converted to 'Sequence'"),
    ("pool", "members", [qarn.PoolMember("a"), 1], TypeError, "'int' object cannot be converted to 'PoolMember'"),
    ("pool", "members", [qarn.MemberFqdn("a")], TypeError, "'MemberFqdn' object cannot be converted to 'PoolMember'"),
    ("pool", "min_active_members", 65536, OverflowError, RANGE),
    ("pool", "min_active_members", -1, OverflowError, RANGE),
    ("pool", "min_active_members", 2 ** 80, OverflowError, RANGE),
    ("pool", "min_active_members", "1", TypeError, None),
    ("pool", "monitor", None, TypeError, "'NoneType' object cannot be converted to 'PyString'"),
    ("pool", "partition", 1, TypeError, "'int' object cannot be converted to 'PyString'"),
    ("member", "name", "m", TypeError, "'str' object cannot be converted to 'LtmPath'"),
    ("member", "fqdn", "x", TypeError, "'str' object cannot be converted to 'MemberFqdn'"),
    ("member", "ratio", 65536, OverflowError, RANGE),
    ("member", "priority_group", 1.5, TypeError, None),
    ("fqdn", "name", None, TypeError, "'NoneType' object cannot be converted to 'PyString'"),
])
def test_refused_writes_leave_the_old_value(full, make, attribute, value, exception, message):
    target = {"pool": full, "member": full.members[0], "fqdn": full.members[3].fqdn}[make]
    before = target.to_dict()
    with pytest.raises(exception) as raised:
        setattr(target, attribute, value)
    if message is not None:
        assert str(raised.value) == message
    assert target.to_dict() == before
    with pytest.raises(AttributeError, match="^can't delete attribute$"):
        delattr(target, attribute)


def test_number_attributes_take_any_index():
    m = qarn.PoolMember("m")
    m.ratio = True
    m.priority_group = 65535
    assert (m.ratio, m.priority_group) == (1, 65535)


def test_reads_and_writes_are_copies(full):
    full.members[0].ratio = 99
    full.members.append(qarn.PoolMember("x"))
    member = full.members[3]
    member.fqdn.name = "changed"
    assert (full.members[0].ratio, len(full.members), member.fqdn.name) == (4, 6, "db.example.net")

    fqdn = qarn.MemberFqdn("new.example.net")
    member.fqdn = fqdn
    fqdn.name = "later"
    assert member.fqdn.name == "new.example.net"
    assert "fqdn" not in member.to_dict()  # autopopulate "disabled": the block leaves no trace

    members = (qarn.PoolMember("a"), member)
    full.members = members
    members[0].ratio = 7
    assert [(m.name.val(), m.ratio) for m in full.members] == [("a", 1), ("/Tenant_B/db.example.net:5432", 1)]
    assert full.members[0] is not full.members[0]

    name = full.name
    full.name = qarn.LtmPath("/Common/renamed")
    assert (name.val(), full.name.val()) == ("/Tenant_B/shop.app/shop_pool", "/Common/renamed")


METHOD_ORDER = {
    "Pool": ["from_json", "from_yaml", "from_toml", "get_full_path", "get_partition", "to_json", "to_yaml",
             "to_toml", "try_to_csv", "to_dict"],
    "PoolMember": ["from_json", "from_yaml", "from_toml", "new_default", "get_dest_ip", "to_json", "to_yaml",
                   "to_toml", "try_to_csv", "to_dict"],
    "MemberFqdn": ["from_json", "from_yaml", "from_toml", "to_json", "to_yaml", "to_toml", "try_to_csv", "to_dict"],
}
ATTRIBUTES = {
    "Pool": ["name", "members", "monitor", "description", "min_active_members", "lb_mode", "partition"],
    "PoolMember": ["name", "destination", "priority_group", "session", "state", "fqdn", "monitor", "ratio"],
    "MemberFqdn": ["autopopulate", "name"],
}


def test_class_tables():
    for name, order in METHOD_ORDER.items():
        cls = getattr(qarn, name)
        own = [k for k in vars(cls) if not k.startswith("__")]
        methods = own[:len(own) - len(ATTRIBUTES[name])]
        assert methods == [m for m in order if m in methods]
        assert {"to_json", "to_yaml", "to_toml", "try_to_csv", "to_dict"} <= set(methods)
        assert own[len(methods):] == ATTRIBUTES[name]
    assert qarn.Pool.__text_signature__ == "(input)"
    assert qarn.PoolMember.__text_signature__ == qarn.MemberFqdn.__text_signature__ == "(name)"
    assert qarn.Pool.get_full_path.__text_signature__ == "($self, default_partition=None)"
    assert qarn.PoolMember.get_dest_ip.__text_signature__ == "($self)"
