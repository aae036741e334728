#!/usr/bin/env bash
# Installs the Debian packages that building and testing need; runs apt-get update only when
# something is missing, so a prepared machine does not touch the network.
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config
  python3-dev python3-pytest python3-hypothesis python3-yaml
  python3-setuptools python3-wheel python3-pip python3-venv python3-mypy
  libyaml-dev libicu-dev libgtest-dev libbenchmark-dev
)
if [ "${QARN_FUZZ:-0}" = 1 ]; then packages+=(clang-19 libclang-rt-19-dev); fi
missing=()
for p in "${packages[@]}"; do
  # Captured, not piped into `grep -q`, which could break the pipe under pipefail.
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [ "$status" = "install ok installed" ] || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""; [ "$(id -u)" -ne 0 ] && sudo=sudo
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get install -y --no-install-recommends "${missing[@]}" \
    || { $sudo apt-get update && $sudo apt-get install -y --no-install-recommends "${missing[@]}"; }
fi
