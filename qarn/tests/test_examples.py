# The scripts of examples/ run as a user runs them, on the example configuration and on one of
# the test's own, and the README's sessions run as written, so that a change of the module
# that breaks them shows here.
import csv
import doctest
import io
import subprocess
import sys
from pathlib import Path

import yaml

ROOT = Path(__file__).resolve().parents[2]
EXAMPLES = ROOT / "examples"


def run(script, *args):
    done = subprocess.run([sys.executable, str(EXAMPLES / script), *map(str, args)],
                          capture_output=True, text=True, timeout=60)
    assert done.returncode == 0, done.stderr
    return done


def test_list_virtual_servers():
    out = run("list_virtual_servers.py").stdout
    assert out.splitlines()[:5] == [
        "/Common/web_vs  /Common/198.51.100.10:443  (enabled)",
        "    pool /Common/web_pool, least-connections-member, 3 member(s)",
        "        /Common/10.1.20.11:80  address 10.1.20.11  (priority group 10)",
        "        /Common/10.1.20.12:80  address 10.1.20.12  (priority group 10, ratio 2)",
        "        /Common/10.1.20.13:80  address 10.1.20.13  (user-disabled, user-down)",
    ]
    assert "        /Common/api.example.net:8443  fqdn api.example.net\n" in out
    assert "/Tenant_A/app_vs  /Tenant_A/10.2.0.100%2:80  (disabled)\n" in out


# A pool referred to without its partition lives in the virtual server's partition; a pool
# that is not there and a virtual server without a pool are said so.
def test_list_virtual_servers_resolves_pools_in_the_servers_partition(tmp_path):
    conf = tmp_path / "t.conf"
    conf.write_text(
        "ltm pool /T/p {\n    members {\n        /T/10.0.0.1:80 {\n            address 10.0.0.1\n"
        "        }\n    }\n}\n"
        "ltm virtual /T/a {\n    destination /T/10.0.0.9:80\n    pool p\n}\n"
        "ltm virtual /T/b {\n    destination /T/10.0.0.9:81\n    pool /T/gone\n}\n"
        "ltm virtual /T/c {\n    destination /T/10.0.0.9:82\n}\n")
    assert run("list_virtual_servers.py", conf).stdout.splitlines() == [
        "/T/a  /T/10.0.0.9:80  (enabled)",
        "    pool /T/p, round-robin, 1 member(s)",
        "        /T/10.0.0.1:80  address 10.0.0.1",
        "/T/b  /T/10.0.0.9:81  (enabled)",
        "    pool /T/gone: not in this configuration",
        "/T/c  /T/10.0.0.9:82  (enabled)",
        "    no pool",
    ]


def test_export_pools_csv(tmp_path):
    rows = list(csv.DictReader(io.StringIO(run("export_pools_csv.py").stdout)))
    assert [(r["pool"], r["name"]) for r in rows] == [
        ("/Common/web_pool", "/Common/10.1.20.11:80"),
        ("/Common/web_pool", "/Common/10.1.20.12:80"),
        ("/Common/web_pool", "/Common/10.1.20.13:80"),
        ("/Common/api_pool", "/Common/api.example.net:8443"),
        ("/Tenant_A/app_pool", "/Tenant_A/10.2.0.5%2:8080"),
    ]
    assert (rows[1]["priority-group"], rows[1]["ratio"]) == ("10", "2")
    assert (rows[2]["session"], rows[2]["state"]) == ("user-disabled", "user-down")
    assert (rows[3]["fqdn-autopopulate"], rows[3]["fqdn-name"]) == ("enabled", "api.example.net")
    assert rows[0]["fqdn-name"] == ""

    # A pool without members keeps a row; a value with a comma comes back whole.
    conf = tmp_path / "t.conf"
    conf.write_text("ltm pool /Common/empty {\n}\n"
                    "ltm pool /Common/p {\n    members {\n        /Common/h:80 {\n"
                    "            address 10.0.0.1\n            monitor a,b\n        }\n    }\n}\n")
    rows = list(csv.DictReader(io.StringIO(run("export_pools_csv.py", conf).stdout)))
    assert [(r["pool"], r["name"], r["monitor"]) for r in rows] == [
        ("/Common/empty", "", ""), ("/Common/p", "/Common/h:80", "a,b")]


def test_yaml_round_trip():
    done = run("yaml_round_trip.py")
    document = yaml.safe_load(done.stdout)
    assert [vs["name"] for vs in document["virtual_servers"]] == [
        "/Common/web_vs", "/Common/api_vs", "/Tenant_A/app_vs"]
    assert done.stderr.endswith(
        "of YAML: partitions: 2, virtual_servers: 3, pools: 3, snat_pools: 1, data_groups: 2\n")


# The tour opens examples/example.conf by its path from the root of the clone, as a user does.
def test_readme_sessions(monkeypatch):
    monkeypatch.chdir(ROOT)
    failed, attempted = doctest.testfile(str(ROOT / "README.md"), module_relative=False)
    assert attempted > 0 and failed == 0
