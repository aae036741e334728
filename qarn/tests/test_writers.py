# The JSON, TOML and CSV forms of every record class, through the classes: exact texts, the
# write rules at their edges as each form shows them, the CSV refusals, and the TOML layout of
# nested records, lists of records and policies. Random records are checked against Python's
# own JSON, TOML and CSV readers.
import csv
import io
import json
import tomllib

import pytest
from hypothesis import HealthCheck, given, settings, strategies as st

from qarn import LTM, LtmPath, MemberFqdn, Pool, PoolMember, Snat, SnatPool, Virtual, partition
from format_support import as_lists

CSV_REFUSED = "^Failed to convert to CSV$"

DataGroup = type(LTM("ltm data-group internal /Common/dg {\n    type string\n}\n").data_groups[0])
Profile = type(Virtual("ltm virtual v {\n    profiles {\n        p { }\n    }\n}").profiles[0])


def persistence(name, default=None):
    vs = Virtual("ltm virtual v {\n    persist {\n        p { }\n    }\n}")
    p = vs.persist
    p.name, p.default = name, default
    return p


def fqdn(autopopulate, name):
    f = MemberFqdn(name)
    f.autopopulate = autopopulate
    return f


def snat(type_, pool):
    s = Snat()
    s.type_, s.pool = type_, pool
    return s


def member(name, **fields):
    m = PoolMember(name)
    for key, value in fields.items():
        setattr(m, key, value)
    return m


# The pool of the layout examples: two members, the second with a priority group and an
# enabled fqdn block; every other value one that is left out.
def web_pool():
    pool = Pool("ltm pool web {\n    monitor http\n}")
    pool.members = [member("a", destination="b"),
                    member("x", priority_group=2, fqdn=fqdn("enabled", "node"))]
    return pool


WEB_POOL_TABLES = ('[[members]]\nname = "a"\ndestination = "b"\n\n'
                   '[[members]]\nname = "x"\npriority-group = 2\n\n'
                   '[members.fqdn]\nautopopulate = "enabled"\nname = "node"\n')

DEFAULT_VIRTUAL_TOML = ('name = ""\ndestination = ""\nip-protocol = ""\nmask = ""\n'
                        'translate_address = ""\ntranslate_port = ""\nsource = ""\n')

# (record, JSON, TOML, CSV or None when the record has no CSV form)
SMALL_RECORDS = [
    (lambda: LTM.new_default(),
     '{"partitions":[],"virtual_servers":[],"pools":[],"snat_pools":[],"data_groups":[]}',
     "partitions = []\nvirtual_servers = []\npools = []\nsnat_pools = []\ndata_groups = []\n", None),
    (lambda: partition("auth partition Common {\n}"),
     '{"name":"Common","default-route-domain":0}', 'name = "Common"\ndefault-route-domain = 0\n',
     "name,default-route-domain\nCommon,0\n"),
    (lambda: partition("auth partition T {\n    default-route-domain 65535\n    description \"a, b\"\n}"),
     '{"name":"T","default-route-domain":65535,"description":"\\"a, b\\""}',
     'name = "T"\ndefault-route-domain = 65535\ndescription = "\\"a, b\\""\n',
     'name,default-route-domain,description\nT,65535,"""a, b"""\n'),
    (lambda: Virtual.new_default(),
     '{"name":"","destination":"","ip-protocol":"","mask":"","translate_address":"",'
     '"translate_port":"","source":""}', DEFAULT_VIRTUAL_TOML,
     "name,destination,ip-protocol,mask,translate_address,translate_port,source\n,,,,,,\n"),
    (lambda: Profile(), '{"name":""}', 'name = ""\n', 'name\n""\n'),
    (lambda: Snat(), '{"type":""}', 'type = ""\n', 'type\n""\n'),
    (lambda: Pool("ltm pool /Common/p {\n    min-active-members 3\n}"),
     '{"name":"/Common/p","min-active-members":3}', 'name = "/Common/p"\nmin-active-members = 3\n',
     "name,min-active-members\n/Common/p,3\n"),
    (lambda: web_pool(),
     '{"name":"web","members":[{"name":"a","destination":"b"},{"name":"x","priority-group":2,'
     '"fqdn":{"autopopulate":"enabled","name":"node"}}],"monitor":"http"}',
     'name = "web"\nmonitor = "http"\n\n' + WEB_POOL_TABLES, None),
    (lambda: PoolMember.new_default(), '{"name":""}', 'name = ""\n', 'name\n""\n'),
    (lambda: member("/Common/a:80", ratio=65535, priority_group=2),
     '{"name":"/Common/a:80","priority-group":2,"ratio":65535}',
     'name = "/Common/a:80"\npriority-group = 2\nratio = 65535\n',
     "name,priority-group,ratio\n/Common/a:80,2,65535\n"),
    (lambda: MemberFqdn("x"), '{"autopopulate":"disabled","name":"x"}',
     'autopopulate = "disabled"\nname = "x"\n', "autopopulate,name\ndisabled,x\n"),
    (lambda: SnatPool.new_default(), '{"name":"","members":[]}', 'name = ""\nmembers = []\n', None),
    (lambda: SnatPool("ltm snatpool /Common/s {\n    members {\n        a\n        b\n    }\n}"),
     '{"name":"/Common/s","members":["a","b"]}',
     'name = "/Common/s"\nmembers = [\n    "a",\n    "b",\n]\n', None),
    (lambda: DataGroup("/Common/x", "ip"), '{"name":"/Common/x","records":{},"type":"ip"}',
     'name = "/Common/x"\ntype = "ip"\n\n[records]\n', None),
]


@pytest.mark.parametrize("make,json_text,toml_text,csv_text", SMALL_RECORDS,
                         ids=[type(case[0]()).__name__ for case in SMALL_RECORDS])
def test_small_records(make, json_text, toml_text, csv_text):
    record = make()
    before = record.to_dict()
    assert record.to_json() == json_text
    assert record.to_toml() == toml_text
    if csv_text is None:
        with pytest.raises(ValueError, match=CSV_REFUSED):
            record.try_to_csv()
    else:
        assert record.try_to_csv() == csv_text
    assert record.to_dict() == before


def test_string_forms():
    profile = Profile()
    cases = [
        # text, JSON, TOML, CSV cell
        ("a,b", '"a,b"', '"a,b"', '"a,b"'),
        ('say "hi"', '"say \\"hi\\""', '"say \\"hi\\""', '"say ""hi"""'),
        ("a\nb", '"a\\nb"', '"""\na\nb"""', '"a\nb"'),
        ("a\rb", '"a\\rb"', '"a\\rb"', '"a\rb"'),
        ("a\tb\x01\x7f", '"a\\tb\\u0001\x7f"', '"a\\tb\\u0001\\u007F"', "a\tb\x01\x7f"),
        ("C:\\dir", '"C:\\\\dir"', "'C:\\dir'", "C:\\dir"),
        ("it's C:\\", '"it\'s C:\\\\"', "'''it's C:\\'''", "it's C:\\"),
        ("C:\\x'", '"C:\\\\x\'"', '"C:\\\\x\'"', "C:\\x'"),
        ("line\\\nnext", '"line\\\\\\nnext"', "'''\nline\\\nnext'''", '"line\\\nnext"'),
        (" é/日本 ", '" é/日本 "', '" é/日本 "', " é/日本 "),
    ]
    for text, json_text, toml_text, csv_cell in cases:
        profile.name = text
        assert profile.to_json() == '{"name":' + json_text + "}", text
        assert profile.to_toml() == "name = " + toml_text + "\n", text
        assert profile.try_to_csv() == "name\n" + csv_cell + "\n", text
    profile.name = 'a,"b"\nc'
    assert profile.try_to_csv().count("\n") > 2


def test_write_rules_at_their_edges():
    # Blank in the Unicode sense: left out of every form.
    vs = Virtual.new_default()
    vs.description, vs.partition = "\u00a0\u3000", "\u2028 "
    vs.pool = "\u1680"
    vs.snat = Snat()
    assert vs.to_json() == Virtual.new_default().to_json()
    assert vs.to_toml() == DEFAULT_VIRTUAL_TOML
    assert vs.try_to_csv() == Virtual.new_default().try_to_csv()

    # Case is folded for the ASCII letters only: the long s folds to "s" under Unicode rules.
    m = member("m", monitor=" DEFAULT\t", fqdn=fqdn("\u00a0Disabled ", "n"), ratio=1)
    assert m.to_json() == '{"name":"m"}'
    assert m.try_to_csv() == "name\nm\n"
    m.fqdn = fqdn("di\u017fabled", "n")
    assert m.to_json() == '{"name":"m","fqdn":{"autopopulate":"di\u017fabled","name":"n"}}'
    assert m.to_toml() == 'name = "m"\n\n[fqdn]\nautopopulate = "di\u017fabled"\nname = "n"\n'
    with pytest.raises(ValueError, match=CSV_REFUSED):
        m.try_to_csv()

    # Numbers at their defaults are left out, other values kept.
    m = member("m", ratio=0, priority_group=0)
    assert m.to_json() == '{"name":"m","ratio":0}'
    assert m.try_to_csv() == "name,ratio\nm,0\n"

    pool = Pool("ltm pool /Common/p {\n    load-balancing-mode ROUND-ROBIN\n}")
    pool.partition = " common "
    assert pool.to_json() == '{"name":"/Common/p"}'
    pool.lb_mode, pool.partition = "", ""
    assert pool.to_json() == '{"name":"/Common/p","load-balancing-mode":"","partition":""}'
    assert pool.to_toml() == 'name = "/Common/p"\nload-balancing-mode = ""\npartition = ""\n'
    assert pool.try_to_csv() == "name,load-balancing-mode,partition\n/Common/p,,\n"


def test_csv_refusals_follow_the_written_values():
    vs = Virtual.new_default()
    for attribute, value in [("profiles", [Profile()]), ("vlans", ["v"]), ("rules", ["r"]),
                             ("policies", [("p", [])]), ("security_log_profiles", ["l"]),
                             ("snat", snat("x", ""))]:
        empty = getattr(vs, attribute)
        setattr(vs, attribute, value)
        before = vs.to_dict()
        with pytest.raises(ValueError, match=CSV_REFUSED):
            vs.try_to_csv()
        assert vs.to_dict() == before
        setattr(vs, attribute, empty)
        assert vs.try_to_csv().startswith("name,")

    vs.persist = persistence("x")
    assert vs.try_to_csv() == ("name,destination,ip-protocol,persist,mask,translate_address,"
                               "translate_port,source\n,,,x,,,,\n")
    vs.persist = persistence("x", "")
    with pytest.raises(ValueError, match=CSV_REFUSED):
        vs.try_to_csv()

    pool = Pool("ltm pool p {\n}")
    assert pool.try_to_csv() == "name\np\n"
    pool.members = [PoolMember.new_default()]
    with pytest.raises(ValueError, match=CSV_REFUSED):
        pool.try_to_csv()

    m = member("m", fqdn=fqdn("enabled", "n"))
    with pytest.raises(ValueError, match=CSV_REFUSED):
        m.try_to_csv()
    m.fqdn = MemberFqdn("n")
    assert m.try_to_csv() == "name\nm\n"

    ltm = LTM("auth partition Common {\n}\n")
    for record in (ltm, SnatPool.new_default(), DataGroup("g", "t")):
        with pytest.raises(ValueError, match=CSV_REFUSED):
            record.try_to_csv()


def test_toml_layout_of_nested_records():
    ltm = LTM.new_default()
    ltm.pools = [web_pool()]
    assert ltm.to_toml() == (
        "partitions = []\nvirtual_servers = []\nsnat_pools = []\ndata_groups = []\n\n"
        '[[pools]]\nname = "web"\nmonitor = "http"\n\n'
        '[[pools.members]]\nname = "a"\ndestination = "b"\n\n'
        '[[pools.members]]\nname = "x"\npriority-group = 2\n\n'
        '[pools.members.fqdn]\nautopopulate = "enabled"\nname = "node"\n')

    # Lists that all have elements: the text opens with the first header.
    ltm.partitions = [partition("auth partition Common {\n}")]
    ltm.virtual_servers = [Virtual.new_default()]
    ltm.snat_pools = [SnatPool.new_default()]
    group = DataGroup("/Common/g", "string")
    group.records = {"10.0.0.0/8": "inside", "host_1": "", "a b": "x"}
    ltm.data_groups = [group]
    text = ltm.to_toml()
    assert text.startswith('[[partitions]]\nname = "Common"\n')
    assert text.endswith('[[data_groups]]\nname = "/Common/g"\ntype = "string"\n\n[data_groups.records]\n'
                         '"10.0.0.0/8" = "inside"\nhost_1 = ""\n"a b" = "x"\n')
    assert tomllib.loads(text) == as_lists(ltm.to_dict())


def test_toml_layout_of_a_virtual_server():
    vs = Virtual("ltm virtual /Common/v {\n    destination /Common/10.0.0.1:80\n    mask any\n"
                 "    persist {\n        /Common/cookie { }\n    }\n    profiles {\n"
                 "        /Common/tcp { }\n        /Common/ssl {\n            context clientside\n"
                 "        }\n    }\n    source-address-translation {\n        type automap\n    }\n"
                 "    policies {\n        /Common/p1 {\n            /Common/r1\n            /Common/r2\n"
                 "        }\n    }\n    vlans {\n        /Common/v1\n    }\n    vlans-enabled\n}")
    assert vs.to_toml() == (
        'name = "/Common/v"\ndestination = "/Common/10.0.0.1:80"\n'
        'ip-protocol = ""\nmask = "any"\ntranslate_address = ""\ntranslate_port = ""\n'
        'vlans = ["/Common/v1"]\nvlans_enabled = true\nsource = ""\n'
        'policies = [[\n    "/Common/p1",\n    [\n    "/Common/r1",\n    "/Common/r2",\n],\n]]\n\n'
        '[[profiles]]\nname = "/Common/tcp"\n\n[[profiles]]\nname = "/Common/ssl"\n'
        'context = "clientside"\n\n[persist]\nname = "/Common/cookie"\n\n'
        '[source-address-translation]\ntype = "automap"\n')
    vs.policies = [("a", []), ("b", ["x"])]
    assert 'policies = [\n    [\n    "a",\n    [],\n],\n    [\n    "b",\n    ["x"],\n],\n]\n' in vs.to_toml()


def csv_cells(value):
    if isinstance(value, bool):
        return ["true" if value else "false"]
    if isinstance(value, dict):  # a present persistence
        return [str(v) for v in value.values()]
    return [str(value)]


# ---- Random records against Python's own readers --------------------------------------------

text = st.text(st.characters(blacklist_categories=["Cs"]), max_size=8) | st.sampled_from(
    ["", " ", "\u3000", "a\\b", "it's", "'''", "a\nb", "\\\n'", "x'", "\"", ",", "default", "DISABLED",
     "enabled", "round-robin", "Common", "\x7f", "\x00", "\r", "a\r\nb"])
number = st.integers(0, 65535) | st.sampled_from([0, 1, 2, 65535])
texts = st.lists(text, max_size=3)


@st.composite
def profiles(draw):
    p = Profile()
    p.name, p.context = draw(text), draw(st.none() | text)
    return p


@st.composite
def virtual_servers(draw):
    vs = Virtual.new_default()
    for attribute in ("name", "destination", "description", "partition", "ip_protocol", "mask", "pool",
                      "translate_address", "translate_port", "source"):
        setattr(vs, attribute, draw(text))
    for attribute in ("creation_time", "last_modified_time", "fallback_persistance", "fw_enforced_policy"):
        setattr(vs, attribute, draw(st.none() | text))
    vs.profiles = draw(st.lists(profiles(), max_size=2))
    vs.persist = draw(st.none() | st.builds(persistence, text, st.none() | text))
    vs.snat = snat(draw(text), draw(text))
    vs.vlans, vs.rules, vs.security_log_profiles = draw(texts), draw(texts), draw(texts)
    vs.vlans_enabled, vs.disabled = draw(st.booleans()), draw(st.booleans())
    vs.policies = draw(st.lists(st.tuples(text, texts), max_size=2))
    return vs


@st.composite
def pool_members(draw):
    m = PoolMember.new_default()
    m.name = LtmPath(draw(text))
    for attribute in ("destination", "session", "state", "monitor"):
        setattr(m, attribute, draw(text))
    m.priority_group, m.ratio = draw(number), draw(number)
    m.fqdn = fqdn(draw(text), draw(text))
    return m


@st.composite
def pools(draw):
    pool = Pool("ltm pool p {\n}")
    pool.name = LtmPath(draw(text))
    pool.members = draw(st.lists(pool_members(), max_size=2))
    for attribute in ("monitor", "description", "lb_mode", "partition"):
        setattr(pool, attribute, draw(text))
    pool.min_active_members = draw(number)
    return pool


@st.composite
def data_groups(draw):
    group = DataGroup(draw(text), draw(text))
    group.description = draw(text)
    group.records = draw(st.dictionaries(text, text, max_size=4))
    return group


@st.composite
def partitions(draw):
    p = partition("auth partition p {\n}")
    p.name, p.rd, p.description = draw(text), draw(number), draw(text)
    return p


@st.composite
def snat_pools(draw):
    pool = SnatPool.new_default()
    pool.name, pool.members, pool.partition = LtmPath(draw(text)), draw(texts), draw(text)
    return pool


@st.composite
def ltms(draw):
    ltm = LTM.new_default()
    ltm.partitions = draw(st.lists(partitions(), max_size=2))
    ltm.virtual_servers = draw(st.lists(virtual_servers(), max_size=1))
    ltm.pools = draw(st.lists(pools(), max_size=2))
    ltm.snat_pools = draw(st.lists(snat_pools(), max_size=1))
    ltm.data_groups = draw(st.lists(data_groups(), max_size=2))
    return ltm


records = st.one_of(virtual_servers(), pools(), pool_members(), data_groups(), ltms(), profiles(),
                    partitions(), snat_pools(), st.builds(fqdn, text, text), st.builds(snat, text, text))


@settings(max_examples=100, deadline=None, database=None, suppress_health_check=[HealthCheck.too_slow])
@given(records)
def test_random_records_read_back_as_their_dict(record):
    expected = as_lists(record.to_dict())
    assert json.loads(record.to_json()) == expected
    assert tomllib.loads(record.to_toml()) == expected
    try:
        written = record.try_to_csv()
    except ValueError:
        return
    keys = list(expected)
    assert list(csv.reader(io.StringIO(written, newline=""))) == [
        keys, [cell for key in keys for cell in csv_cells(expected[key])]]


# What a record writes reads back as the same record, as far as its dict form shows: a key left
# out reads back as a value that is left out again.
ROUND_TRIPS = [("to_json", "from_json"), ("to_toml", "from_toml"), ("to_yaml", "from_yaml")]


@settings(max_examples=100, deadline=None, database=None, suppress_health_check=[HealthCheck.too_slow])
@given(records)
def test_random_records_survive_each_round_trip(record):
    for write, read in ROUND_TRIPS:
        again = getattr(type(record), read)(getattr(record, write)())
        assert again.to_dict() == record.to_dict(), write
