#!/usr/bin/env bash
# Installs qarn the way a Python user does, with only Debian's packages and no downloads:
# pip install from the source tree into a fresh virtual environment (Debian's interpreter
# refuses installs outside one), then import it from elsewhere and uninstall it; and pip wheel.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
python=${PYTHON:-/usr/bin/python3}

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# Neither the caller's path nor pip's network may decide the outcome.
unset PYTHONPATH PYTHONHOME PIP_INDEX_URL PIP_EXTRA_INDEX_URL PIP_FIND_LINKS
export PIP_DISABLE_PIP_VERSION_CHECK=1 PIP_NO_CACHE_DIR=1 PIP_NO_INPUT=1
# An installation needs neither GoogleTest nor Google Benchmark: the configuration is told they
# are absent, so any test or benchmark that still asked for one would fail the install.
export CMAKE_ARGS="-DCMAKE_DISABLE_FIND_PACKAGE_GTest=TRUE -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=TRUE"

tree_state() { git status --porcelain --untracked-files=all 2>/dev/null || true; }
before=$(tree_state)

"$python" -m venv --system-site-packages "$tmp/venv"
venv_python=$tmp/venv/bin/python
"$venv_python" -m pip install -q --no-build-isolation --no-index "$root"

site=$("$venv_python" -c 'import sysconfig; print(sysconfig.get_path("platlib"))')
imported=$(cd "$tmp" && "$venv_python" -c 'import qarn; print(qarn.__file__)')
case "$(realpath "$imported")" in
  "$(realpath "$site")"/*) echo "check-install: import qarn -> $imported" ;;
  *) echo "check-install: qarn was imported from $imported, not from $site" >&2; exit 1 ;;
esac

# The types are installed beside the module, where a checker of that environment finds them: a
# call with an argument of the wrong type must be reported from the installed stub, by the
# command that the README gives.
stub=$site/qarn-stubs/__init__.pyi
if [ ! -f "$stub" ]; then
  echo "check-install: no type stub at $stub" >&2; exit 1
fi
printf 'import qarn\nqarn.LtmPath(1)\n' >"$tmp/wrong_type.py"
checked=$(cd "$tmp" && "$venv_python" -m mypy --strict --no-error-summary --cache-dir=/dev/null wrong_type.py || true)
if ! grep -q 'wrong_type.py:2: error: Argument 1 to "LtmPath" has incompatible type "int"; expected "str"' <<<"$checked"; then
  echo "check-install: mypy did not check against the installed stub:" >&2
  echo "$checked" >&2; exit 1
fi
echo "check-install: type stub -> $stub"

# `pip uninstall qarn`, as the README gives it, takes away the module and its stub both.
"$venv_python" -m pip uninstall -y -q qarn
left=$(cd "$site" && ls -d qarn* 2>/dev/null || true)
if [ -n "$left" ]; then
  echo "check-install: pip uninstall qarn left in $site:" $left >&2; exit 1
fi
echo "check-install: pip uninstall qarn -> nothing of it left in $site"

"$venv_python" -m pip wheel -q --no-build-isolation --no-index "$root" -w "$tmp/wheels"
wheels=("$tmp"/wheels/qarn-0.1.0-*.whl)
if [ ! -f "${wheels[0]}" ]; then
  echo "check-install: pip wheel produced no qarn wheel" >&2; exit 1
fi
# The listing is read whole before it is searched: piped into `grep -q` under pipefail, the
# listing would die of a broken pipe whenever grep stopped at the first match.
listing=$("$venv_python" -m zipfile -l "${wheels[0]}")
if ! grep -q '^qarn\.cpython-.*\.so ' <<<"$listing"; then
  echo "check-install: $(basename "${wheels[0]}") holds no qarn module" >&2; exit 1
fi
if ! grep -q '^qarn-stubs/__init__\.pyi ' <<<"$listing"; then
  echo "check-install: $(basename "${wheels[0]}") holds no type stub" >&2; exit 1
fi
echo "check-install: pip wheel -> $(basename "${wheels[0]}")"

after=$(tree_state)
if [ "$before" != "$after" ]; then
  echo "check-install: the build left files in the source tree:" >&2
  diff <(echo "$before") <(echo "$after") >&2 || true
  exit 1
fi
