#!/usr/bin/env bash
# Installs every Debian package the build, the program and the tests need.
set -euo pipefail
PACKAGES=(
  build-essential g++ cmake ninja-build pkg-config git ca-certificates
  libboost1.81-dev libboost-json1.81-dev libboost-url1.81-dev libboost-system1.81-dev
  libssl-dev libspdlog-dev libfmt-dev libgtest-dev
  libgtk-3-dev libwebkit2gtk-4.1-dev libkeybinder-3.0-dev libsodium-dev
  nodejs npm
  ffmpeg xvfb xauth webkit2gtk-driver xdotool curl jq openssl procps
  xclip  # reads what the real window put on the X clipboard
  openbox  # a window manager for the real-window tests of the title bar
  xserver-xorg-core xserver-xorg-video-dummy x11-xserver-utils  # two monitors side by side (Xorg dummy outputs set by xrandr) for the capture test
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-libav
  clang libclang-rt-14-dev clang-16 libclang-rt-16-dev
)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# node/npm may come from elsewhere on a developer machine
if command -v node >/dev/null && command -v npm >/dev/null; then
  filtered=(); for p in "${missing[@]}"; do [[ "$p" == nodejs || "$p" == npm ]] || filtered+=("$p"); done; missing=("${filtered[@]}")
fi
if ((${#missing[@]})); then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
