# What a stanza passes over must not cost what follows it: a block whose header is glued to its
# brace, blanks after a number, a quoted stretch right after a brace. And what must still be
# refused is refused: a number followed by more than blanks, a record name whose quote closes on
# a later line. Each case runs with LF and with CRLF line ends.
import pytest

import qarn

LINE_ENDS = pytest.mark.parametrize("end", ["\n", "\r\n"], ids=["LF", "CRLF"])
FOLLOWER = "ltm pool /Common/q {\n    monitor n\n}\n"


def summary(ltm):
    """Every object of a walk, with the fields that the cases below look at."""
    return ([("vs", v.name.val(), v.pool.val(), v.mask) for v in ltm.virtual_servers]
            + [("pool", p.name.val(), p.monitor, p.min_active_members,
                [(m.name.val(), m.destination, m.ratio, m.priority_group) for m in p.members]) for p in ltm.pools]
            + [("dg", d.name.val(), d.type, d.records) for d in ltm.data_groups]
            + [("part", p.name, p.rd) for p in ltm.partitions])


def read(text, end):
    return summary(qarn.LTM(text.replace("\n", end)))


COMMON = ("part", "Common", 0)
Q = ("pool", "/Common/q", "n", 0, [])


@LINE_ENDS
def test_the_three_shapes_of_a_glued_header(end):
    pool = qarn.Pool("ltm pool p {\n    metadata{\n        k { }\n    }\n    monitor m\n}\n".replace("\n", end))
    assert (pool.name.val(), pool.monitor) == ("p", "m")
    virtual = qarn.Virtual("ltm virtual v {\n    metadata{\n        k { }\n    }\n    mask 1\n}\n".replace("\n", end))
    assert virtual.mask == "1"
    member_pool = qarn.Pool(("ltm pool p {\n    members {\n        /Common/a:80 {\n            x{\n"
                             "                k { }\n            }\n            ratio 3\n        }\n    }\n}\n")
                            .replace("\n", end))
    assert [(m.name.val(), m.ratio) for m in member_pool.members] == [("/Common/a:80", 3)]


# A header glued to its brace, over a nested and a flat block, in every stanza that passes over
# blocks; what follows the block, and the stanza after, are read.
@LINE_ENDS
@pytest.mark.parametrize("text, objects", [
    ("ltm pool /Common/p {\n    metadata{\n        k { }\n    }\n    monitor m\n    min-active-members 2\n}\n",
     [("pool", "/Common/p", "m", 2, [])]),
    ("ltm pool /Common/p {\n    x{\n        a b\n    }\n    monitor m\n}\n", [("pool", "/Common/p", "m", 0, [])]),
    ("ltm pool /Common/p {\n    members {\n        /Common/a:80 {\n            x{\n                a b\n"
     "            }\n            address 10.0.0.1\n            ratio 3\n        }\n        /Common/b:80 { }\n"
     "    }\n    monitor m\n}\n",
     [("pool", "/Common/p", "m", 0, [("/Common/a:80", "10.0.0.1", 3, 0), ("/Common/b:80", "none", 1, 0)])]),
    ("ltm virtual /Common/v {\n    metadata{\n        k { }\n    }\n    mask 1\n    pool /Common/p\n}\n",
     [("vs", "/Common/v", "/Common/p", "1")]),
    ("ltm virtual /Common/v {\n    x{\n        a b\n    }\n    mask 1\n}\n", [("vs", "/Common/v", "", "1")]),
    ("ltm data-group internal /Common/d {\n    metadata{\n        k { }\n    }\n    records {\n"
     "        a { data 1 }\n    }\n    type string\n}\n", [("dg", "/Common/d", "string", {"a": "1"})]),
    ("auth partition T {\n    x{\n        y { }\n    }\n    default-route-domain 4\n}\n", [("part", "T", 4)]),
    # Between stanzas the walker's own rule stays: a glued header is a line like any other, even
    # where a block opened at its brace would close.
    ("foo{\nltm pool /Common/p {\n    monitor m\n}\n}\n", [("pool", "/Common/p", "m", 0, [])]),
])
def test_glued_headers_lose_nothing(end, text, objects):
    kinds = ["vs", "pool", "dg", "part"]
    expected = sorted(objects + [Q, COMMON], key=lambda o: kinds.index(o[0]))
    assert read(text + FOLLOWER, end) == expected


# Runs of braces may read either way, but never cost the stanza after the one that holds them.
@LINE_ENDS
@pytest.mark.parametrize("run", ["s{{ {}}", "s{{}}", "ltm pool p {e} {{{{}}}}", "x{{", "x{ }}", "}{"])
@pytest.mark.parametrize("holder", [
    "ltm pool /Common/p {\n    @\n    monitor m\n}\n",
    "ltm pool /Common/p {\n    members {\n        /Common/a:80 {\n            @\n        }\n    }\n}\n",
    "ltm virtual /Common/v {\n    @\n    pool /Common/p\n}\n",
    "ltm data-group internal /Common/d {\n    @\n    type string\n}\n",
    "auth partition T {\n    @\n}\n",
    "@\n",
])
def test_brace_runs_never_cost_the_next_stanza(end, run, holder):
    assert Q in read(holder.replace("@", run) + FOLLOWER, end)


# Blanks (space, TAB) after a number up to the line end: the number reads as without them. Any
# other text after it, a number out of range, or nothing but blanks still leaves the line unread
# in a pool (the field keeps its default) and fails a partition.
NUMBERS = [("3 ", 3), ("3\t", 3), ("3 \t ", 3), ("+7 ", 7),
           ("3 x", None), ("70000 ", None), (" ", None), ("3\v", None)]


@LINE_ENDS
@pytest.mark.parametrize("value, number", NUMBERS)
def test_blanks_after_a_number(end, value, number):
    pool = qarn.Pool(("ltm pool p {\n    members {\n        /Common/a:80 {\n            priority-group " + value
                      + "\n            ratio " + value + "\n        }\n    }\n    min-active-members " + value
                      + "\n    monitor /Common/m \n}\n").replace("\n", end))
    member = pool.members[0]
    assert (member.name.val(), member.ratio, member.priority_group, pool.min_active_members) == (
        ("/Common/a:80", 1, 0, 0) if number is None else ("/Common/a:80", number, number, number))
    # Text values keep their blanks.
    assert pool.monitor == "/Common/m "
    text = ("auth partition P {\n    default-route-domain " + value + "\n    description d \n}\n").replace("\n", end)
    if number is None:
        with pytest.raises(RuntimeError, match="^Parsing Error: "):
            qarn.partition(text)
        assert [p.name for p in qarn.LTM(text + FOLLOWER).partitions] == ["Common"]
    else:
        p = qarn.partition(text)
        assert (p.name, p.rd, p.description) == ("P", number, "d ")
        assert [(p.name, p.rd) for p in qarn.LTM(text).partitions] == [("P", number), ("Common", 0)]


# A double quote right after a brace opens a quoted stretch: its brace closes nothing.
@LINE_ENDS
def test_a_quote_after_a_brace_opens_a_quoted_stretch(end):
    virtual = qarn.Virtual('ltm virtual v {\n    metadata { note {"a}b"} }\n    pool /Common/p\n}\n'.replace("\n", end))
    assert virtual.pool.val() == "/Common/p"
    assert read('ltm pool /Common/p {\n    metadata { note {"a}b"} }\n    monitor m\n}\n', end) == [
        ("pool", "/Common/p", "m", 0, []), COMMON]


# A quoted record name whose closing quote is on a later line is no name: that record costs only
# itself, and the group and the stanza after it are read.
@LINE_ENDS
def test_a_record_name_does_not_run_across_a_line_end(end):
    text = ('ltm data-group internal /Common/d {\n    records {\n        "a\nb" { data x }\n    }\n'
            "    type string\n}\n")
    assert read(text + FOLLOWER, end) == [Q, ("dg", "/Common/d", "string", {}), COMMON]
    closed = text.replace('"a\nb"', '"a b"')
    assert read(closed + FOLLOWER, end) == [Q, ("dg", "/Common/d", "string", {"a b": "x"}), COMMON]
