#!/usr/bin/env bash
# Installs, from Debian 12's packages, every tool that the test run uses and that is not
# installed yet. With everything present it installs nothing and exits at once.
#
# As root it runs apt-get itself; otherwise through sudo. When it can do neither, it names
# the missing packages and the command that installs them, and fails.
set -euo pipefail

# What the builds, the tests, the fuzzer, the benchmark, the Windows build and Wine need.
packages=(
  cmake ninja-build g++ python3
  clang clang-tidy clang-format libclang-rt-14-dev
  libgtest-dev googletest libbenchmark-dev
  time file tmux luit locales groff-base man-db dpkg-dev lintian gcovr python3-pyte
  g++-mingw-w64-i686 wine wine32:i386
  g++-mingw-w64-x86-64-posix wine64
)

# A package counts as present only when dpkg has it fully installed.
installed() {
  [ "$(dpkg-query -W -f='${db:Status-Status}' "$1" 2>/dev/null)" = installed ]
}

missing=()
for package in "${packages[@]}"; do
  installed "$package" || missing+=("$package")
done
# Wine's 32-bit half, which runs faro.exe, comes from the i386 architecture.
need_i386=false
dpkg --print-foreign-architectures | grep -qx i386 || need_i386=true

if [ ${#missing[@]} -eq 0 ] && ! $need_i386; then
  exit 0
fi

install_command="apt-get update && apt-get install -y ${missing[*]}"
$need_i386 && install_command="dpkg --add-architecture i386 && $install_command"

as_root=()
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null && { [ -t 0 ] || sudo -n true 2>/dev/null; }; then
    as_root=(sudo)
  else
    echo "setup: not root and no sudo; missing: ${missing[*]}. Install them as root with:" >&2
    echo "  $install_command" >&2
    exit 1
  fi
fi

echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
if $need_i386; then "${as_root[@]}" dpkg --add-architecture i386; fi
"${as_root[@]}" apt-get update -qq
# Recommended packages too: Wine's 32-bit runtime is complete only with them.
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
