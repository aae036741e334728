# Reading records from YAML through the classes: the method itself, the reader's messages
# passed on unchanged, and every text that to_yaml writes reading back as the same record.
import os

import pytest

import qarn
from format_support import FULL_VS, failure

EXAMPLE = os.path.join(os.path.dirname(__file__), "..", "..", "examples", "example.conf")
VS_KEYS = "name: v\ndestination: d\nip-protocol: tcp\nmask: m\n"
LTM_LISTS = "partitions: []\nvirtual_servers: []\npools: []\nsnat_pools: []\ndata_groups: []\n"
TRICKY = ["", " ", "~", "null", "NULL", "true", "No", "y", "80", "-1", "+1", "0x10", "0o7", "1_000", "1e3", ".inf",
          "-.Inf", ".nan", "007", "2001-12-14", "<<", "=", "a: b", "- x", "? x", "#c", "a #b", " x", "x ", "a\n",
          "\na", "a\rb", "a\u2028b", "\ufeffx", "\x01", "\t", "---", "...", "'q'", '"d"', "%x", "@x", "`x", "!x",
          "&x", "*x", "|", ">", "[a]", "{a}", "a  b", "\u00e9\u4e2d\U0001f600", "e\u0301", "w" * 500]


def test_every_class_but_persistence_reads_yaml(classes):
    texts = {"LTM": LTM_LISTS, "partition": "name: p", "Virtual": VS_KEYS, "Profile": "name: p", "Snat": "type: t",
             "Pool": "name: p", "PoolMember": "name: m", "MemberFqdn": "", "SnatPool": "name: s",
             "DataGroup": "type: t"}
    for name, text in texts.items():
        cls = classes[name]
        assert cls.from_yaml.__text_signature__ == "(yaml)" and cls.from_yaml.__doc__ is None
        read = cls.from_yaml(text)
        assert type(read) is cls
        assert cls.from_yaml(yaml=text).to_dict() == read.to_dict()
        # Called through an instance, which plays no part and is left as it was.
        before = read.to_dict()
        assert read.from_yaml(text).to_dict() == before
        with pytest.raises(RuntimeError):
            read.from_yaml("[")
        assert read.to_dict() == before
    assert not hasattr(classes["Persistence"], "from_yaml")


def test_argument_errors():
    with pytest.raises(TypeError, match=r"^argument 'yaml': 'bytes' object cannot be converted to 'PyString'$"):
        qarn.SnatPool.from_yaml(b"name: s")
    with pytest.raises(TypeError, match=r"^SnatPool\.from_yaml\(\) missing 1 required positional argument: 'yaml'$"):
        qarn.SnatPool.from_yaml()
    with pytest.raises(TypeError, match=r"^SnatPool\.from_yaml\(\) got an unexpected keyword argument 'text'$"):
        qarn.SnatPool.from_yaml(text="name: s")
    with pytest.raises(UnicodeEncodeError):
        qarn.SnatPool.from_yaml("name: '\ud800'")

    class Text(str):
        pass
    assert qarn.SnatPool.from_yaml(Text("name: s")).name.val() == "s"


def test_what_the_readers_build(classes):
    ltm = qarn.LTM.from_yaml(LTM_LISTS)
    # The default partition comes only from the configuration walker.
    assert [getattr(ltm, name) for name in ("partitions", "virtual_servers", "pools", "snat_pools", "data_groups")] \
        == [[]] * 5
    pool = qarn.Pool.from_yaml("name: ' p '\nmembers:\n- name: m1\n- {name: m2, ratio: 0x10, fqdn: }\n")
    assert pool.name.val() == " p " and pool.lb_mode == "round-robin"
    assert pool.get_partition() == "Common"
    assert [(m.name.val(), m.ratio, m.monitor) for m in pool.members] == [("m1", 1, "default"), ("m2", 16, "default")]
    assert (pool.members[0].fqdn.autopopulate, pool.members[1].fqdn.autopopulate) == ("disabled", "")
    vs = qarn.Virtual.from_yaml(VS_KEYS + "persist: {name: c}\nprofiles: [{name: p, context: ~}]\n"
                                "policies: [[a, [b, c]]]\nvlans_enabled: True\nx: &a {deep: [[[*a]]]}\n")
    assert (vs.persist.name, vs.persist.default) == ("c", None)
    assert [(p.name, p.context) for p in vs.profiles] == [("p", None)]
    assert vs.policies == [("a", ["b", "c"])] and vs.vlans_enabled is True
    group = classes["DataGroup"].from_yaml("records:\n  b: 1\n  a: x\n  b: 2\ntype: string\n")
    assert group.records == {"b": "2", "a": "x"} and list(group.records) == ["b", "a"]


@pytest.mark.parametrize("cls,text,message", [
    ("LTM", "partitions:\n- name: a\n- name: b\n  default-route-domain: 70000\n",
     "partitions[1].default-route-domain: invalid value: integer `70000`, expected u16 at line 4 column 25"),
    ("partition", "~", "invalid type: unit value, expected struct Partition"),
    ("partition", "name: a\nname: b", "duplicate field `name`"),
    ("partition", "---\nname: a\nname: b", "duplicate field `name` at line 2 column 1"),
    ("partition", "name: a\n---\nname: b",
     "deserializing from YAML containing more than one document is not supported"),
    ("partition", "name: *a", "unknown anchor at line 1 column 7"),
    ("partition", "name: a\n b: c", "mapping values are not allowed in this context at line 2 column 3"),
    ("partition", "name: 'x", "found unexpected end of stream at line 1 column 9, while scanning a quoted scalar"
                              " at line 1 column 7"),
    ("partition", "name: a\x00", "control characters are not allowed at position 7"),
    ("partition", "name: a\ndefault-route-domain: 007", 'default-route-domain: invalid type: string "007", '
                                                        "expected u16 at line 2 column 23"),
    ("SnatPool", "", "missing field `name`"),
    ("SnatPool", "name: s\nmembers: ~", "members: invalid type: unit value, expected a sequence at line 2 column 10"),
    ("Virtual", VS_KEYS + "vlans_enabled: yes", 'vlans_enabled: invalid type: string "yes", expected a boolean'
                                                " at line 5 column 16"),
    ("Virtual", VS_KEYS + "policies:\n- [a, [b], c]",
     "policies[0]: invalid length 3, expected sequence of 2 elements at line 6 column 3"),
    ("Virtual", VS_KEYS + "persist: !!null x", 'invalid value: string "x", expected null'),
    ("DataGroup", "x: &k kk\nrecords: {*k : [v]}\ntype: t",
     "records.?: invalid type: sequence, expected a string at line 2 column 16"),
])
def test_failures_raise_the_readers_message(classes, cls, text, message):
    assert failure(classes[cls].from_yaml, text) == message


def test_alias_expansion_is_refused_quickly():
    items = "[" + "a," * 1000 + "]"
    text = LTM_LISTS.replace("snat_pools: []\n", "") + f"x: &m {items}\nsnat_pools:\n" + \
        "- {name: s, members: *m}\n" * 1000
    assert failure(qarn.LTM.from_yaml, text) == "repetition limit exceeded"


def expansion_allowed(text):
    return 16 * len(text.encode()) + (64 << 20)


def largest_allowed(make, cost):
    """The largest alias count whose expansion cost stays within the allowance of its text."""
    def within(count):
        return cost(count) <= expansion_allowed(make(count))
    low, high = 1, 2
    while within(high):
        low, high = high, 2 * high
    while high - low > 1:
        middle = (low + high) // 2
        low, high = (middle, high) if within(middle) else (low, middle)
    return low


def long_scalar_aliases(count):
    return "name: s\nmembers: [&a " + "x" * 100_000 + ", *a" * count + "]\n"


def empty_list_aliases(count):
    return (LTM_LISTS.replace("snat_pools: []\n", "") + "l: &l [" + "''," * 100 + "]\nsnat_pools:\n"
            + "- {name: s, members: *l}\n" * count)


def virtual_aliases(count):
    return (LTM_LISTS.replace("virtual_servers: []\n", "") + "virtual_servers: [&v {name: a, destination: b, "
            "ip-protocol: c, mask: d}" + ", *v" * count + "]\n")


def pools_of_long_names(count):
    """Snat pools whose members are the same ten anchored names of 100,000 characters."""
    names = "".join(f"- &n{i} {chr(97 + i) * 100_000}\n" for i in range(10))
    members = ", ".join(f"*n{i}" for i in range(10))
    return (LTM_LISTS.replace("snat_pools: []\n", "") + "names:\n" + names + "snat_pools:\n"
            + f"- {{name: s, members: [{members}]}}\n" * count)


# Every event read through an alias costs 256 and a scalar its length besides, about what a
# record built through it takes at most: a text may not expand past 16 times its own length and
# 64 MiB, whether by long texts, by many empty ones or by records; a hundred repetitions per
# event of the text stop none of these.
@pytest.mark.parametrize("make, cost, read, built", [
    (long_scalar_aliases, lambda n: n * (256 + 100_000), qarn.SnatPool.from_yaml,
     lambda pool: len(pool.members) - 1),
    (pools_of_long_names, lambda n: n * 10 * (256 + 100_000), qarn.LTM.from_yaml,
     lambda ltm: sum(len(s.members) == 10 for s in ltm.snat_pools)),
    (empty_list_aliases, lambda n: n * 256 * (100 + 2), qarn.LTM.from_yaml,
     lambda ltm: sum(len(s.members) == 100 for s in ltm.snat_pools)),
    # Ten events, four keys of 4, 11, 11 and 4 bytes and four values of one.
    (virtual_aliases, lambda n: n * (256 * 10 + 34), qarn.LTM.from_yaml,
     lambda ltm: len(ltm.virtual_servers) - 1),
], ids=["long scalar", "long names of a few dozen snat pools", "list of empty scalars", "virtual server record"])
def test_alias_expansion_budget(make, cost, read, built):
    count = largest_allowed(make, cost)
    assert count > 10
    assert built(read(make(count))) == count
    assert failure(read, make(count + 1)) == "repetition limit exceeded"


# Records that share one list through an alias, as an anchor is usually written: the list
# under a key of its own, taken by each record (block style), against the same text with the
# list written out in every record.
SHARED_LISTS = {
    "virtual servers sharing profiles": (
        "virtual_servers", "profiles",
        "- name: /Common/v{i}\n  destination: /Common/10.0.{h}.{l}:80\n  ip-protocol: tcp\n"
        "  mask: 255.255.255.255\n  profiles:{list}\n",
        "".join(f"  - name: /Common/prof{i}\n    context: {('all', 'clientside', 'serverside')[i % 3]}\n"
                for i in range(10))),
    "pools sharing members": (
        "pools", "members", "- name: /Common/pool{i}\n  monitor: /Common/http\n  members:{list}\n",
        "".join(f"  - name: /Common/10.1.0.{i}:80\n    destination: 10.1.0.{i}:80\n    ratio: {i + 1}\n"
                for i in range(10))),
    "snat pools sharing members": (
        "snat_pools", "members", "- name: /Common/snat{i}\n  members:{list}\n",
        "".join(f"  - /Common/10.2.0.{i}\n" for i in range(10))),
}


def shared_list_text(shape, count, aliased):
    kind, key, record, items = SHARED_LISTS[shape]
    # Under a record's key the list is indented by the record's own two spaces.
    written = "".join("\n  " + line for line in items.splitlines())
    records = "".join(record.format(i=i, h=i // 256, l=i % 256, list=" *shared" if aliased else written)
                      for i in range(count))
    lists = "".join(line for line in LTM_LISTS.splitlines(True) if line != f"{kind}: []\n")
    return f"shared: &shared\n{items}{lists}{kind}:\n{records}"


@pytest.mark.parametrize("count", [100, 3000])
@pytest.mark.parametrize("shape", SHARED_LISTS)
def test_records_that_share_a_list_read_as_the_text_expanded_by_hand(shape, count):
    shared = qarn.LTM.from_yaml(shared_list_text(shape, count, True))
    expanded = qarn.LTM.from_yaml(shared_list_text(shape, count, False))
    kind, key = SHARED_LISTS[shape][:2]
    assert len(getattr(shared, kind)) == count and len(getattr(getattr(shared, kind)[-1], key)) == 10
    assert shared.to_dict() == expanded.to_dict()


def nested_text(style, depth):
    """A pool whose unknown key x holds collections down to level `depth`, the root mapping being level 1."""
    inner = depth - 1
    if style == "flow":
        return "name: p\nx: " + "[" * inner + "]" * inner + "\n"
    return "name: p\nx:\n" + "".join("  " * (i + 1) + "k:\n" for i in range(inner - 1)) + "  " * inner + "k: v\n"


@pytest.mark.parametrize("style", ["block", "flow"])
def test_nesting_is_limited_to_128_levels(style):
    assert qarn.Pool.from_yaml(nested_text(style, 128)).name.val() == "p"
    assert failure(qarn.Pool.from_yaml, nested_text(style, 129)) == "recursion limit exceeded"
    # The limit stops the loading like a parse error: a failure the reader meets first wins.
    assert failure(qarn.Pool.from_yaml, nested_text(style, 129).replace("name: p", "name: [p]")) == \
        "name: invalid type: sequence, expected a string at line 1 column 7"


def test_megabyte_of_brackets_is_refused():
    for text in ("name: p\nx: " + "[" * 1_000_000, "name: p\nx: " + "[" * 500_000 + "]" * 500_000,
                 "x: " + "{a: " * 250_000):
        assert failure(qarn.Pool.from_yaml, text) == "recursion limit exceeded"


def assert_reads_back(obj):
    text = obj.to_yaml()
    back = type(obj).from_yaml(text)
    assert back.to_yaml() == text
    assert back.to_dict() == obj.to_dict()


def test_every_written_text_reads_back(classes):
    with open(EXAMPLE, encoding="utf-8") as f:
        ltm = qarn.LTM(f.read())
    objects = [ltm, qarn.LTM.new_default(), qarn.Virtual.new_default(), qarn.PoolMember.new_default(),
               qarn.SnatPool.new_default(), qarn.Snat.new_default(), classes["Profile"].new_default(),
               qarn.MemberFqdn("x"), qarn.Virtual(FULL_VS)]
    for vs in ltm.virtual_servers:
        objects += [vs, vs.snat, *vs.profiles]
    for pool in ltm.pools:
        objects += [pool, *pool.members, *[m.fqdn for m in pool.members]]
    objects += ltm.partitions + ltm.snat_pools + ltm.data_groups
    assert {type(o).__name__ for o in objects} == set(classes) - {"Persistence"}
    for obj in objects:
        assert_reads_back(obj)


@pytest.mark.parametrize("text", TRICKY, ids=repr)
def test_tricky_texts_read_back_in_every_class(classes, text):
    vs = qarn.Virtual(FULL_VS)
    for name in ("name", "destination", "pool"):
        setattr(vs, name, text)
    for name in ("description", "partition", "ip_protocol", "mask", "translate_address", "translate_port", "source",
                 "creation_time", "last_modified_time", "fallback_persistance", "fw_enforced_policy"):
        setattr(vs, name, text)
    vs.vlans = vs.rules = vs.security_log_profiles = [text, text]
    vs.policies = [(text, [text]), (text, [])]
    profile, snat = vs.profiles[0], vs.snat
    profile.name, profile.context = text, text
    snat.type_, snat.pool = text, text
    vs.profiles, vs.snat = [profile], snat

    pool = qarn.Pool("ltm pool /Common/p {\n    members {\n        /Common/m:80 { }\n    }\n}\n")
    member = pool.members[0]
    fqdn = member.fqdn
    fqdn.autopopulate, fqdn.name = "enabled", text
    member.fqdn = fqdn
    member.destination, member.session, member.state, member.monitor = text, text, text, text
    pool.members = [member]
    pool.monitor = pool.description = pool.lb_mode = pool.partition = text
    pool.name = member.name = qarn.LtmPath("p")

    partition = qarn.partition("auth partition a {\n}")
    partition.name, partition.description = text, text
    snat_pool = qarn.SnatPool.new_default()
    snat_pool.members, snat_pool.partition = [text, text], text
    group = classes["DataGroup"]("g", text)
    group.records, group.description = {text: text, "k": text}, text

    ltm = qarn.LTM.new_default()
    ltm.partitions, ltm.virtual_servers, ltm.pools = [partition], [vs], [pool]
    ltm.snat_pools, ltm.data_groups = [snat_pool], [group]
    for obj in (ltm, vs, profile, snat, pool, member, fqdn, partition, snat_pool, group):
        assert_reads_back(obj)
