# from_json of every record class: what a text gives (the record, its defaults, the positional
# form) and how it fails (the exact message with its line and column), through Python.
import json
import pathlib

import pytest

from qarn import LTM, MemberFqdn, Pool, PoolMember, Snat, SnatPool, Virtual, partition

ROOT = pathlib.Path(__file__).resolve().parents[2]

VIRTUAL_MIN = '{"name": "a", "destination": "b", "ip-protocol": "tcp", "mask": "m"}'
EMPTY_LTM = '{"partitions": [], "virtual_servers": [], "pools": [], "snat_pools": [], "data_groups": []}'

# Two classes are met only as attribute values.
Profile = type(Virtual.from_json('{"name": "a", "destination": "b", "ip-protocol": "tcp", "mask": "m",'
                                 ' "profiles": [{"name": "p"}]}').profiles[0])
DataGroup = type(LTM("ltm data-group internal /Common/d {\n    type ip\n}\n").data_groups[0])

CLASSES = {c.__name__: c for c in (LTM, partition, Virtual, Profile, Snat, Pool, PoolMember, MemberFqdn,
                                   SnatPool, DataGroup)}


def fails(cls, text, message):
    with pytest.raises(RuntimeError) as raised:
        cls.from_json(text)
    assert raised.type is RuntimeError
    assert raised.value.args == (message,)
    assert raised.value.__cause__ is None


# ---- records: required keys, defaults, positional form --------------------------------------

# (class, text, to_dict of the record, attributes that to_dict leaves out)
READS = [
    ("LTM", EMPTY_LTM, {"partitions": [], "virtual_servers": [], "pools": [], "snat_pools": [], "data_groups": []},
     {}),
    ("LTM", '[[{"name": "Common"}], [], [], [], []]',
     {"partitions": [{"name": "Common", "default-route-domain": 0}], "virtual_servers": [], "pools": [],
      "snat_pools": [], "data_groups": []}, {}),
    ("partition", '{"name": " p "}', {"name": " p ", "default-route-domain": 0}, {"description": ""}),
    ("partition", '["p", 5]', {"name": "p", "default-route-domain": 5}, {"description": ""}),
    ("Virtual", VIRTUAL_MIN,
     {"name": "a", "destination": "b", "ip-protocol": "tcp", "mask": "m", "translate_address": "",
      "translate_port": "", "source": ""},
     {"description": "", "partition": "", "creation_time": None, "last_modified_time": None, "profiles": [],
      "persist": None, "fallback_persistance": None, "vlans": [], "vlans_enabled": False, "disabled": False,
      "rules": [], "policies": [], "fw_enforced_policy": None, "security_log_profiles": []}),
    # Position 3 and every optional position after the mask take their defaults.
    ("Virtual", '["a", "b", "d", "p", "udp", null, "t", [{"name": "p"}], null, null, "m"]',
     {"name": "a", "destination": "b", "description": "d", "partition": "p", "ip-protocol": "udp",
      "last-modified-time": "t", "profiles": [{"name": "p"}], "mask": "m", "translate_address": "",
      "translate_port": "", "source": ""}, {"creation_time": None, "persist": None}),
    ("Virtual", json.dumps(["a", "b", "", "", "tcp", None, None, [], {"name": "c", "default": None}, "f", "m", "p",
                            {"type": "snat", "pool": "sp"}, "e", "d", ["v"], True, "s", True, ["r"],
                            [["pol", ["x", "y"]]], "fw", ["l"]]),
     {"name": "a", "destination": "b", "ip-protocol": "tcp", "persist": {"name": "c"},
      "fallback-persistence": "f", "mask": "m", "pool": "p",
      "source-address-translation": {"type": "snat", "pool": "sp"}, "translate_address": "e",
      "translate_port": "d", "vlans": ["v"], "vlans_enabled": True, "source": "s", "disabled": True,
      "rules": ["r"], "policies": [("pol", ["x", "y"])], "fw_enforced_policy": "fw",
      "security_log_profiles": ["l"]}, {}),
    ("Profile", '{"name": "p", "context": null}', {"name": "p"}, {"context": None}),
    ("Profile", '["p", null]', {"name": "p"}, {"context": None}),
    ("Snat", '{"type": "", "pool": " p "}', {"type": "", "pool": " p "}, {"type_": ""}),
    ("Snat", '["a"]', {"type": "a"}, {"pool": ""}),
    ("Pool", '{"name": "p"}', {"name": "p"},
     {"members": [], "monitor": "", "description": "", "min_active_members": 0, "lb_mode": "round-robin"}),
    ("Pool", '["p"]', {"name": "p"}, {"lb_mode": "round-robin"}),
    # Empty texts are values, not absences.
    ("Pool", '{"name": "p", "load-balancing-mode": "", "partition": ""}',
     {"name": "p", "load-balancing-mode": "", "partition": ""}, {"lb_mode": ""}),
    ("Pool", '["p", [["m"]], "mon", "d", 3, "lc", "T"]',
     {"name": "p", "members": [{"name": "m"}], "monitor": "mon", "description": "d", "min-active-members": 3,
      "load-balancing-mode": "lc", "partition": "T"}, {}),
    ("PoolMember", '{"name": "m"}', {"name": "m"},
     {"destination": "", "priority_group": 0, "session": "", "state": "", "monitor": "default", "ratio": 1}),
    ("PoolMember", '["m", "d", 2, "s", "st", ["auto", "n"], "mon", 0]',
     {"name": "m", "destination": "d", "priority-group": 2, "session": "s", "state": "st",
      "fqdn": {"autopopulate": "auto", "name": "n"}, "monitor": "mon", "ratio": 0}, {}),
    ("MemberFqdn", "{}", {"autopopulate": "", "name": ""}, {}),
    ("MemberFqdn", "[]", {"autopopulate": "", "name": ""}, {}),
    ("MemberFqdn", '["enabled"]', {"autopopulate": "enabled", "name": ""}, {}),
    ("SnatPool", '{"name": " /Common/sp "}', {"name": " /Common/sp ", "members": []}, {"partition": ""}),
    ("SnatPool", '["/Common/sp", ["a", "a", ""]]', {"name": "/Common/sp", "members": ["a", "a", ""]},
     {"partition": ""}),
    ("DataGroup", '{"type": "string"}', {"name": "", "records": {}, "type": "string"}, {"description": ""}),
    ("DataGroup", '["dg", {"a": "1"}, "d", "string"]',
     {"name": "dg", "records": {"a": "1"}, "description": "d", "type": "string"}, {}),
]


@pytest.mark.parametrize("name,text,as_dict,attributes", READS, ids=lambda v: v if isinstance(v, str) else "")
def test_reads(name, text, as_dict, attributes):
    record = CLASSES[name].from_json(text)
    assert type(record) is CLASSES[name]
    assert record.to_dict() == as_dict
    for attribute, value in attributes.items():
        assert getattr(record, attribute) == value, attribute


def test_absent_nested_records_take_their_defaults():
    member = PoolMember.from_json('{"name": "m"}')
    assert (member.fqdn.autopopulate, member.fqdn.name) == ("disabled", "none")
    # An fqdn block that is given, even empty, is read by its own rules.
    member = PoolMember.from_json('{"name": "m", "fqdn": {}}')
    assert (member.fqdn.autopopulate, member.fqdn.name) == ("", "")
    virtual = Virtual.from_json(VIRTUAL_MIN)
    assert (virtual.snat.type_, virtual.snat.pool) == ("", "")


def test_ltm_read_adds_no_common_partition():
    ltm = LTM.from_json(EMPTY_LTM)
    assert (ltm.partitions, ltm.virtual_servers, ltm.pools, ltm.snat_pools, ltm.data_groups) == ([], [], [], [], [])


def test_texts_are_kept_as_read():
    pool = Pool.from_json('{"name": " noPartition ", "members": [{"name": " m "}]}')
    assert pool.name.val() == " noPartition " and pool.members[0].name.val() == " m "
    assert pool.to_dict()["name"] == " noPartition "
    # Nothing is derived from the name.
    assert Virtual.from_json(VIRTUAL_MIN.replace('"a"', '"/Tenant/a"')).partition == ""


# A required key absent (after the closing brace), a positional form that ends too early
# (after the closing bracket).
MISSING = [
    ("LTM", "{}", "missing field `partitions` at line 1 column 2"),
    ("LTM", '{"partitions": [], "pools": []}', "missing field `virtual_servers` at line 1 column 31"),
    ("LTM", "[]", "invalid length 0, expected struct LTM with 5 elements at line 1 column 2"),
    ("LTM", "[[], [], []]", "invalid length 3, expected struct LTM with 5 elements at line 1 column 12"),
    ("partition", "{ }", "missing field `name` at line 1 column 3"),
    ("partition", "[]", "invalid length 0, expected struct Partition with 3 elements at line 1 column 2"),
    ("Virtual", "{}", "missing field `name` at line 1 column 2"),
    ("Virtual", '{"name": "a"}', "missing field `destination` at line 1 column 13"),
    ("Virtual", '{"name": "a", "destination": "b", "mask": "m"}', "missing field `ip-protocol` at line 1 column 46"),
    ("Virtual", '{"mask": "m", "ip_protocol": "tcp", "name": "a", "destination": "b"}',
     "missing field `ip-protocol` at line 1 column 68"),
    ("Virtual", "[]", "invalid length 0, expected struct Virtual with 23 elements at line 1 column 2"),
    ("Virtual", '["a"]', "invalid length 1, expected struct Virtual with 23 elements at line 1 column 5"),
    ("Virtual", '["a", "b", "c"]', "invalid length 4, expected struct Virtual with 23 elements at line 1 column 15"),
    ("Virtual", '["a", "b", "c", "d", "tcp"]',
     "invalid length 10, expected struct Virtual with 23 elements at line 1 column 27"),
    ("Profile", "{}", "missing field `name` at line 1 column 2"),
    ("Profile", "[]", "invalid length 0, expected struct Profile with 2 elements at line 1 column 2"),
    ("Snat", '{"pool": "p"}', "missing field `type` at line 1 column 13"),
    ("Snat", "[ ]", "invalid length 0, expected struct Snat with 2 elements at line 1 column 3"),
    ("Pool", "{}", "missing field `name` at line 1 column 2"),
    ("Pool", "[]", "invalid length 0, expected struct Pool with 7 elements at line 1 column 2"),
    ("PoolMember", '{"ratio": 2}', "missing field `name` at line 1 column 12"),
    ("PoolMember", "[]", "invalid length 0, expected struct PoolMember with 8 elements at line 1 column 2"),
    ("SnatPool", '{"members": ["a"], "partition": "p"}', "missing field `name` at line 1 column 36"),
    ("SnatPool", "[]", "invalid length 0, expected struct SnatPool with 3 elements at line 1 column 2"),
    ("DataGroup", '{"name": "dg"}', "missing field `type` at line 1 column 14"),
    ("DataGroup", "[]", "invalid length 3, expected struct DataGroup with 4 elements at line 1 column 2"),
    ("DataGroup", '["dg", {}, "d"]', "invalid length 3, expected struct DataGroup with 4 elements at line 1 column 15"),
    # A failure inside a nested record is placed where it arose.
    ("Pool", '{"name": "p", "members": [{"ratio": 1}]}', "missing field `name` at line 1 column 38"),
    ("Virtual", VIRTUAL_MIN[:-1] + ', "source-address-translation": {}}',
     "missing field `type` at line 1 column 101"),
    ("LTM", '{"partitions": [[]]}', "invalid length 0, expected struct Partition with 3 elements at line 1 column 18"),
    # Too many elements: the first extra one is trailing.
    ("Snat", '["a", "b", "c"]', "trailing characters at line 1 column 12"),
    ("MemberFqdn", '["a", "b", {}]', "trailing characters at line 1 column 12"),
    ("Virtual", '["a", "b", "", "", "tcp", null, null, [], null, null, "m", "", {"type": "t"}, "", "", [], false,'
     ' "", false, [], [], null, [], 1]', "trailing characters at line 1 column 127"),
]


@pytest.mark.parametrize("name,text,message", MISSING)
def test_missing_keys_and_short_arrays(name, text, message):
    fails(CLASSES[name], text, message)


# ---- keys: repeated, unknown, escaped ------------------------------------------------------

def test_unknown_keys_are_skipped_whatever_they_hold():
    deep = "[" * 100_000 + "]" * 100_000
    snat = Snat.from_json('{"x": %s, "type": "a", "Type": {"a": [1e999, -0.0, "\\ud800", {}]}, "type ": 5}' % deep)
    assert snat.to_dict() == {"type": "a"}
    fails(Snat, '{"Type": "a"}', "missing field `type` at line 1 column 13")
    # Keys are matched after their escapes are decoded.
    assert LTM.from_json(EMPTY_LTM.replace('"pools"', '"\\u0070ools"')).pools == []
    fails(LTM, EMPTY_LTM.replace('"pools"', '"Pools"'), "missing field `pools` at line 1 column 91")


REPEATED = [
    # Reported at the repeated key (after its closing quote and blanks), before its value is read.
    ("Snat", '{"type": "a", "type" : 5}', "duplicate field `type` at line 1 column 21"),
    ("Snat", '{"type": "a", "type"\n  ]', "duplicate field `type` at line 2 column 2"),
    ("Profile", '{"context": null, "context": null}', "duplicate field `context` at line 1 column 27"),
    ("Virtual", '{"creation-time": null, "creation-time": null}',
     "duplicate field `creation-time` at line 1 column 39"),
    ("Virtual", VIRTUAL_MIN[:-1] + ', "source-address-translation": {"type": "a"}, '
     '"source-address-translation": {}}', "duplicate field `source-address-translation` at line 1 column 142"),
    ("Pool", '{"name": "p", "name": "p"}', "duplicate field `name` at line 1 column 20"),
    ("PoolMember", '{"ratio": 1, "ratio": 1}', "duplicate field `ratio` at line 1 column 20"),
    ("MemberFqdn", '{"name": "", "name": ""}', "duplicate field `name` at line 1 column 19"),
    ("DataGroup", '{"type": "t", "type": "t"}', "duplicate field `type` at line 1 column 20"),
    ("LTM", '{"data_groups": [], "data_groups": []}', "duplicate field `data_groups` at line 1 column 33"),
    ("partition", '{"default-route-domain": 1, "default-route-domain": 1}',
     "duplicate field `default-route-domain` at line 1 column 50"),
    ("SnatPool", '{"members": [], "members": []}', "duplicate field `members` at line 1 column 25"),
    # A bad value met first wins over a missing key.
    ("Snat", '{"pool": 5}', "invalid type: integer `5`, expected a string at line 1 column 10"),
]


@pytest.mark.parametrize("name,text,message", REPEATED)
def test_repeated_keys(name, text, message):
    fails(CLASSES[name], text, message)


def test_map_keeps_the_later_value_of_a_repeated_key():
    group = DataGroup.from_json('{"records": {"a": "1", "b": "", "a": "2"}, "type": "t"}')
    assert group.records == {"a": "2", "b": ""}


# ---- value kinds -----------------------------------------------------------------------------

def rd(value):
    return '{"name": "p", "default-route-domain": %s}' % value


U16_READS = [("0", 0), ("65535", 65535), ("  7 ", 7)]


@pytest.mark.parametrize("value,expected", U16_READS)
def test_u16_reads(value, expected):
    assert partition.from_json(rd(value)).rd == expected


VALUE_KINDS = [
    # 16-bit unsigned: positioned after the value.
    (partition, rd("65536"), "invalid value: integer `65536`, expected u16 at line 1 column 43"),
    (partition, rd("-1"), "invalid value: integer `-1`, expected u16 at line 1 column 40"),
    (partition, rd("18446744073709551615"), "invalid value: integer `18446744073709551615`, expected u16 at line 1 column 58"),
    (partition, rd("-9223372036854775808"),
     "invalid value: integer `-9223372036854775808`, expected u16 at line 1 column 58"),
    (partition, rd("18446744073709551616"),
     "invalid type: floating point `1.8446744073709552e19`, expected u16 at line 1 column 58"),
    (partition, rd("1.0"), "invalid type: floating point `1.0`, expected u16 at line 1 column 41"),
    (partition, rd("1e2"), "invalid type: floating point `100.0`, expected u16 at line 1 column 41"),
    (partition, rd("-0"), "invalid type: floating point `-0.0`, expected u16 at line 1 column 40"),
    (partition, rd("1.5e-7"), "invalid type: floating point `1.5e-7`, expected u16 at line 1 column 44"),
    (partition, rd("1e999"), "number out of range at line 1 column 43"),
    (partition, rd('"5"'), 'invalid type: string "5", expected u16 at line 1 column 41'),
    (partition, rd("null"), "invalid type: null, expected u16 at line 1 column 42"),
    (partition, rd("true"), "invalid type: boolean `true`, expected u16 at line 1 column 42"),
    (partition, rd("[1]"), "invalid type: sequence, expected u16 at line 1 column 38"),
    (partition, rd("01"), "invalid number at line 1 column 40"),
    (partition, rd("-"), "invalid number at line 1 column 40"),
    # Text, and null for a required kind.
    (partition, '{"name": null}', "invalid type: null, expected a string at line 1 column 13"),
    (partition, '{"name": 5}', "invalid type: integer `5`, expected a string at line 1 column 10"),
    (partition, '{"name": {"a": 1}}', "invalid type: map, expected a string at line 1 column 9"),
    (partition, '{"name": false}', "invalid type: boolean `false`, expected a string at line 1 column 14"),
    (partition, '{"name": nul}', "expected ident at line 1 column 13"),
    (partition, '{"name": nulx}', "expected ident at line 1 column 13"),
    # Optional text and optional record take null, nothing else but their inner kind.
    (Profile, '{"name": "p", "context": 5}', "invalid type: integer `5`, expected a string at line 1 column 26"),
    (Virtual, VIRTUAL_MIN[:-1] + ', "persist": 5}', "invalid type: integer `5`, expected struct Persistence at line 1 column 81"),
    (Virtual, VIRTUAL_MIN[:-1] + ', "persist": {}}', "missing field `name` at line 1 column 82"),
    # A nested record does not take null.
    (Virtual, VIRTUAL_MIN[:-1] + ', "source-address-translation": null}',
     "invalid type: null, expected struct Snat at line 1 column 103"),
    (Virtual, VIRTUAL_MIN[:-1] + ', "disabled": "yes"}', 'invalid type: string "yes", expected a boolean at line 1 column 86'),
    (SnatPool, '{"name": "s", "members": "a"}', 'invalid type: string "a", expected a sequence at line 1 column 28'),
    (SnatPool, '{"name": "s", "members": ["a", 1]}', "invalid type: integer `1`, expected a string at line 1 column 32"),
    (Pool, '{"name": "p", "members": [5]}', "invalid type: integer `5`, expected struct PoolMember at line 1 column 27"),
    (PoolMember, '{"name": "m", "fqdn": "x"}', 'invalid type: string "x", expected struct MemberFqdn at line 1 column 25'),
    (DataGroup, '{"records": ["a"], "type": "t"}', "invalid type: sequence, expected a map at line 1 column 12"),
    (DataGroup, '{"records": {"a": 1}, "type": "t"}', "invalid type: integer `1`, expected a string at line 1 column 19"),
    # Policies: pairs of a text and a list of texts.
    (Virtual, VIRTUAL_MIN[:-1] + ', "policies": ["p"]}',
     'invalid type: string "p", expected a tuple of size 2 at line 1 column 85'),
    (Virtual, VIRTUAL_MIN[:-1] + ', "policies": [[]]}', "invalid length 0, expected a tuple of size 2 at line 1 column 84"),
    (Virtual, VIRTUAL_MIN[:-1] + ', "policies": [["p"]]}',
     "invalid length 1, expected a tuple of size 2 at line 1 column 87"),
    (Virtual, VIRTUAL_MIN[:-1] + ', "policies": [["p", [], 1]]}', "trailing characters at line 1 column 93"),
    (Virtual, VIRTUAL_MIN[:-1] + ', "policies": [["p", "x"]]}',
     'invalid type: string "x", expected a sequence at line 1 column 91'),
]


@pytest.mark.parametrize("cls,text,message", VALUE_KINDS)
def test_value_kinds(cls, text, message):
    fails(cls, text, message)


def test_null_gives_absent_optional_values():
    virtual = Virtual.from_json(VIRTUAL_MIN[:-1] + ', "persist": null, "creation-time": null, "fw_enforced_policy": null}')
    assert (virtual.persist, virtual.creation_time, virtual.fw_enforced_policy) == (None, None, None)
    virtual = Virtual.from_json(VIRTUAL_MIN[:-1] + ', "persist": {"name": "c", "default": "yes"}}')
    assert (virtual.persist.name, virtual.persist.default) == ("c", "yes")


# ---- syntax: messages and positions -----------------------------------------------------------

SYNTAX = [
    (LTM, "", "EOF while parsing a value at line 1 column 0"),
    (LTM, "   ", "EOF while parsing a value at line 1 column 3"),
    (LTM, "5", "invalid type: integer `5`, expected struct LTM at line 1 column 1"),
    (LTM, "null", "invalid type: null, expected struct LTM at line 1 column 4"),
    (LTM, '"x"', 'invalid type: string "x", expected struct LTM at line 1 column 3'),
    (LTM, "\n\n  -12.5", "invalid type: floating point `-12.5`, expected struct LTM at line 3 column 7"),
    (LTM, "x", "expected value at line 1 column 1"),
    (partition, "\ufeff{}", "expected value at line 1 column 1"),
    (Snat, '{"type": "a"} x', "trailing characters at line 1 column 15"),
    (Snat, '{"type": "a"}{}', "trailing characters at line 1 column 14"),
    (Snat, '{"type": "a"} \u00a0', "trailing characters at line 1 column 15"),
    (Snat, '{"type": "a",}', "trailing comma at line 1 column 14"),
    (Snat, '["a",]', "trailing comma at line 1 column 6"),
    (Snat, '{"type": "a" "pool": ""}', "expected `,` or `}` at line 1 column 14"),
    (Snat, '["a" "b"]', "expected `,` or `]` at line 1 column 6"),
    (Snat, '{"type" "a"}', "expected `:` at line 1 column 9"),
    (Snat, "{type: 1}", "key must be a string at line 1 column 2"),
    (Snat, "{,}", "key must be a string at line 1 column 2"),
    (Snat, "[,]", "expected value at line 1 column 2"),
    (Snat, '{"type": "a"', "EOF while parsing an object at line 1 column 12"),
    (Snat, '{"type": "a",', "EOF while parsing a value at line 1 column 13"),
    (Snat, '["a"', "EOF while parsing a list at line 1 column 4"),
    (Snat, '{"type": "a', "EOF while parsing a string at line 1 column 11"),
    (Snat, '{"type": "a\\', "EOF while parsing a string at line 1 column 12"),
    # Strings: control characters, escapes, surrogate pairs.
    (Snat, '{"type": "a\tb"}', "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 12"),
    (Snat, '{"type": "a\nb"}', "control character (\\u0000-\\u001F) found while parsing a string at line 2 column 0"),
    (Snat, '{"type": "\\x"}', "invalid escape at line 1 column 12"),
    (Snat, '{"type": "\\u12g4"}', "invalid escape at line 1 column 15"),
    (Snat, '{"type": "\\u12', "EOF while parsing a string at line 1 column 14"),
    (Snat, '{"type": "\\ud83d"}', "unexpected end of hex escape at line 1 column 17"),
    (Snat, '{"type": "\\ud83d\\n"}', "unexpected end of hex escape at line 1 column 18"),
    (Snat, '{"type": "\\ude00"}', "lone leading surrogate in hex escape at line 1 column 16"),
    (Snat, '{"type": "\\ud83d\\u0041"}', "lone leading surrogate in hex escape at line 1 column 22"),
    # Columns count bytes: the two-byte é moves the column by two; CR starts no line.
    (Snat, '{"pool": "e", "type": 5}', "invalid type: integer `5`, expected a string at line 1 column 23"),
    (Snat, '{"pool": "\u00e9", "type": 5}', "invalid type: integer `5`, expected a string at line 1 column 24"),
    (Snat, '{"pool": "\U0001f600", "type": 5}', "invalid type: integer `5`, expected a string at line 1 column 26"),
    (Snat, '{\r\n"type": 5\r\n}', "invalid type: integer `5`, expected a string at line 2 column 9"),
    (Snat, '{\r\n"type": "a",\r\n"type": 1}', "duplicate field `type` at line 3 column 6"),
    # Syntax errors under an unknown key are found, with the skipping's own messages.
    (Snat, '{"x": [1,], "type": "a"}', "expected value at line 1 column 10"),
    (Snat, '{"x": {"a": 1,}, "type": "a"}', "key must be a string at line 1 column 15"),
    (Snat, '{"x": [[[{"a" 1}]]], "type": "a"}', "expected `:` at line 1 column 15"),
    (Snat, '{"x": [1 2], "type": "a"}', "expected `,` or `]` at line 1 column 10"),
    (Snat, '{"x": "a\tb", "type": "a"}', "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 8"),
    (Snat, '{"x": 1., "type": "a"}', "invalid number at line 1 column 9"),
    (Snat, '{"x": [' + "[" * 5000, "EOF while parsing a list at line 1 column 5007"),
]


@pytest.mark.parametrize("cls,text,message", SYNTAX)
def test_syntax(cls, text, message):
    fails(cls, text, message)


def test_text_around_the_record():
    assert Snat.from_json(' \t\r\n{"type": "a"} \t\r\n').to_dict() == {"type": "a"}
    assert Snat.from_json('{"type": "a\\tb\\u00e9\\ud83d\\ude00\\"\\\\\\/"}').type_ == 'a\tb\u00e9\U0001f600"\\/'


# ---- the method: binding of its argument -----------------------------------------------------

SNAT_POOL = '{"name": "/Common/sp", "members": ["a"]}'


def test_argument_by_position_keyword_or_through_an_instance():
    expected = {"name": "/Common/sp", "members": ["a"]}
    assert SnatPool.from_json(SNAT_POOL).to_dict() == expected
    assert SnatPool.from_json(json=SNAT_POOL).to_dict() == expected
    holder = SnatPool.new_default()
    made = holder.from_json(SNAT_POOL)
    assert made.to_dict() == expected and made is not holder
    assert holder.to_dict() == {"name": "", "members": []}

    class Text(str):
        pass

    assert SnatPool.from_json(Text(SNAT_POOL)).to_dict() == expected


@pytest.mark.parametrize("call,message", [
    (lambda: SnatPool.from_json(), "SnatPool.from_json() missing 1 required positional argument: 'json'"),
    (lambda: SnatPool.from_json(SNAT_POOL, SNAT_POOL),
     "SnatPool.from_json() takes 1 positional arguments but 2 were given"),
    (lambda: SnatPool.from_json(SNAT_POOL, json=SNAT_POOL), "SnatPool.from_json() got multiple values for argument 'json'"),
    (lambda: SnatPool.from_json(text=SNAT_POOL), "SnatPool.from_json() got an unexpected keyword argument 'text'"),
    (lambda: MemberFqdn.from_json(), "MemberFqdn.from_json() missing 1 required positional argument: 'json'"),
    (lambda: partition.from_json(SNAT_POOL, 1), "partition.from_json() takes 1 positional arguments but 2 were given"),
    (lambda: SnatPool.from_json(SNAT_POOL.encode()), "argument 'json': 'bytes' object cannot be converted to 'PyString'"),
    (lambda: LTM.from_json(None), "argument 'json': 'NoneType' object cannot be converted to 'PyString'"),
    (lambda: DataGroup.from_json(json={}), "argument 'json': 'dict' object cannot be converted to 'PyString'"),
])
def test_argument_errors(call, message):
    with pytest.raises(TypeError) as raised:
        call()
    assert raised.value.args == (message,)


def test_lone_surrogate_gives_the_interpreters_error():
    with pytest.raises(UnicodeEncodeError) as raised:
        SnatPool.from_json('{"name": "\ud800"}')
    assert not str(raised.value).startswith("argument '")
    assert raised.value.reason == "surrogates not allowed"


@pytest.mark.parametrize("name", CLASSES)
def test_every_class_has_the_static_method(name):
    method = CLASSES[name].from_json
    assert method.__text_signature__ == "(json)"
    assert isinstance(vars(CLASSES[name])["from_json"], staticmethod)


def test_persistence_has_no_reading_method():
    persist = Virtual.from_json(VIRTUAL_MIN[:-1] + ', "persist": {"name": "c"}}').persist
    assert not hasattr(type(persist), "from_json")


# ---- round trips -----------------------------------------------------------------------------

def json_round_trip(record):
    as_dict = record.to_dict()
    again = type(record).from_json(json.dumps(as_dict))
    assert type(again) is type(record)
    assert again.to_dict() == as_dict
    return again


def records_of(ltm):
    yield ltm
    yield from ltm.partitions
    yield from ltm.snat_pools
    yield from ltm.data_groups
    for pool in ltm.pools:
        yield pool
        for member in pool.members:
            yield member
            yield member.fqdn
    for virtual in ltm.virtual_servers:
        yield virtual
        yield virtual.snat
        yield from virtual.profiles


def test_round_trip_of_the_example_configuration():
    ltm = LTM((ROOT / "examples" / "example.conf").read_text())
    seen = set()
    for record in records_of(ltm):
        json_round_trip(record)
        seen.add(type(record).__name__)
    assert seen == set(CLASSES)


def test_round_trip_of_records_with_every_field_set():
    virtual = Virtual.new_default()
    virtual.name, virtual.destination, virtual.pool = " /Common/v ", "/Common/1.2.3.4:80", "/Common/p"
    virtual.creation_time, virtual.fw_enforced_policy = "", "\u00e9\t\"\\"
    virtual.policies = [("p1", ["a", ""]), ("p2", [])]
    virtual.security_log_profiles, virtual.vlans, virtual.rules = ["l"], ["v1", "v2"], ["r"]
    virtual.fallback_persistance, virtual.vlans_enabled, virtual.disabled = "f", True, True
    again = json_round_trip(virtual)
    assert again.policies == [("p1", ["a", ""]), ("p2", [])] and again.creation_time == ""

    member = PoolMember.new_default()
    member.ratio, member.monitor, member.priority_group = 0, "", 65535
    again = json_round_trip(member)
    assert (again.ratio, again.priority_group) == (0, 65535)

    pool = Pool.from_json('{"name": "p", "load-balancing-mode": "round-robin", "partition": "Common"}')
    pool.members = [member, PoolMember.new_default()]
    assert json_round_trip(pool).lb_mode == "round-robin"

    group = DataGroup.from_json('{"type": "t"}')
    group.records = {str(i): "\U0001f600" * i for i in range(50)}
    assert json_round_trip(group).records == group.records

    for record in (partition.from_json('{"name": "p", "default-route-domain": 65535, "description": "  "}'),
                   SnatPool.from_json('{"name": "s", "partition": " "}'), MemberFqdn.from_json("{}"),
                   Snat.new_default(), Profile.from_json('{"name": "p", "context": ""}')):
        json_round_trip(record)
