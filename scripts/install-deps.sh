#!/usr/bin/env bash
# Installs the Debian packages the build needs.
#
# Usage: install-deps.sh [demo|all]
#   demo  what configuring and building the demo's programs needs, and the
#         help viewer they start (what ./run.sh installs)
#   all   that and what the tests need: the Windows cross build and wine,
#         clang for sanitizers and fuzzing, a virtual display, the desktop
#         and packaging tools, doxygen (the default; what ./test.sh installs)
#
# Idempotent: packages already present are left alone; sudo is used only
# when not running as root.
set -euo pipefail

set_name=${1:-all}

demo_packages=(
  build-essential cmake pkg-config python3
  # Rebuilds in a fresh clone or another build directory reuse what was
  # compiled before.
  ccache
  # Configuring reads the test and benchmark libraries too: small, and one
  # configuration then serves both ./run.sh and ./test.sh.
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  libexpat1-dev
  # fennic-gen reads system descriptions (YAML).
  libyaml-cpp-dev
  # The programs' manual pages are written for scdoc.
  scdoc
  qt6-base-dev qt6-base-dev-tools qt6-tools-dev qt6-tools-dev-tools qt6-svg-dev
  qt6-documentation-tools assistant-qt6 libgl1-mesa-dev
)
test_packages=(
  librsvg2-bin
  xvfb xauth
  mingw-w64 wine wine64
  clang libclang-rt-14-dev llvm
  # Packaging and desktop checks: dpkg-shlibdeps, lintian,
  # desktop-file-validate, update-desktop-database, update-mime-database,
  # gio, mimetype.
  dpkg-dev lintian desktop-file-utils shared-mime-info libglib2.0-bin libfile-mimeinfo-perl
  # The API reference, generated from the public headers (and its test).
  doxygen
)

case "$set_name" in
  demo) packages=("${demo_packages[@]}") ;;
  all) packages=("${demo_packages[@]}" "${test_packages[@]}") ;;
  *) echo "usage: install-deps.sh [demo|all]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi

echo "Installing: ${missing[*]}"
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
