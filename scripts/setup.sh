#!/usr/bin/env bash
# Installs, from Debian 12's packages, every tool that a test run uses and that is not
# installed yet. With everything present it installs nothing and exits at once.
#
#   bash scripts/setup.sh          what the full test run uses
#   bash scripts/setup.sh quick    what the quick tier uses: its build and its suites
#
# As root it runs apt-get itself; otherwise through sudo. When it can do neither, it names
# the missing packages and the command that installs them, and fails. While another install
# holds the package manager's locks, it waits for them, up to ten minutes, and says so.
set -euo pipefail

tier=${1:-full}
# What the optimized build and its suites but the packages' need: the build, GoogleTest,
# GNU time for the memory tests, tmux, luit and pyte for the console, localedef's locales,
# and man for the documents.
packages=(
  cmake ninja-build g++ python3 libgtest-dev
  time tmux luit locales groff-base man-db python3-pyte
)
case $tier in
  quick) ;;
  full)
    # And what clang-tidy, the fuzzer, the benchmark, coverage, the packages, the Windows
    # build and Wine need.
    packages+=(
      clang clang-tidy clang-format libclang-rt-14-dev googletest libbenchmark-dev
      file dpkg-dev lintian gcovr
      g++-mingw-w64-i686 wine wine32:i386
      g++-mingw-w64-x86-64-posix wine64
    )
    ;;
  *)
    echo "usage: bash scripts/setup.sh [quick]" >&2
    exit 2
    ;;
esac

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
if [ "$tier" = full ] && ! dpkg --print-foreign-architectures | grep -qx i386; then
  need_i386=true
fi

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

# How long apt-get waits for the package manager's locks while another install holds them.
lock_seconds=600
export DEBIAN_FRONTEND=noninteractive
apt_get() {
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=$lock_seconds "$@"
}
# apt-get update, tried again every few seconds while another apt-get holds the lock of the
# package lists, which apt's timeout does not cover, until lock_seconds have passed.
update() {
  local deadline=$((SECONDS + lock_seconds)) said=false errors
  until errors=$(apt_get update -qq 2>&1 >/dev/null); do
    if [[ $errors != *"Could not get lock"* ]] || [ $SECONDS -ge $deadline ]; then
      echo "$errors" >&2
      return 1
    fi
    if ! $said; then
      echo "setup: another apt-get holds the package lists' lock; waiting up to ${lock_seconds} s for it"
      said=true
    fi
    sleep 2
  done
  [ -z "$errors" ] || echo "$errors" >&2
}

echo "setup: installing ${missing[*]}"
echo "setup: while another install holds the package manager's lock, apt-get waits up to" \
  "${lock_seconds} s for it"
if $need_i386; then "${as_root[@]}" dpkg --add-architecture i386; fi
update
# Recommended packages too: Wine's 32-bit runtime is complete only with them.
apt_get install -y -qq "${missing[@]}" >/dev/null
