# What the tests of the formats share: the record classes by name, for the tests that go
# through the readers of every class; the single-argument RuntimeError that every reader raises
# on a bad text; and the dict form with the tuples that the formats cannot hold made lists.
import pytest

import qarn

FULL_VS = """ltm virtual /Common/vs {
    destination /Common/10.0.0.1:80
    ip-protocol tcp
    mask 255.255.255.255
    persist {
        /Common/source_addr {
            default yes
        }
    }
    profiles {
        /Common/tcp { }
    }
}
"""


def record_classes():
    # Profile, DataGroup and Persistence are met only as attribute values.
    vs = qarn.Virtual(FULL_VS)
    group = qarn.LTM("ltm data-group internal /Common/dg {\n    type string\n}\n").data_groups[0]
    return {"LTM": qarn.LTM, "partition": qarn.partition, "Virtual": qarn.Virtual, "Profile": type(vs.profiles[0]),
            "Snat": qarn.Snat, "Pool": qarn.Pool, "PoolMember": qarn.PoolMember, "MemberFqdn": qarn.MemberFqdn,
            "SnatPool": qarn.SnatPool, "DataGroup": type(group), "Persistence": type(vs.persist)}


def failure(read, text):
    with pytest.raises(RuntimeError) as caught:
        read(text)
    assert len(caught.value.args) == 1 and caught.value.__cause__ is None
    return caught.value.args[0]


def as_lists(value):
    # The dict form makes a policy pair a tuple; JSON, TOML and YAML have only arrays.
    if isinstance(value, dict):
        return {k: as_lists(v) for k, v in value.items()}
    if isinstance(value, (list, tuple)):
        return [as_lists(v) for v in value]
    return value
