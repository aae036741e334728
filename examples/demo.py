"""Shows what the module makes of a few object paths."""
import qarn

for text in ["/Common/10.1.1.1%2:80", "Common/web:https", "/Common/0.0.0.0:any", "  /P1/pool_a ", "web", "//x"]:
    path = qarn.LtmPath(text)
    print(f"{text!r:28} -> {path!r}")
    print(f"    partition={path.partition()!r} name={path.name()!r} rd={path.rd()!r} port={path.port()!r}"
          f" address={path.address()!r}")
    try:
        print(f"    full_path={path.full_path()!r}")
    except RuntimeError as error:
        print(f"    full_path: {error}; with 'Common': {path.full_path('Common')!r}")
