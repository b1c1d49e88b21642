#!/usr/bin/env bash
# Installs the Debian packages Quorvane builds, runs and tests with. Idempotent: skips what is there.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config git
  libgtest-dev libgmock-dev libbenchmark-dev
  angelscript-dev libirrlicht-dev libopenal-dev libvorbis-dev libfreetype-dev
  libcurl4-openssl-dev libircclient-dev libminiupnpc-dev libenet-dev
  libgl-dev libx11-dev libxxf86vm-dev libxext-dev
  xvfb xauth x11-apps fonts-dejavu-core libopenal1
  clang libclang-rt-14-dev
  vorbis-tools xdotool xclip python3 openssl ngircd
  libpng-dev libjpeg62-turbo-dev zlib1g-dev libirrlicht-doc
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "setup-deps: these packages are missing and installing them needs root: ${missing[*]}" >&2
  exit 1
fi

export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
