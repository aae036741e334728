import re

import pytest
import yaml

import qarn

# Every attribute of a virtual server, with the fold rules around them: a repeated line (last
# wins), a fallback "none" that keeps the earlier value, a later list block that replaces the
# earlier one, an unknown line in a profile entry, a persist entry without a default, and an
# unknown block with nested blocks in the middle that must not end the stanza early.
FULL = """\
ltm virtual /Tenant_B/shop_vs {
    description first words
    creation-time 2025-01-05:09:00:00
    destination /Tenant_B/192.0.2.40%3:8443
    fallback-persistence /Common/source_addr
    fallback-persistence none
    fw-enforced-policy /Tenant_B/fw_shop
    ip-protocol tcp
    last-modified-time 2025-02-06:10:30:15
    mask 255.255.255.255
    metadata {
        owner {
            value shop-team
        }
    }
    parition Tenant_B
    persist {
        /Common/source_addr { }
    }
    policies {
        /Tenant_B/asm_shop {
            /Tenant_B/rule_a
            /Tenant_B/rule_b
        }
        /Tenant_B/empty_policy { }
    }
    pool /Tenant_B/shop_pool
    profiles {
        /Common/tcp { }
        /Tenant_B/shop_ssl {
            app-service none
            context clientside
        }
    }
    rules {
        /Tenant_B/rule_one
        /Tenant_B/rule_two
    }
    security-log-profiles {
        /Common/Log_illegal_requests
    }
    source 0.0.0.0%3/0
    source-address-translation {
        pool /Tenant_B/snat_shop
        type snat
    }
    translate-address enabled
    translate-port disabled
    vlans {
        /Common/old_vlan
    }
    vlans {
        /Tenant_B/outside
        /Tenant_B/dmz
    }
    vlans-enabled
    disabled
    description the shop's front door
}
"""


@pytest.fixture
def full():
    return qarn.Virtual(FULL)


def profile_fields(p):
    return (type(p).__name__, p.name, p.context)


def test_stanza_fills_every_attribute(full):
    v = full
    assert (str(v.name), str(v.destination), str(v.pool)) == (
        "/Tenant_B/shop_vs", "/Tenant_B/192.0.2.40%3:8443", "/Tenant_B/shop_pool")
    assert type(v.name) is qarn.LtmPath and v.name.partition() == "Tenant_B"
    assert v.description == "the shop's front door"
    assert v.partition == "Tenant_B"  # from the "parition" line, not derived from the name
    assert v.ip_protocol == "tcp"
    assert v.creation_time == "2025-01-05:09:00:00"
    assert v.last_modified_time == "2025-02-06:10:30:15"
    assert [profile_fields(p) for p in v.profiles] == [
        ("Profile", "/Common/tcp", None), ("Profile", "/Tenant_B/shop_ssl", "clientside")]
    assert (type(v.persist).__name__, v.persist.name, v.persist.default) == (
        "Persistence", "/Common/source_addr", None)
    assert v.fallback_persistance == "/Common/source_addr"
    assert v.mask == "255.255.255.255"
    assert (v.snat.type_, v.snat.pool) == ("snat", "/Tenant_B/snat_shop")
    assert (v.translate_address, v.translate_port) == ("enabled", "disabled")
    assert v.vlans == ["/Tenant_B/outside", "/Tenant_B/dmz"]
    assert v.vlans_enabled is True
    assert v.source == "0.0.0.0%3/0"
    assert v.disabled is True
    assert v.rules == ["/Tenant_B/rule_one", "/Tenant_B/rule_two"]
    assert v.policies == [("/Tenant_B/asm_shop", ["/Tenant_B/rule_a", "/Tenant_B/rule_b"]),
                          ("/Tenant_B/empty_policy", [])]
    assert v.fw_enforced_policy == "/Tenant_B/fw_shop"
    assert v.security_log_profiles == ["/Common/Log_illegal_requests"]


def test_sparse_stanza_leaves_defaults_and_ignores_what_follows():
    v = qarn.Virtual("""ltm virtual vs1 {
    destination 10.0.0.1:80
    persist /Common/cookie
}
ltm virtual /Common/second {
    destination 10.0.0.2:80
}""")
    assert (str(v.name), str(v.destination), str(v.pool), v.partition) == ("vs1", "10.0.0.1:80", "", "")
    assert (v.persist.name, v.persist.default) == ("/Common/cookie", None)
    assert (v.creation_time, v.fallback_persistance, v.fw_enforced_policy) == (None, None, None)
    assert (v.profiles, v.vlans, v.rules, v.policies) == ([], [], [], [])
    assert (v.vlans_enabled, v.disabled, v.snat.type_, v.snat.pool) == (False, False, "", "")


# An entry line other than "default yes" (or "default" without a value) is passed over: the
# persistence keeps the entry's name, and the attributes after the block are still read.
@pytest.mark.parametrize("entry, default", [
    ("   default yes\n", "yes"),
    ("   foo bar\n", None),
    ("   default\n", None),
    ("   foo bar\n   default yes\n", "yes"),
])
def test_persist_block(entry, default):
    text = "ltm virtual a {\n persist {\n  /Common/cookie {\n" + entry + "  }\n }\n pool /Common/p\n}"
    for v in (qarn.Virtual(text), qarn.LTM(text).virtual_servers[0]):
        assert (v.persist.name, v.persist.default, str(v.pool)) == ("/Common/cookie", default, "/Common/p")


@pytest.mark.parametrize("value, exception, message", [
    (5, TypeError, "argument 'input': 'int' object cannot be converted to 'PyString'"),
    ("ltm pool p { }", RuntimeError, "Parsing Error: "),
    ("ltm virtual vs { }", RuntimeError, "Parsing Error: "),
])
def test_constructor_refusals(value, exception, message):
    with pytest.raises(exception) as raised:
        qarn.Virtual(value)
    assert str(raised.value).startswith(message)
    assert raised.value.__cause__ is None


def test_constructor_arguments():
    assert str(qarn.Virtual(input="ltm virtual k {\n mask 1\n}").name) == "k"
    with pytest.raises(TypeError, match=r"^Virtual.__new__\(\) missing 1 required positional argument: 'input'$"):
        qarn.Virtual()


def test_str_and_repr(full):
    assert str(full) == "VS: /Tenant_B/shop_vs , destination: /Tenant_B/192.0.2.40%3:8443"
    assert re.fullmatch(r"VS: 0x[0-9a-f]+, name: /Tenant_B/shop_vs , destination: /Tenant_B/192.0.2.40%3:8443",
                        repr(full))
    assert str(qarn.Virtual.new_default()) == "VS:  , destination: "


@pytest.mark.parametrize("text, stored, partition", [
    (" /Common/vs1 ", "/Common/vs1", "Common"),
    ("\u00a0/Tenant/app/vs1\t", "/Tenant/app/vs1", "Tenant"),
    ("vs1", "vs1", ""),
    ("/Common/a b", "/Common/a b", ""),
])
def test_name_setter_trims_and_sets_partition(full, text, stored, partition):
    full.name = text
    assert (full.name.val(), full.partition) == (stored, partition)


def test_path_setters_take_str_only(full):
    full.destination = "  10.0.0.9:80 "
    full.pool = "\t/Common/other "
    full.description = "  kept  "
    assert (str(full.destination), str(full.pool), full.description) == ("10.0.0.9:80", "/Common/other", "  kept  ")
    full.partition = "Manual"
    assert full.partition == "Manual"
    with pytest.raises(TypeError, match=r"^'LtmPath' object cannot be converted to 'PyString'$"):
        full.name = full.name
    assert full.partition == "Manual"
    full.name = str(full.name)
    assert full.partition == "Tenant_B"


def test_optional_and_nested_values(full):
    full.creation_time = None
    full.persist = None
    assert (full.creation_time, full.persist) == (None, None)
    other = qarn.Virtual(FULL)
    other.persist = qarn.Virtual("ltm virtual x {\n persist /Common/ssl\n}").persist
    assert other.persist.name == "/Common/ssl"
    snat = qarn.Snat()
    snat.type_ = "automap"
    full.snat = snat
    snat.type_ = "changed"
    assert full.snat.type_ == "automap"


NOT_LIST = "a str is not accepted as a list"


@pytest.mark.parametrize("attribute, value, exception, message", [
    ("description", 1, TypeError, "'int' object cannot be converted to 'PyString'"),
    ("creation_time", 1, TypeError, "'int' object cannot be converted to 'PyString'"),
    ("destination", None, TypeError, "'NoneType' object cannot be converted to 'PyString'"),
    ("vlans", "abc", TypeError, NOT_LIST),
    ("vlans", {"a": 1}, TypeError, "'dict' object cannot be converted to 'Sequence'"),
    ("vlans", ["a", 1], TypeError, "'int' object cannot be converted to 'PyString'"),
    # A sequence's length is no promise of memory: the elements decide.
    ("vlans", range(10 ** 18), TypeError, "'int' object cannot be converted to 'PyString'"),
    ("profiles", [qarn.Virtual(FULL).profiles[0], 1], TypeError, "'int' object cannot be converted to 'Profile'"),
    ("persist", qarn.Snat(), TypeError, "'Snat' object cannot be converted to 'Persistence'"),
    ("snat", None, TypeError, "'NoneType' object cannot be converted to 'Snat'"),
    ("vlans_enabled", 1, TypeError, "'int' object cannot be converted to 'PyBool'"),
    ("disabled", None, TypeError, "'NoneType' object cannot be converted to 'PyBool'"),
    ("policies", [["p", []]], TypeError, "'list' object cannot be converted to 'PyTuple'"),
    ("policies", [("p",)], ValueError, "expected tuple of length 2, but got tuple of length 1"),
    ("policies", [("p", [], [])], ValueError, "expected tuple of length 2, but got tuple of length 3"),
    ("policies", [("p", "abc")], TypeError, NOT_LIST),
    ("policies", [(1, [])], TypeError, "'int' object cannot be converted to 'PyString'"),
])
def test_refused_writes_leave_the_old_value(full, attribute, value, exception, message):
    before = full.to_dict()
    with pytest.raises(exception) as raised:
        setattr(full, attribute, value)
    assert str(raised.value) == message
    assert full.to_dict() == before


def test_deleting_and_unknown_attributes(full):
    for attribute in ("name", "persist", "policies", "disabled"):
        with pytest.raises(AttributeError, match="^can't delete attribute$"):
            delattr(full, attribute)
    with pytest.raises(AttributeError):
        full.no_such_attribute = 1


def test_reads_and_writes_are_copies(full):
    full.vlans.append("/Common/extra")
    full.policies[0][1].append("x")
    full.profiles[0].name = "changed"
    full.persist.default = "changed"
    full.snat.pool = "changed"
    assert full.vlans == ["/Tenant_B/outside", "/Tenant_B/dmz"]
    assert full.policies[0][1] == ["/Tenant_B/rule_a", "/Tenant_B/rule_b"]
    assert (full.profiles[0].name, full.persist.default, full.snat.pool) == (
        "/Common/tcp", None, "/Tenant_B/snat_shop")
    assert full.name is not full.name and full.name == full.name

    profiles = full.profiles
    vlans = ["/Common/v1"]
    full.profiles = profiles[1:]
    full.vlans = tuple(vlans)
    profiles[1].context = "serverside"
    vlans.append("/Common/v2")
    assert [(p.name, p.context) for p in full.profiles] == [("/Tenant_B/shop_ssl", "clientside")]
    assert full.vlans == ["/Common/v1"]


def test_new_default():
    a, b = qarn.Virtual.new_default(), qarn.Virtual.new_default()
    assert a is not b
    a.mask = "x"
    assert b.mask == ""
    assert (str(b.name), b.partition, b.persist, b.snat.type_, b.profiles, b.vlans_enabled) == ("", "", None, "", [], False)
    with pytest.raises(TypeError):
        qarn.Virtual.new_default(1)


DEFAULT_KEYS = ["name", "destination", "ip-protocol", "mask", "translate_address", "translate_port", "source"]


def test_default_record_writes_seven_keys():
    v = qarn.Virtual.new_default()
    assert v.to_dict() == dict.fromkeys(DEFAULT_KEYS, "")
    assert list(v.to_dict()) == DEFAULT_KEYS
    assert v.to_yaml() == "".join(f'{key}: ""\n' for key in DEFAULT_KEYS)


def test_full_record_as_dict_and_yaml(full):
    expected = {
        "name": "/Tenant_B/shop_vs",
        "destination": "/Tenant_B/192.0.2.40%3:8443",
        "description": "the shop's front door",
        "partition": "Tenant_B",
        "ip-protocol": "tcp",
        "creation-time": "2025-01-05:09:00:00",
        "last-modified-time": "2025-02-06:10:30:15",
        "profiles": [{"name": "/Common/tcp"}, {"name": "/Tenant_B/shop_ssl", "context": "clientside"}],
        "persist": {"name": "/Common/source_addr"},
        "fallback-persistence": "/Common/source_addr",
        "mask": "255.255.255.255",
        "pool": "/Tenant_B/shop_pool",
        "source-address-translation": {"type": "snat", "pool": "/Tenant_B/snat_shop"},
        "translate_address": "enabled",
        "translate_port": "disabled",
        "vlans": ["/Tenant_B/outside", "/Tenant_B/dmz"],
        "vlans_enabled": True,
        "source": "0.0.0.0%3/0",
        "disabled": True,
        "rules": ["/Tenant_B/rule_one", "/Tenant_B/rule_two"],
        "policies": [("/Tenant_B/asm_shop", ["/Tenant_B/rule_a", "/Tenant_B/rule_b"]),
                     ("/Tenant_B/empty_policy", [])],
        "fw_enforced_policy": "/Tenant_B/fw_shop",
        "security_log_profiles": ["/Common/Log_illegal_requests"],
    }
    d = full.to_dict()
    assert d == expected and list(d) == list(expected)
    assert all(type(p) is tuple for p in d["policies"])
    read_back = yaml.safe_load(full.to_yaml())
    assert list(read_back) == list(expected)
    assert read_back == {**expected, "policies": [list(p) for p in expected["policies"]]}
    d["vlans"].append("x")
    assert full.to_dict() == expected


@pytest.mark.parametrize("changes, written", [
    ({"description": " \u00a0\t", "partition": "\u3000", "pool": ""}, {}),
    ({"description": " a ", "partition": " P "}, {"description": " a ", "partition": " P "}),
    ({"creation_time": "", "fw_enforced_policy": " "}, {"creation-time": "", "fw_enforced_policy": " "}),
    ({"vlans_enabled": True}, {"vlans_enabled": True}),
    ({"vlans": [], "rules": [], "policies": [], "profiles": []}, {}),
    ({"policies": [("p", [])]}, {"policies": [("p", [])]}),
])
def test_write_rules(changes, written):
    v = qarn.Virtual.new_default()
    for attribute, value in changes.items():
        setattr(v, attribute, value)
    expected = {**dict.fromkeys(DEFAULT_KEYS, ""), **written}
    assert v.to_dict() == expected
    assert list(v.to_dict()) == [k for k in qarn.Virtual(FULL).to_dict() if k in expected]


@pytest.mark.parametrize("type_, pool, written", [
    ("", "", None),
    (" ", "\t ", None),
    ("automap", " \t", {"type": "automap"}),
    ("", "p ", {"type": "", "pool": "p "}),
])
def test_snat_is_written_unless_blank(type_, pool, written):
    v = qarn.Virtual.new_default()
    snat = qarn.Snat()
    snat.type_, snat.pool = type_, pool
    v.snat = snat
    assert v.to_dict().get("source-address-translation") == written
    if written is not None:
        assert snat.to_dict() == written


def test_persist_is_written_with_its_default_when_present():
    v = qarn.Virtual("ltm virtual a {\n persist {\n  /Common/cookie { }\n }\n}")
    assert v.to_dict()["persist"] == {"name": "/Common/cookie"}
    persist = v.persist
    persist.default = ""
    v.persist = persist
    assert v.to_dict()["persist"] == {"name": "/Common/cookie", "default": ""}
    assert yaml.safe_load(v.to_yaml())["persist"] == {"name": "/Common/cookie", "default": ""}


class TestProfile:
    def test_constructor_and_default(self):
        profile_class = type(qarn.Virtual(FULL).profiles[0])
        assert profile_class.__name__ == "Profile" and profile_class.__module__ == "builtins"
        assert not hasattr(qarn, "Profile")
        for p in (profile_class(), profile_class.new_default()):
            assert (p.name, p.context, str(p)) == ("", None, "name: , context: None")
            assert p.to_dict() == {"name": ""}
        with pytest.raises(TypeError, match=r"^Profile.__new__\(\) takes 0 positional arguments but 1 was given$"):
            profile_class("x")
        with pytest.raises(TypeError, match=r"^Profile.__new__\(\) got an unexpected keyword argument 'name'$"):
            profile_class(name="x")

    def test_str_repr_and_context(self):
        p = qarn.Virtual(FULL).profiles[1]
        assert str(p) == 'name: /Tenant_B/shop_ssl, context: Some("clientside")'
        assert re.fullmatch(r'Profile: 0x[0-9a-f]+, name: /Tenant_B/shop_ssl, context: Some\("clientside"\)', repr(p))
        p.context = 'a"b\\c\nd\te\x00\u200b'
        assert str(p) == 'name: /Tenant_B/shop_ssl, context: Some("a\\"b\\\\c\\nd\\te\\0\\u{200b}")'
        p.context = ""
        assert p.to_dict() == {"name": "/Tenant_B/shop_ssl", "context": ""}
        assert p.to_yaml() == 'name: /Tenant_B/shop_ssl\ncontext: ""\n'
        p.context = None
        assert p.to_dict() == {"name": "/Tenant_B/shop_ssl"}
        with pytest.raises(TypeError, match="'int' object cannot be converted to 'PyString'"):
            p.context = 1
        with pytest.raises(TypeError, match="'NoneType' object cannot be converted to 'PyString'"):
            p.name = None
        assert (p.name, p.context) == ("/Tenant_B/shop_ssl", None)


class TestPersistence:
    def test_has_no_constructor_methods_or_doc(self, full):
        persistence_class = type(full.persist)
        assert persistence_class.__name__ == "Persistence" and persistence_class.__module__ == "builtins"
        assert persistence_class.__doc__ is None
        assert not hasattr(qarn, "Persistence")
        for args, kwargs in (((), {}), (("x",), {}), ((), {"name": "x"})):
            with pytest.raises(TypeError, match="^No constructor defined$"):
                persistence_class(*args, **kwargs)
        for method in ("new_default", "from_json", "to_json", "to_yaml", "to_dict"):
            assert not hasattr(full.persist, method)
        assert re.fullmatch(r"<builtins.Persistence object at 0x[0-9a-f]+>", repr(full.persist))

    def test_attributes(self, full):
        p = full.persist
        p.default = "yes"
        p.name = "/Common/other"
        with pytest.raises(TypeError, match="'int' object cannot be converted to 'PyString'"):
            p.default = 1
        with pytest.raises(AttributeError, match="^can't delete attribute$"):
            del p.name
        full.persist = p
        p.default = None
        assert (full.persist.name, full.persist.default) == ("/Common/other", "yes")


class TestSnat:
    def test_constructor_str_and_repr(self):
        s = qarn.Snat()
        assert (s.type_, s.pool, str(s)) == ("", "", "type: , pool: ")
        assert re.fullmatch(r"<builtins.Snat object at 0x[0-9a-f]+>", repr(s))
        s.type_, s.pool = "snat", "/Common/sp"
        assert str(s) == "type: snat, pool: /Common/sp"
        assert re.fullmatch(r"Snat 0x[0-9a-f]+, type: snat, pool: /Common/sp", getattr(s, "__repr_")())
        with pytest.raises(TypeError):
            getattr(s, "__repr_")(1)
        with pytest.raises(TypeError, match=r"^Snat.__new__\(\) takes 0 positional arguments but 1 was given$"):
            qarn.Snat(1)
        assert str(qarn.Snat.new_default()) == "type: , pool: "

    def test_write_rules(self):
        s = qarn.Snat()
        assert s.to_dict() == {"type": ""} and s.to_yaml() == 'type: ""\n'
        s.pool = " \t"
        assert s.to_dict() == {"type": ""}
        s.pool = "p "
        assert s.to_dict() == {"type": "", "pool": "p "}


# The method order of every class as the classes will have it once every method exists; the
# methods present now must appear in this order, before the attributes.
METHOD_ORDER = {
    "Virtual": ["new_default", "from_json", "from_yaml", "from_toml", "to_json", "to_yaml", "to_toml", "try_to_csv",
                "to_dict"],
    "Profile": ["new_default", "from_json", "from_yaml", "from_toml", "to_json", "to_yaml", "to_toml", "try_to_csv",
                "to_dict"],
    "Snat": ["new_default", "from_json", "from_yaml", "from_toml", "__repr_", "to_json", "to_yaml", "to_toml",
             "try_to_csv", "to_dict"],
}
ATTRIBUTES = {
    "Virtual": ["name", "destination", "description", "partition", "ip_protocol", "creation_time",
                "last_modified_time", "profiles", "persist", "fallback_persistance", "mask", "pool", "snat",
                "translate_address", "translate_port", "vlans", "vlans_enabled", "source", "disabled", "rules",
                "policies", "fw_enforced_policy", "security_log_profiles"],
    "Profile": ["name", "context"],
    "Persistence": ["name", "default"],
    "Snat": ["type_", "pool"],
}


def test_class_tables(full):
    classes = {"Virtual": qarn.Virtual, "Profile": type(full.profiles[0]), "Persistence": type(full.persist),
               "Snat": qarn.Snat}
    for name, cls in classes.items():
        own = [k for k in vars(cls) if not k.startswith("__") or k == "__repr_"]
        methods = [k for k in own if k not in ATTRIBUTES[name]]
        assert methods == [m for m in METHOD_ORDER.get(name, []) if m in methods]
        assert {"new_default", "to_json", "to_yaml", "to_toml", "try_to_csv", "to_dict"} <= set(methods) or \
            name == "Persistence"
        assert own[len(methods):] == ATTRIBUTES[name]
        for method in methods:
            assert getattr(cls, method).__doc__ is None  # the doc is the text signature alone
    assert qarn.Virtual.__text_signature__ == "(input)" and qarn.Snat.__text_signature__ == "()"
    assert qarn.Virtual.new_default.__text_signature__ == "()"
    assert qarn.Virtual.to_dict.__text_signature__ == "($self)"
    assert qarn.Snat.__repr_.__text_signature__ == "($self)"
    with pytest.raises(TypeError):
        class Sub(qarn.Virtual):
            pass
