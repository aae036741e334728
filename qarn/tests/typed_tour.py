# The README's tour as a program, checked by `mypy --strict` against the installed types and
# run against the module, so that the types and the values they describe cannot drift apart.
# The last part makes calls that the module refuses: each carries the ignore comment of the
# error that the checker must report, and --strict reports an ignore comment that is not used.
from __future__ import annotations

import functools
from pathlib import Path

import qarn

EXAMPLE = Path(__file__).resolve().parents[2] / "examples" / "example.conf"


# DataGroup is a class of the stub but not an attribute of the module: it can stand in this
# signature because the future import above keeps every annotation of the file unevaluated.
def hosts(group: qarn.DataGroup) -> list[str]:
    return list(group.records)


def tour() -> None:
    config = qarn.LTM(EXAMPLE.read_text())
    print(config)
    names: list[tuple[str, int]] = [(p.name, p.rd) for p in config.partitions]
    assert names == [("Common", 0), ("Tenant_A", 2)]

    pools: dict[str, qarn.Pool] = {pool.get_full_path("Common"): pool for pool in config.pools}
    for vs in config.virtual_servers:
        partition: str = vs.name.partition("Common")
        pool = pools[vs.pool.full_path(partition)]
        port: int | None = vs.destination.port()
        print(vs.name.val(), "port", port, "->", pool.name.val(), pool.lb_mode)
        for member in pool.members:
            shown: str = member.get_dest_ip() or member.fqdn.name
            ratio: int = member.ratio
            print("   ", member.name.val(), shown, "ratio", ratio)
    path = qarn.LtmPath("/Tenant_A/10.2.0.100%2:http")
    parts: tuple[str | None, str | None, int | None, int | None] = (
        path.partition(), path.address(), path.rd(), path.port())
    assert parts == ("Tenant_A", "10.2.0.100", 2, 80)

    # Every read is a copy: change the copy and assign it back.
    config.pools[0].min_active_members = 1
    pool_list = config.pools
    members = pool_list[0].members
    members[2].state = "user-up"
    pool_list[0].members = members
    pool_list[0].min_active_members = 1
    config.pools = pool_list
    assert (config.pools[0].min_active_members, config.pools[0].members[2].state) == (1, "user-up")

    app_pool = config.pools[2]
    texts: list[str] = [app_pool.to_json(), app_pool.to_yaml(), app_pool.to_toml()]
    print(*texts, sep="\n")
    group: qarn.DataGroup = config.data_groups[1]
    records: dict[str, str] = group.records
    assert group.to_dict()["records"] == records
    assert hosts(group) == ["old.example.net", "shop.example.net"]
    print(app_pool.members[0].try_to_csv(), end="")
    try:
        app_pool.try_to_csv()
    except ValueError as error:
        assert str(error) == "Failed to convert to CSV"

    for read in (qarn.LTM.from_yaml(config.to_yaml()), qarn.LTM.from_json(config.to_json()),
                 qarn.LTM.from_toml(config.to_toml())):
        assert read.to_dict() == config.to_dict()
    new = qarn.Pool.from_yaml("name: /Common/new_pool\nmembers:\n- name: /Common/10.9.0.1:80\n")
    assert (new.lb_mode, new.members[0].ratio, new.members[0].fqdn.name) == ("round-robin", 1, "none")

    # Assigned in another type than it reads as, and assigned without being readable.
    vs = config.virtual_servers[0]
    vs.pool = "/Common/api_pool"
    assert vs.pool == qarn.LtmPath("/Common/api_pool")
    new.partition = "Tenant_A"
    assert '"partition":"Tenant_A"' in new.to_json()
    policies: list[tuple[str, list[str]]] = [("/Common/asm", ["/Common/rule_a"])]
    vs.policies = policies
    vs.vlans = ("/Common/external", "/Common/internal")
    assert vs.vlans == ["/Common/external", "/Common/internal"]
    persist: qarn.Persistence | None = vs.persist
    profiles: list[qarn.Profile] = vs.profiles
    print(persist, profiles)


# A path is not hashable, which the stub says, so a checker refuses it where a hashable value is
# asked for: as an argument of a function memoised by lru_cache.
@functools.lru_cache
def cached_port(path: qarn.LtmPath) -> int | None:
    return path.port()


def refused() -> None:
    path = qarn.LtmPath("/Common/a")
    try:
        path < path  # type: ignore[operator]
    except TypeError:
        pass
    else:
        raise AssertionError("LtmPath ordered")
    try:
        cached_port(path)  # type: ignore[arg-type]
    except TypeError:
        pass
    else:
        raise AssertionError("LtmPath hashed")
    # mypy does not check the keys of a dict display, so this passes it and fails at run time.
    try:
        {path: 1}
    except TypeError:
        pass
    else:
        raise AssertionError("LtmPath a dict key")
    pool = qarn.Pool.from_json('{"name": "/Common/p"}')
    try:
        pool.partition.upper()  # type: ignore[attr-defined]
    except AttributeError:
        pass
    else:
        raise AssertionError("Pool.partition read")
    vs = qarn.Virtual.new_default()
    try:
        vs.name = path  # type: ignore[assignment]
    except TypeError:
        pass
    else:
        raise AssertionError("Virtual.name took an LtmPath")
    try:
        qarn.PoolMember.new_default().name = "/Common/a:80"  # type: ignore[assignment]
    except TypeError:
        pass
    else:
        raise AssertionError("PoolMember.name took a str")
    try:
        class Mine(qarn.LTM):  # type: ignore[misc]
            pass
    except TypeError:
        pass
    else:
        raise AssertionError("LTM subclassed")


if __name__ == "__main__":
    tour()
    refused()
