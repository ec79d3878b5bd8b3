#!/usr/bin/env bash
# Installs the Debian 12 packages the client, its tests and tools need,
# skipping what is already there. Uses sudo when not run as root.
set -euo pipefail

packages=(
  build-essential cmake pkg-config libwxgtk3.2-dev libprotobuf-dev protobuf-compiler
  libssl-dev portaudio19-dev libvorbis-dev libogg-dev zlib1g-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth fonts-dejavu-core clang libclang-rt-14-dev sox vorbis-tools
  curl desktop-file-utils libspeechd-dev at-spi2-core libatspi2.0-0 dbus-daemon
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
