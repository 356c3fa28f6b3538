#!/usr/bin/env bash
# Installs the Debian packages the project needs to build, test and be looked at.
# Idempotent: packages already present are left as they are.
set -euo pipefail
pkgs=(build-essential cmake ninja-build pkg-config qt6-base-dev libqcustomplot-dev
      libuchardet-dev libgtest-dev xvfb xauth xdotool imagemagick fonts-noto-cjk fonts-liberation2
      openbox clang libclang-rt-14-dev)
if [ "${1:-}" = "--bench" ]; then pkgs+=(python3-pandas time hyperfine); fi
missing=()
for p in "${pkgs[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
    export DEBIAN_FRONTEND=noninteractive
    $SUDO apt-get update -qq
    $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
