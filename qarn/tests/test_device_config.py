# A configuration written the way the device writes it, with what surrounds the five kinds in real
# files: LTM must find every virtual server, pool, snat pool, data group and partition in it, with
# the values of their one-line attributes, from the text as saved (LF) and as a Windows editor
# saves it (CRLF and a byte-order mark); and every output form must read back the same records.
from pathlib import Path

import pytest

import qarn

CONFIG = (Path(__file__).parent / "data" / "device_config.conf").read_text(encoding="utf-8")

# Written from the file by hand, not from what the parser gives: (name, one-line attributes).
PARTITIONS = [
    ("Common", {"default-route-domain": 0, "description": '"Repository for system objects and shared objects."'}),
    ("Tenant_A", {"default-route-domain": 10, "description": '"Tenant A { retail }"'}),
    ("Tenant_B", {"default-route-domain": 20}),
]
VIRTUAL_SERVERS = [
    ("/Common/web_vs", {"destination": "/Common/198.51.100.20:80", "description": '"Public web { front }"',
                        "ip-protocol": "tcp", "mask": "255.255.255.255", "pool": "/Common/web_pool",
                        "source": "0.0.0.0/0", "translate_address": "enabled", "translate_port": "enabled",
                        "creation-time": "2024-03-01:10:15:00", "last-modified-time": "2024-03-02:08:00:00",
                        "security_log_profiles": ["/Common/Log illegal requests", "/Common/local-dos"],
                        "rules": ["/Common/redirect_rule"], "vlans": ["/Common/external"]}),
    ("/Tenant_A/app.app/app_vs", {"destination": "/Tenant_A/2001:db8::20%10.443", "description": '"App { v6 }"',
                                  "ip-protocol": "tcp", "mask": "ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff",
                                  "pool": "/Tenant_A/app.app/app_pool", "source": "::/0",
                                  "security_log_profiles": ["/Common/Log all requests"]}),
    ("/Common/redirect_vs", {"destination": "/Common/198.51.100.20:8080", "description": '"HTTP to HTTPS"',
                             "ip-protocol": "tcp", "mask": "255.255.255.255", "source": "0.0.0.0/0",
                             "disabled": True}),
    ("/Tenant_B/legacy_vs", {"destination": "/Tenant_B/10.20.0.100%20:8443", "ip-protocol": "tcp",
                             "pool": "/Tenant_B/legacy_pool", "source": "0.0.0.0/0"}),
]
POOLS = [
    ("/Common/web_pool", {"description": '"Web farm { main }"', "load-balancing-mode": "least-connections-member",
                          "min-active-members": 1,
                          "monitor": "min 1 of { /Common/http_health /Common/tcp_half }"},
     [("/Common/10.10.1.11:80", {"destination": "10.10.1.11", "session": "monitor-enabled", "state": "up"}),
      ("/Common/10.10.1.12:80", {"destination": "10.10.1.12", "priority-group": 2, "ratio": 3,
                                 "state": "checking"})]),
    ("/Tenant_A/app.app/app_pool", {"monitor": "/Common/https", "partition": "Tenant_A"},
     [("/Tenant_A/app.example.net:443", {"fqdn": {"autopopulate": "enabled", "name": "app.example.net"}}),
      ("/Tenant_A/2001:db8::31%10.443", {"destination": "2001:db8::31%10"})]),
    ("/Common/empty_pool", {"monitor": "/Common/gateway_icmp"}, []),
    ("/Tenant_B/legacy_pool", {"description": '"legacy { v1 }"', "monitor": "/Common/tcp", "partition": "Tenant_B"},
     [("/Tenant_B/10.20.0.5%20:8443", {"destination": "10.20.0.5%20", "monitor": "/Common/tcp"})]),
]
SNAT_POOLS = [
    ("/Common/outbound_snat", ["/Common/198.51.100.30", "/Common/198.51.100.31"]),
    ("/Tenant_A/app.app/app_snat", ["/Tenant_A/2001:db8::40%10"]),
    ("/Tenant_B/legacy_snat", ["/Tenant_B/10.20.0.200%20"]),
]


def data_groups(newline):
    return [
        ("/Common/redirects", "string", "", {
            "/old path/index.html": "/new/index.html",
            '/promo \\"spring\\"': '/sale/\\"spring\\"',
            "/about": "line one" + newline + "line two",
            "/blank": "",
            "3128": "637559468",
            "8080": "proxy { alt }",
        }),
        ("/Common/private_nets", "ip", "", {"10.0.0.0/8": "", "172.16.0.0/12": "internal", "192.168.0.0/16": ""}),
        ("/Tenant_A/app.app/app_hosts", "string", "hosts { per app }",
         {"api.example.net": "/Tenant_A/app.app/app_pool", "www.example.net": "/Common/web_pool"}),
        ("/Common/ports", "integer", "", {"443": "https", "80": "http"}),
    ]


def has(record, expected):
    d = record.to_dict()
    return {key: d.get(key) for key in expected} == expected


@pytest.mark.parametrize("text,newline", [
    (CONFIG, "\n"),
    ("\ufeff" + CONFIG.replace("\n", "\r\n"), "\r\n"),
], ids=["lf", "crlf-bom"])
def test_finds_every_object_with_its_values(text, newline):
    ltm = qarn.LTM(text)
    assert [p.name for p in ltm.partitions] == [name for name, _ in PARTITIONS]
    for p, (_, expected) in zip(ltm.partitions, PARTITIONS):
        assert has(p, expected), p.to_dict()
    assert [v.name.val() for v in ltm.virtual_servers] == [name for name, _ in VIRTUAL_SERVERS]
    for v, (_, expected) in zip(ltm.virtual_servers, VIRTUAL_SERVERS):
        assert has(v, expected), v.to_dict()
    assert [p.name.val() for p in ltm.pools] == [name for name, _, _ in POOLS]
    for p, (_, expected, members) in zip(ltm.pools, POOLS):
        assert has(p, expected), p.to_dict()
        assert [m.name.val() for m in p.members] == [name for name, _ in members]
        for m, (_, member_expected) in zip(p.members, members):
            assert has(m, member_expected), m.to_dict()
    assert [(s.name.val(), s.members) for s in ltm.snat_pools] == SNAT_POOLS
    assert [(d.name.val(), d.type, d.description, d.records) for d in ltm.data_groups] == data_groups(newline)


def test_every_output_form_reads_back_exactly():
    ltm = qarn.LTM(CONFIG)
    expected = ltm.to_dict()
    assert qarn.LTM.from_json(ltm.to_json()).to_dict() == expected
    assert qarn.LTM.from_yaml(ltm.to_yaml()).to_dict() == expected
    assert qarn.LTM.from_toml(ltm.to_toml()).to_dict() == expected


@pytest.mark.parametrize("make,text,name", [
    (qarn.Virtual, "ltm virtual /Common/v {\n    pool /Common/p\n}", "/Common/v"),
    (qarn.Pool, "ltm pool /Common/p {\n    monitor /Common/http\n}", "/Common/p"),
    (qarn.SnatPool, "ltm snatpool /Common/s {\n    members {\n        /Common/10.0.0.1\n    }\n}", "/Common/s"),
])
def test_text_constructors_drop_one_byte_order_mark(make, text, name):
    assert make("\ufeff" + text).name.val() == name
    # Only one, at the very start: the error text shows what follows it.
    with pytest.raises(RuntimeError) as info:
        make("\ufeff\ufeff" + text)
    assert info.value.args[0].startswith('Parsing Error: Error { input: "\\u{feff}ltm ')
