#!/usr/bin/env bash
# Checks the command line of one benchmark program without running a
# benchmark: --help prints the usage with status 0; an unknown option, a
# word and a number below the least allowed end with status 2, the fault
# and the usage on standard error, and nothing on standard output.
#
#   check_arguments.sh <bench program>
set -u
exe=$1
out=$(mktemp) err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
fail=0

"$exe" --help >"$out" 2>"$err"
status=$?
if [ "$status" != 0 ] || ! head -n 1 "$out" | grep -q '^Usage: ' || [ -s "$err" ]; then
  echo "--help: status $status, expected 0 and the usage on standard output"; cat "$out" "$err"; fail=1
fi

for arg in --nosuch 12abc -5; do
  "$exe" "$arg" >"$out" 2>"$err"
  status=$?
  if [ "$status" != 2 ] || [ -s "$out" ] || ! grep -qF "argument '$arg'" "$err" ||
     ! grep -q '^Usage: ' "$err"; then
    echo "$arg: status $status, expected 2, the fault and the usage on standard error only"
    cat "$out" "$err"; fail=1
  fi
done
exit $fail
