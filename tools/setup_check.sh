#!/bin/sh
# What scripts/test.sh says on a machine that lacks packages and cannot
# install them: each missing package with what needs it, the command to run
# as root, and a stop when a required one is missing. The machine is faked:
# dpkg-query reports every package missing, id reports a user who is not
# root, and sudo refuses; nothing is installed or built.
#
# usage: setup_check.sh SOURCE_DIR WORK
set -u
source_dir=$1 work=$2
rm -rf "$work"
mkdir -p "$work/bin"
printf '#!/bin/sh\nexit 1\n' > "$work/bin/dpkg-query"
printf '#!/bin/sh\necho 1000\n' > "$work/bin/id"
printf '#!/bin/sh\nexit 1\n' > "$work/bin/sudo"
printf '#!/bin/sh\necho "apt-get must not run" >&2\nexit 3\n' > "$work/bin/apt-get"
chmod +x "$work/bin/"*
PATH="$work/bin:$PATH" bash "$source_dir/scripts/test.sh" release > "$work/out.txt" 2>&1
status=$?
failures=0
expect() {
  if ! grep -q -- "$1" "$work/out.txt"; then
    echo "FAILED: no line matching /$1/"
    failures=$((failures + 1))
  fi
}
[ "$status" -eq 1 ] || { echo "FAILED: exit status $status, wanted 1"; failures=$((failures + 1)); }
expect '^    make  *the build.s default generator'
expect '^    clang  *the fuzz and clang variants'
expect 'as root run:$'
expect '^    apt-get update && apt-get install -y cmake make g++ libgtest-dev '
expect 'cmake make g++ libgtest-dev: required for any build; stopping'
if grep -q 'apt-get must not run\|== release' "$work/out.txt"; then
  echo "FAILED: it installed or built"
  failures=$((failures + 1))
fi
[ "$failures" -eq 0 ] || cat "$work/out.txt"
[ "$failures" -eq 0 ] && echo "setup messages: all checks passed"
[ "$failures" -eq 0 ]
