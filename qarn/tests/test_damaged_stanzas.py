# A damaged stanza costs at most itself. In generated configurations of every kind, one stanza's
# body is replaced by damage (or damage is added between two stanzas): every other stanza must
# read exactly as in the text without the damaged one, and at most one object may come from it.
import random

import qarn
from stanza_damage import case, damage, damaged_lines, render

LISTS = ("virtual_servers", "pools", "snat_pools", "data_groups", "partitions")
CASES = 3000


def objects(text):
    ltm = qarn.LTM(text)
    return {kind: [obj.to_dict() for obj in getattr(ltm, kind)] for kind in LISTS}


def without_one(got, kind, name):
    """`got` without the objects of `kind` named `name`, and how many there were."""
    kept = {k: [e for e in v if not (k == kind and e["name"] == name)] for k, v in got.items()}
    return kept, len(got[kind]) - len(kept[kind])


def test_a_damaged_body_costs_no_other_stanza():
    for seed in range(CASES):
        stanzas, damaged, rng, end = case(seed)
        target = stanzas[damaged]
        clean = render(stanzas[:damaged] + stanzas[damaged + 1:], end)
        text = render(stanzas, end, replaced={damaged: damage(rng, target)})
        rest, from_damaged = without_one(objects(text), target.kind, target.name)
        assert from_damaged <= 1, (seed, text)
        assert rest == objects(clean), (seed, text)


def test_damage_between_stanzas_costs_nothing():
    for seed in range(CASES // 3):
        stanzas, _, rng, end = case(seed)
        at = rng.randint(0, len(stanzas))
        text = render(stanzas, end, inserted={at: damaged_lines(rng)})
        assert objects(text) == objects(render(stanzas, end)), (seed, text)


def test_the_generated_configurations_read_whole():
    # The property would hold trivially if the clean texts lost their stanzas.
    for seed in range(50):
        stanzas, _, _, end = case(seed)
        got = objects(render(stanzas, end))
        for stanza in stanzas:
            if stanza.kind is not None:
                assert [e for e in got[stanza.kind] if e["name"] == stanza.name], (seed, stanza.name)


def test_the_damage_holds_no_stanza_line():
    rng = random.Random(7)
    for _ in range(2000):
        for line in damaged_lines(rng):
            assert not line.startswith(("ltm ", "auth ")) and "ltm" not in line and "auth" not in line
