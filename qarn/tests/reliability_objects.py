# One object of every record class, with every field set, for the reliability tests: a
# configuration of our own read through LTM, plus the classes that only hang off it.
import types

import qarn

CONFIG = """\
auth partition Tenant {
    default-route-domain 7
    description "tenant"
}
ltm data-group internal /Tenant/hosts {
    description "hosts"
    records {
        a.example.net {
            data b.example.net
        }
        c.example.net { }
    }
    type string
}
ltm pool /Tenant/web {
    description "web"
    load-balancing-mode ratio-member
    members {
        /Tenant/10.0.0.1:80 {
            address 10.0.0.1
            priority-group 2
            ratio 3
            session user-disabled
            state user-down
            monitor /Common/http
        }
        /Tenant/app.example.net:443 {
            fqdn {
                autopopulate enabled
                name app.example.net
            }
        }
    }
    min-active-members 1
    monitor /Common/http
}
ltm snatpool /Tenant/out {
    members {
        /Tenant/10.9.0.1
        /Tenant/10.9.0.2
    }
    partition Tenant
}
ltm virtual /Tenant/vs {
    creation-time 2024-01-02:03:04:05
    description "front"
    destination /Tenant/10.0.0.10%7:443
    ip-protocol tcp
    mask 255.255.255.255
    persist {
        /Common/cookie {
            default yes
        }
    }
    fallback-persistence /Common/source_addr
    policies {
        /Tenant/pol { }
    }
    pool /Tenant/web
    profiles {
        /Common/http { }
        /Common/clientssl {
            context clientside
        }
    }
    rules {
        /Tenant/rule
    }
    security-log-profiles {
        "Log all"
    }
    source 0.0.0.0/0
    source-address-translation {
        pool /Tenant/out
        type snat
    }
    translate-address enabled
    translate-port enabled
    vlans {
        /Common/external
    }
    vlans-enabled
    fw-enforced-policy /Tenant/fw
}
"""


def sample_objects():
    """Fresh objects of every class that has record methods, by class name."""
    ltm = qarn.LTM(CONFIG)
    virtual = ltm.virtual_servers[0]
    pool = ltm.pools[0]
    member = pool.members[1]
    return {
        "LTM": ltm,
        "partition": ltm.partitions[0],
        "Virtual": virtual,
        "Profile": virtual.profiles[1],
        "Snat": virtual.snat,
        "Pool": pool,
        "PoolMember": member,
        "MemberFqdn": member.fqdn,
        "SnatPool": ltm.snat_pools[0],
        "DataGroup": ltm.data_groups[0],
    }


def data_attributes(obj):
    """The attribute names of an object that are fields, not methods (some are write-only)."""
    return [name for name, member in vars(type(obj)).items()
            if isinstance(member, types.GetSetDescriptorType)]


def snapshot(obj):
    """Everything a caller can see of an object: its dict form and every readable field."""
    def plain(value):
        if isinstance(value, qarn.LtmPath):
            return ("path", value.val())
        if isinstance(value, (list, tuple)):
            return type(value)(plain(v) for v in value)
        if isinstance(value, dict):
            return {k: plain(v) for k, v in value.items()}
        if hasattr(value, "to_dict"):
            return (type(value).__name__, value.to_dict())
        if type(value).__name__ == "Persistence":
            return ("Persistence", value.name, value.default)
        return value

    fields = {}
    for name in data_attributes(obj):
        try:
            fields[name] = plain(getattr(obj, name))
        except AttributeError:  # write-only
            pass
    return obj.to_dict(), fields
