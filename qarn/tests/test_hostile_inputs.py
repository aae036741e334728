# Hostile inputs end in a result or an ordinary exception (never the panic exception, never a
# crash), within memory: deep nesting in every format and in configuration text, long lines
# and names, NUL bytes and lone surrogates, a large configuration, YAML alias bombs, and a
# hash key of each process's own for the tables keyed by input text.
import os
import resource
import subprocess

import pytest

import qarn
from reliability_objects import sample_objects

KINDS = [type(obj) for obj in sample_objects().values()]
TEXT_CONSTRUCTORS = [qarn.LTM, qarn.Virtual, qarn.Pool, qarn.SnatPool, qarn.partition]
DEPTH = 100000


def outcome(call, *args):
    """The result, or the ordinary exception's type; BaseException-only (the panic) escapes."""
    try:
        return call(*args)
    except Exception as error:  # noqa: BLE001
        return type(error)


def peak_mb():
    return resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024


DEEP_FORMAT_TEXTS = {
    "from_json": ["[" * DEPTH, '{"a":' * DEPTH, '{"name":"n","x":' + "[" * DEPTH + "]" * DEPTH + "}"],
    "from_yaml": ["[" * DEPTH, "{a: " * DEPTH, "name: n\nx: " + "[" * DEPTH + "]" * DEPTH,
                  "".join("  " * i + "- \n" for i in range(2000))],
    "from_toml": ["a = " + "[" * DEPTH, "a = " + "{b = " * DEPTH, "[" + "a." * DEPTH + "a]\n",
                  "a" + ".a" * DEPTH + " = 1\nname = 'n'\n"],
}


@pytest.mark.parametrize("method", list(DEEP_FORMAT_TEXTS))
def test_deep_nesting_in_each_format(method):
    for kind in KINDS:
        for text in DEEP_FORMAT_TEXTS[method]:
            result = outcome(getattr(kind, method), text)
            assert result is RuntimeError or isinstance(result, kind), (kind, text[:20])


def test_deep_nesting_in_configuration_text():
    texts = ["ltm pool /Common/p {\n" + "x {\n" * DEPTH + "}\n" * DEPTH + "}\n",
             "ltm virtual /Common/v {\n" + "{ " * DEPTH + "}\n",
             "{\n" * DEPTH,
             "ltm pool /Common/p {\n    members {\n" + "m {\n" * DEPTH]
    for text in texts:
        for kind in TEXT_CONSTRUCTORS:
            result = outcome(kind, text)
            assert result is RuntimeError or isinstance(result, kind)
    assert len(qarn.LTM(texts[0]).pools) == 1


def test_long_lines_and_names():
    long = "n" * 2_000_000
    pool = qarn.Pool(f"ltm pool /Common/{long} {{\n    description {long}\n}}\n")
    assert pool.name.name() == long and pool.description == long
    ltm = qarn.LTM(f"ltm snatpool /Common/s {{\n    members {{\n        {long}\n    }}\n}}\n")
    assert ltm.snat_pools[0].members == [long]
    assert qarn.LtmPath(f"/Common/{long}:80").name() == long
    for text in (pool.to_json(), pool.to_yaml(), pool.to_toml()):
        assert long in text
    assert type(pool).from_json(pool.to_json()).to_dict() == pool.to_dict()


NUL_TEXTS = ["auth partition a\x00b {\n}\n", "ltm pool /Common/p\x00 {\n    description a\x00b\n}\n",
             "\x00" * 1000, "ltm snatpool /Common/s {\n    members {\n        a\x00\n    }\n}\n"]
SURROGATES = ["\ud800", "a\udfffb", "ltm pool /Common/\udc80 {\n}\n"]


def test_nul_bytes_and_lone_surrogates_in_str_arguments():
    for text in NUL_TEXTS + SURROGATES:
        for kind in TEXT_CONSTRUCTORS:
            result = outcome(kind, text)
            assert result in (RuntimeError, UnicodeEncodeError) or isinstance(result, kind)
        for kind in KINDS:
            for method in ("from_json", "from_yaml", "from_toml"):
                result = outcome(getattr(kind, method), text)
                assert result in (RuntimeError, UnicodeEncodeError), (kind, method, text)
        path = outcome(qarn.LtmPath, text)
        assert path is UnicodeEncodeError or isinstance(path, qarn.LtmPath)
    partition = qarn.partition("auth partition a {\n}")
    partition.description = "a\x00b"
    for write, read in ((partition.to_json, qarn.partition.from_json),
                        (partition.to_yaml, qarn.partition.from_yaml),
                        (partition.to_toml, qarn.partition.from_toml)):
        assert read(write()).description == "a\x00b"
    before = partition.to_dict()
    with pytest.raises(UnicodeEncodeError):
        partition.description = "\ud800"
    assert partition.to_dict() == before


def test_large_configuration_text():
    # 100 MB, the size of the largest configurations that users bring.
    stanza = ("ltm pool /Common/pool_{0} {{\n    members {{\n        /Common/10.0.{1}.{2}:80 {{\n"
              "            address 10.0.{1}.{2}\n        }}\n    }}\n    monitor /Common/http\n}}\n"
              "ltm virtual /Common/vs_{0} {{\n    destination /Common/10.1.{1}.{2}:443\n"
              "    ip-protocol tcp\n    pool /Common/pool_{0}\n    profiles {{\n"
              "        /Common/http {{ }}\n    }}\n}}\nsys unknown {0} {{\n    x y\n}}\n")
    parts, size, i = [], 0, 0
    while size < 100 * 1000 * 1000:
        parts.append(stanza.format(i, i // 250 % 250, i % 250))
        size += len(parts[-1])
        i += 1
    ltm = qarn.LTM("".join(parts))
    assert len(ltm.pools) == len(ltm.virtual_servers) == i
    assert ltm.pools[-1].members[0].get_dest_ip().startswith("10.0.")


BILLION_LAUGHS = "a: &a [x, x, x, x, x, x, x, x, x]\n" + "".join(
    f"{chr(98 + i)}: &{chr(98 + i)} [" + ", ".join([f"*{chr(97 + i)}"] * 9) + "]\n" for i in range(8))


def test_yaml_alias_bombs():
    start = peak_mb()
    bombs = [BILLION_LAUGHS,
             BILLION_LAUGHS + "name: n\nmembers: *i\n",
             BILLION_LAUGHS + "name: n\nvlans: *i\nrecords: {k: *i}\n",
             BILLION_LAUGHS.replace("\n", "\n", 1) + "partitions: *i\nvirtual_servers: *i\npools: *i\n"
             "snat_pools: *i\ndata_groups: *i\n",
             "&a [*a]", "a: &a {b: *a}\nname: *a\n"]
    for kind in KINDS:
        for bomb in bombs:
            result = outcome(kind.from_yaml, bomb)
            assert result is RuntimeError or isinstance(result, kind)
    assert peak_mb() - start < 512


def test_each_process_hashes_with_a_key_of_its_own():
    probe = os.path.join(os.path.dirname(__file__), "..", "..", os.environ.get("QARN_BUILD", "build"),
                         "tolvek", "hash_probe")
    keys = ["10.0.0.1", "10.0.0.1", "name"]
    first, second = (subprocess.run([probe, *keys], check=True, capture_output=True, text=True).stdout.split()
                     for _ in range(2))
    assert first[0] == first[1] and second[0] == second[1]
    assert first[0] != second[0] and first[2] != second[2]
