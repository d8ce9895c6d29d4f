#!/usr/bin/env bash
# Installs every Debian package the build, the program and the tests need, and
# a Node.js for the interface's build tools when the machine has none recent
# enough.
set -euo pipefail
cd "$(dirname "$0")/.."
PACKAGES=(
  build-essential g++ cmake ninja-build pkg-config git ca-certificates
  libboost1.81-dev libboost-json1.81-dev libboost-url1.81-dev libboost-system1.81-dev
  libssl-dev libspdlog-dev libfmt-dev libgtest-dev
  libgtk-3-dev libwebkit2gtk-4.1-dev libkeybinder-3.0-dev libsodium-dev
  ffmpeg xvfb xauth webkit2gtk-driver xdotool curl jq openssl procps
  xclip  # reads what the real window put on the X clipboard
  openbox  # a window manager for the real-window tests of the title bar
  xserver-xorg-core xserver-xorg-video-dummy x11-xserver-utils  # two monitors side by side (Xorg dummy outputs set by xrandr) for the capture test
  fonts-dejavu-core  # the interface falls back to the system's sans-serif and monospace
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-libav
  clang libclang-rt-14-dev clang-16 libclang-rt-16-dev
)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || {
      echo "install-deps: installing ${missing[*]} needs root: run it as root or install sudo" >&2; exit 1; }
    SUDO=sudo
  fi
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The interface's build tools (Vite, Vitest, jsdom) run on Node.js 20.19+,
# 22.13+ or 24+. A machine's own node and npm that recent are used as they
# are; otherwise (none, or Debian 12's 18) a Node.js LTS from the npm registry
# goes into .tools/node, beside the system's and never over it, and the build
# takes that one. Both archives are checked against the checksums below
# before anything of them runs.
NODE_VERSION=24.24.0
NPM_VERSION=11.19.1
declare -A NODE_INTEGRITY=(
  [x64]=sha512-xYN4A7XAcYxmqIBttSk7fqc+bJzsZoID7vOkRt0Q15P21Sjc9NdoOQWk94YYs8LQNaCUhN7P0Kz0quC7Q6+/TA==
  [arm64]=sha512-pxQg6NSyNSbDkc/kp1M+AiVWL5piml+GwA7qVlho/cwdJ/7EHbxWGlyM4rnaDtsSN6opRIRQb3mt0tzoslDotQ==
)
NPM_INTEGRITY=sha512-ztsxKxt/kkIaAs+2i0GU6I+DRmUdrNasxTZKJe9TCdSjKxlhah/4r/hl5ygMD6XAg1qZ9c2TNomR4qgOydp10g==
TOOLS_NODE=.tools/node

node_version_ok() {  # "v22.13.1" -> whether the interface's tools run on it
  local major minor
  IFS=. read -r major minor _ <<<"${1#v}"
  [[ $major =~ ^[0-9]+$ && $minor =~ ^[0-9]+$ ]] || return 1
  (( (major == 20 && minor >= 19) || (major == 22 && minor >= 13) || major >= 24 ))
}

system_node_ok() {
  command -v node >/dev/null && command -v npm >/dev/null && command -v npx >/dev/null &&
    node_version_ok "$(node --version 2>/dev/null)"
}

# fetch_checked PACKAGE VERSION INTEGRITY DEST: the registry's tarball of
# PACKAGE@VERSION, unpacked into DEST once its sha512 matches INTEGRITY.
fetch_checked() {
  local package=$1 version=$2 integrity=$3 dest=$4
  local registry=${npm_config_registry:-https://registry.npmjs.org/}
  local url="${registry%/}/$package/-/$package-$version.tgz" archive="$dest.tgz" got
  mkdir -p "$(dirname "$dest")"
  curl -fsSL --proto '=https' --retry 3 -o "$archive" "$url" || {
    echo "install-deps: could not download $package $version from $url" >&2; return 1; }
  got="sha512-$(openssl dgst -sha512 -binary "$archive" | base64 -w0)"
  if [ "$got" != "$integrity" ]; then
    echo "install-deps: $package $version from $url does not match its known checksum; not using it" >&2
    return 1
  fi
  mkdir -p "$dest"
  tar -xzf "$archive" -C "$dest" --strip-components=1 --no-same-owner
  rm -f "$archive"
}

install_tools_node() {
  local arch
  case "$(uname -m)" in
    x86_64) arch=x64 ;;
    aarch64) arch=arm64 ;;
    *) echo "install-deps: no Node.js $NODE_VERSION for $(uname -m) here; install Node.js 20.19+, 22.13+ or 24+ with npm" >&2
       return 1 ;;
  esac
  local stamp="node-linux-$arch $NODE_VERSION npm $NPM_VERSION"
  [ "$(cat "$TOOLS_NODE/.installed" 2>/dev/null)" = "$stamp" ] && return 0
  echo "install-deps: bringing Node.js $NODE_VERSION and npm $NPM_VERSION into $TOOLS_NODE"
  mkdir -p .tools
  work=$(mktemp -d .tools/node.XXXXXX)
  fetch_checked "node-linux-$arch" "$NODE_VERSION" "${NODE_INTEGRITY[$arch]}" "$work/node"
  fetch_checked npm "$NPM_VERSION" "$NPM_INTEGRITY" "$work/node/lib/node_modules/npm"
  # The layout of Node's own distribution: bin/npm and bin/npx find their node
  # through PATH, which the build sets.
  ln -s ../lib/node_modules/npm/bin/npm-cli.js "$work/node/bin/npm"
  ln -s ../lib/node_modules/npm/bin/npx-cli.js "$work/node/bin/npx"
  "$work/node/bin/node" --version >/dev/null
  echo "$stamp" >"$work/node/.installed"
  rm -rf "$TOOLS_NODE"
  mv "$work/node" "$TOOLS_NODE"
}

work=""
trap '[ -z "$work" ] || rm -rf "$work"' EXIT
if ! system_node_ok; then
  install_tools_node
fi
