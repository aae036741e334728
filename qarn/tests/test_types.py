# The type stub against the built module. stubtest checks names, signatures and @final; what it
# cannot see is checked here: the type of every attribute against the values that a full
# configuration gives, which attributes can be written or only written, the hooks, and the
# signatures whose text the interpreter cannot parse. A missing mypy fails these tests: it is
# one of the packages that tools/install-deps.sh installs.
import ast
import gc
import os
import re
import subprocess
import sys
from pathlib import Path

import pytest

import qarn
from format_support import record_classes

ROOT = Path(__file__).resolve().parents[2]
STUBS = ROOT / "qarn" / "stubs"
STUB = STUBS / "qarn-stubs" / "__init__.pyi"
ALLOWLIST = STUBS / "stubtest-allowlist.txt"
TOUR = Path(__file__).resolve().parent / "typed_tour.py"

# Every field present, lists of more than one entry, nested records filled.
CONFIG = """\
# a configuration with every field that the classes hold
auth partition Tenant_B {
    default-route-domain 3
    description "shop tenant"
}
ltm data-group internal /Tenant_B/hosts {
    description "hosts { shop }"
    records {
        shop.example.net {
            data /Tenant_B/shop_pool
        }
        www.example.net { }
    }
    type string
}
ltm pool /Tenant_B/shop_pool {
    description "shop servers"
    load-balancing-mode ratio-member
    members {
        /Tenant_B/192.0.2.11%3:8443 {
            address 192.0.2.11%3
            monitor /Common/tcp
            priority-group 2
            ratio 3
            session user-disabled
            state user-down
        }
        /Tenant_B/shop.example.net:8443 {
            fqdn {
                autopopulate enabled
                name shop.example.net
            }
        }
    }
    min-active-members 1
    monitor /Common/https
}
ltm snatpool /Tenant_B/shop_snat {
    members {
        /Tenant_B/192.0.2.200%3
        /Tenant_B/192.0.2.201%3
    }
    partition Tenant_B
}
ltm virtual /Tenant_B/shop_vs {
    creation-time 2025-01-05:09:00:00
    description "shop front"
    destination /Tenant_B/192.0.2.40%3:443
    disabled
    fallback-persistence /Common/source_addr
    fw-enforced-policy /Tenant_B/fw_shop
    ip-protocol tcp
    last-modified-time 2025-02-06:10:30:15
    mask 255.255.255.255
    persist {
        /Common/cookie {
            default yes
        }
    }
    policies {
        /Tenant_B/asm_shop {
            /Tenant_B/rule_a
            /Tenant_B/rule_b
        }
        /Tenant_B/empty_policy { }
    }
    pool /Tenant_B/shop_pool
    profiles {
        /Common/http { }
        /Common/clientssl {
            context clientside
        }
    }
    rules {
        /Tenant_B/rule_one
        /Tenant_B/rule_two
    }
    security-log-profiles {
        /Common/Log_illegal_requests
        /Common/local-dos
    }
    source 0.0.0.0%3/0
    source-address-translation {
        pool /Tenant_B/shop_snat
        type snat
    }
    translate-address enabled
    translate-port disabled
    vlans {
        /Common/external
        /Common/internal
    }
    vlans-enabled
}
"""


def stub_classes():
    tree = ast.parse(STUB.read_text())
    return {node.name: node for node in tree.body if isinstance(node, ast.ClassDef) and not node.name.startswith("_")}


STUB_CLASSES = stub_classes()


def runtime_classes():
    classes = {name: getattr(qarn, name) for name in qarn.__all__}
    classes.update(record_classes())
    # Reachable only from a raised instance, or as here from the collector.
    classes["PanicException"], = [o for o in gc.get_objects()
                                  if isinstance(o, type) and o.__module__ == "qarn" and o.__name__ == "PanicException"]
    return classes


def instances():
    # Each class with a full value and an empty one.
    config = qarn.LTM(CONFIG)
    vs, pool = config.virtual_servers[0], config.pools[0]
    assert (len(config.partitions), len(config.virtual_servers), len(config.pools), len(config.snat_pools),
            len(config.data_groups)) == (2, 1, 1, 1, 1)
    assert len(vs.policies) == len(vs.profiles) == 2 and vs.persist is not None
    classes = record_classes()
    return {
        "LTM": [config, qarn.LTM.new_default()],
        "partition": config.partitions,
        "Virtual": [vs, qarn.Virtual.new_default()],
        "Profile": [*vs.profiles, classes["Profile"]()],
        "Persistence": [vs.persist],
        "Snat": [vs.snat, qarn.Snat()],
        "Pool": [pool, qarn.Pool.from_json('{"name": "p"}')],
        "PoolMember": [*pool.members, qarn.PoolMember.new_default()],
        "MemberFqdn": [pool.members[1].fqdn, qarn.MemberFqdn("")],
        "SnatPool": [config.snat_pools[0], qarn.SnatPool.new_default()],
        "DataGroup": [config.data_groups[0], classes["DataGroup"]("/Common/empty", "ip")],
        "LtmPath": [qarn.LtmPath(text) for text in ("/Tenant_B/192.0.2.40%3:443", "/Common/a:nosuch", "web_pool", "", "no path at all")],
    }


def matches(value, annotation):
    """Whether `value` is of the annotated type (the forms the stub uses)."""
    if isinstance(annotation, ast.Constant) and annotation.value is None:
        return value is None
    if isinstance(annotation, ast.BinOp) and isinstance(annotation.op, ast.BitOr):
        return matches(value, annotation.left) or matches(value, annotation.right)
    if isinstance(annotation, ast.Name):
        if annotation.id == "Any":
            return True
        # Exactly the class, not a subclass: a bool is no int here.
        return type(value).__name__ == annotation.id and type(value).__module__ in ("builtins", "qarn")
    assert isinstance(annotation, ast.Subscript), ast.dump(annotation)
    outer = annotation.value.id
    args = annotation.slice.elts if isinstance(annotation.slice, ast.Tuple) else [annotation.slice]
    if outer == "list":
        return type(value) is list and all(matches(item, args[0]) for item in value)
    if outer == "tuple":
        return type(value) is tuple and len(value) == len(args) and all(map(matches, value, args))
    if outer == "dict":
        return type(value) is dict and all(matches(k, args[0]) and matches(v, args[1]) for k, v in value.items())
    raise AssertionError(f"no rule for {ast.unparse(annotation)}")


def attributes(cls_node):
    return {node.target.id: node.annotation for node in cls_node.body
            if isinstance(node, ast.AnnAssign) and not node.target.id.startswith("__")}


def methods(cls_node):
    """{name: [its declarations]}: one, or each overload in order."""
    declared = {}
    for node in cls_node.body:
        if isinstance(node, ast.FunctionDef):
            declared.setdefault(node.name, []).append(node)
    return declared


def decorators(function):
    return [ast.unparse(d) for d in function.decorator_list]


def as_tuples(value):
    # A list as the sequence that is not a list: tuples all the way down.
    return tuple(map(as_tuples, value)) if isinstance(value, (list, tuple)) else value


def comparable(items):
    # Records have no equality of their own; their dict forms compare.
    return [item.to_dict() if hasattr(item, "to_dict") else item for item in items]


def run_mypy(args, cwd):
    # The module of this build and the stub package on the path, as an installation has them;
    # the cache goes to the test's own directory.
    env = dict(os.environ, PYTHONPATH=os.pathsep.join([str(Path(qarn.__file__).parent), str(STUBS)]))
    done = subprocess.run([sys.executable, "-m", *args], capture_output=True, text=True, env=env, cwd=cwd,
                          timeout=600)
    assert done.returncode == 0, done.stdout + done.stderr
    return done


def test_stubtest_passes(tmp_path):
    run_mypy(["mypy.stubtest", "--allowlist", str(ALLOWLIST), "qarn"], tmp_path)


def test_the_tour_type_checks_strictly_and_runs(tmp_path):
    run_mypy(["mypy", "--strict", str(TOUR)], tmp_path)
    done = subprocess.run([sys.executable, str(TOUR)], capture_output=True, text=True, timeout=120)
    assert done.returncode == 0, done.stderr
    assert done.stdout.startswith("partitions: 2, virtual_servers: 3, pools: 3, snat_pools: 1, data_groups: 2\n")


def test_the_allowlist_names_exactly_the_classes_that_the_module_does_not_hold():
    listed = {line for line in ALLOWLIST.read_text().splitlines() if line and not line.startswith("#")}
    absent = {f"qarn.{name}" for name in STUB_CLASSES if not hasattr(qarn, name)}
    assert listed == absent == {"qarn.DataGroup", "qarn.Profile", "qarn.Persistence", "qarn.PanicException"}


@pytest.mark.parametrize("name", sorted(STUB_CLASSES))
def test_every_attribute_reads_and_writes_as_declared(name):
    cls = runtime_classes()[name]
    declared = attributes(STUB_CLASSES[name])
    # Every attribute of the class is declared; stubtest does not see one declared in excess.
    assert set(declared) == {k for k, v in vars(cls).items()
                             if type(v).__name__ == "getset_descriptor" and not k.startswith("__")}
    if not declared:
        return
    for obj in instances()[name]:
        for attr, annotation in declared.items():
            kind = annotation.value.id if isinstance(annotation, ast.Subscript) else None
            if kind == "_WriteOnly":
                with pytest.raises(AttributeError, match="not readable"):
                    getattr(obj, attr)
                assert ast.unparse(annotation.slice) == "str"
                setattr(obj, attr, "Tenant_B")
                continue
            value = getattr(obj, attr)
            if kind == "_ReadsAs":
                read_as, written_as = annotation.slice.elts
                assert matches(value, read_as), (name, attr, value)
                if ast.unparse(written_as) == "str":
                    # A path: assigned as its text, never as a path.
                    assert type(value) is qarn.LtmPath
                    with pytest.raises(TypeError):
                        setattr(obj, attr, value)
                    setattr(obj, attr, value.val())
                    assert getattr(obj, attr) == value
                    continue
                # A list: assigned as any sequence of its items, down to a policy's items.
                assert ast.unparse(written_as).replace("Sequence", "list") == ast.unparse(read_as)
                assert ast.unparse(read_as).startswith("list[")
                setattr(obj, attr, as_tuples(value))
                assert comparable(getattr(obj, attr)) == comparable(value)
                continue
            # Every list attribute is assigned any sequence, which a plain list[...] would refuse.
            assert kind != "list", (name, attr)
            assert matches(value, annotation), (name, attr, value, ast.unparse(annotation))
            setattr(obj, attr, value)


def text_signature_parameters(text):
    # "($self, default_partition:str=None)" -> [("default_partition", True)]; the interpreter
    # itself cannot parse the annotated form, so stubtest skips those methods.
    inner = text.strip()[1:-1]
    params = [p.strip() for p in inner.split(",") if p.strip() and not p.strip().startswith("$")]
    return [(re.split(r"[:=]", p)[0].strip(), "=" in p) for p in params]


def stub_arguments(function):
    """The parameters of a declaration, `self` left out, and how many of them have no default."""
    args = function.args
    assert not args.posonlyargs and not args.vararg and not args.kwonlyargs and not args.kwarg
    params = args.args if "staticmethod" in decorators(function) else args.args[1:]
    return params, len(params) - len(args.defaults)


def stub_parameters(functions):
    """[(name, has a default)] of a method over its overloads, which name the same parameters: a
    parameter has a default when one of them lets it be left out."""
    declared = [stub_arguments(function) for function in functions]
    names = [p.arg for p in declared[0][0]]
    assert all([p.arg for p in params] == names for params, _ in declared)
    assert (len(functions) > 1) == all("overload" in decorators(f) for f in functions)
    return [(n, any(i >= required for _, required in declared)) for i, n in enumerate(names)]


def overload_for(functions, args):
    """The first declaration that takes these positional arguments."""
    for function in functions:
        params, required = stub_arguments(function)
        if required <= len(args) <= len(params) and all(map(matches, args, [p.annotation for p in params])):
            return function
    raise AssertionError(f"no declaration of {functions[0].name} takes {args}")


@pytest.mark.parametrize("name", sorted(set(STUB_CLASSES) - {"PanicException"}))
def test_every_method_has_the_parameters_of_its_text_signature_and_its_return_type(name):
    cls = runtime_classes()[name]
    objects = instances()[name]
    declared = methods(STUB_CLASSES[name])
    # Snat's `__repr_` is not declared: a class body would mangle the name.
    runtime_methods = {k for k in vars(cls) if not (k.startswith("__") and k.endswith("__"))
                       and callable(getattr(cls, k))}
    assert {n for n in declared if not n.startswith("__")} == runtime_methods - {"__repr_"}
    # A class without a text signature has no constructor (Persistence).
    assert ("__new__" in declared) == (cls.__text_signature__ is not None)
    for method, functions in declared.items():
        if method == "__new__":
            assert stub_parameters(functions) == text_signature_parameters(cls.__text_signature__)
            continue
        if method.startswith("__"):
            continue
        runtime = getattr(cls, method)
        assert stub_parameters(functions) == text_signature_parameters(runtime.__text_signature__), method
        static = "staticmethod" in decorators(functions[0])
        results = []  # (arguments, result)
        for obj in objects:
            if static and method.startswith("from_"):
                results.append(([], runtime(getattr(obj, "to_" + method[5:])())))
            elif static:
                results.append(([], runtime()))
            else:
                for args in ([], ["Tenant_C"]) if stub_parameters(functions) else ([],):
                    try:
                        results.append((args, getattr(obj, method)(*args)))
                    except (RuntimeError, ValueError):
                        pass  # a refusal that the method states (no partition, no CSV form)
        assert results or method == "try_to_csv", method  # no CSV form for a record with a list
        for args, result in results:
            # The arguments of a static method are not the stub's parameters: a reader is given
            # the text that the record wrote.
            returns = functions[0].returns if static else overload_for(functions, args).returns
            assert matches(result, returns), (name, method, args, result)


# The interpreter's own entries behind == and != that refuse every ordering; they are no hooks.
ORDERINGS = {"__lt__", "__le__", "__gt__", "__ge__"}


@pytest.mark.parametrize("name", sorted(STUB_CLASSES))
def test_the_declared_hooks_are_the_classes_own(name):
    cls = runtime_classes()[name]
    node = STUB_CLASSES[name]
    declared = {n for n in methods(node) if n.startswith("__") and n != "__new__"}
    declared |= {n.target.id for n in node.body if isinstance(n, ast.AnnAssign) and n.target.id == "__hash__"}
    own = {k for k in vars(cls) if k.startswith("__") and k.endswith("__")}
    own -= {"__new__", "__doc__", "__module__", "__dict__", "__weakref__"}
    if name == "LtmPath":
        assert ORDERINGS <= own and vars(cls)["__hash__"] is None
        own -= ORDERINGS
        path = qarn.LtmPath("/Common/a")
        for op in ("<", "<=", ">", ">="):
            with pytest.raises(TypeError):
                eval(f"path {op} path")
        assert (path == qarn.LtmPath("/Common/a"), path != qarn.LtmPath("/Common/b"), path == "/Common/a") == (True, True, False)
    assert declared == own
    if name == "PanicException":
        assert [ast.unparse(b) for b in node.bases] == ["BaseException"] and cls.__bases__ == (BaseException,)
        return
    # Every class of the module refuses to be subclassed, as its @final says.
    assert decorators(node) == ["final"]
    with pytest.raises(TypeError):
        type("Sub", (cls,), {})
    for obj in instances()[name]:
        for hook in sorted(declared & {"__str__", "__repr__", "__len__", "__bool__"}):
            function, = methods(node)[hook]
            assert matches(getattr(obj, hook)(), function.returns), (name, hook)


# A list attribute is assigned any sequence of its items, but a str is refused by the module
# alone: a str is itself a Sequence[str], which no stub can rule out. mypy's verdict on each
# assignment (None: accepted), then what the module does with it.
LIST_ASSIGNMENTS = [
    ('vs.vlans = ["/Common/a", "/Common/b"]', None),
    ('vs.vlans = ("/Common/a",)', None),
    ('vs.vlans = "abc"', None),
    ('vs.rules = "abc"', None),
    ('vs.policies = [("p", "abc")]', None),
    ('snat.members = "abc"', None),
    ("vs.vlans = [1]", 'List item 0 has incompatible type "int"; expected "str"'),
    ("vs.vlans = None", 'Incompatible types in assignment (expression has type "None"'),
    ('vs.policies = [("p",)]', "List item 0 has incompatible type"),
]


def test_a_list_attribute_takes_any_sequence_and_a_checker_cannot_refuse_a_str(tmp_path):
    head = ["import qarn", 'vs = qarn.Virtual("ltm virtual /Common/v {\\n    destination /Common/1.1.1.1:80\\n}\\n")',
            'snat = qarn.SnatPool("ltm snatpool /Common/s {\\n    members {\\n        /Common/10.0.0.1\\n    }\\n}\\n")']
    program = tmp_path / "assignments.py"
    program.write_text("\n".join(head + [line for line, _ in LIST_ASSIGNMENTS]) + "\n")
    env = dict(os.environ, PYTHONPATH=os.pathsep.join([str(Path(qarn.__file__).parent), str(STUBS)]))
    done = subprocess.run([sys.executable, "-m", "mypy", "--strict", "--no-error-summary", str(program)],
                          capture_output=True, text=True, env=env, cwd=tmp_path, timeout=600)
    reported = {}
    for line in done.stdout.splitlines():
        found = re.match(r".*assignments\.py:(\d+): error: (.*)", line)
        if found:
            reported.setdefault(int(found[1]) - len(head) - 1, []).append(found[2])
    assert set(reported) == {i for i, (_, error) in enumerate(LIST_ASSIGNMENTS) if error}, done.stdout
    for i, (line, error) in enumerate(LIST_ASSIGNMENTS):
        if error:
            assert any(error in said for said in reported[i]), (line, reported[i])
    # What the module does with each assignment that the checker lets through.
    scope = {"qarn": qarn}
    exec("\n".join(head[1:]), scope)
    for line, error in LIST_ASSIGNMENTS:
        if error is None and '"abc"' not in line:
            exec(line, scope)
        elif error is None:
            with pytest.raises(TypeError, match="a str is not accepted as a list"):
                exec(line, scope)
