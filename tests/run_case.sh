#!/usr/bin/env bash
# Runs crackbem on one case folder in a scratch directory and compares.
#
#   run_case.sh <crackbem> <case folder> <scratch directory>
#
# The case folder holds the inputs (input.dat, input.fmm; either may be left
# out to test a missing file, or be a directory), optionally `args` (the
# command-line arguments, one line, split at blanks), optionally `stdout_to`
# (a path, one line, that standard output goes to instead of the file stdout,
# such as /dev/full) and expected/:
#   expected/status          the exit status (0 when absent)
#   expected/<file>          the whole file, compared exactly
#   expected/<file>.lines    lines that must appear in <file>, in this order
#   expected/absent          names of files that must not exist after the run
# <file> is an output file of the run, or stdout / stderr. The time line,
# whose figures change from run to run, is left out of every comparison.
set -u
exe=$1 case_dir=$2 scratch=$3

rm -rf "$scratch" && mkdir -p "$scratch" || exit 2
for f in input.dat input.fmm; do
  [ -e "$case_dir/$f" ] && cp -r "$case_dir/$f" "$scratch/"
done
args=()
[ -f "$case_dir/args" ] && read -r -a args <"$case_dir/args"
stdout_to=stdout
[ -f "$case_dir/stdout_to" ] && read -r stdout_to <"$case_dir/stdout_to"
cd "$scratch" || exit 2
"$exe" "${args[@]}" >"$stdout_to" 2>stderr
status=$?

fail=0
want_status=0
[ -f "$case_dir/expected/status" ] && want_status=$(cat "$case_dir/expected/status")
if [ "$status" != "$want_status" ]; then
  echo "exit status $status, expected $want_status"
  fail=1
fi

drop_time() { grep -v -e '^ Total CPU time, wall-clock time used =' "$1" 2>/dev/null; }

for want in "$case_dir"/expected/*; do
  name=$(basename "$want")
  case "$name" in
    status|absent) continue ;;
    *.lines)
      got=${name%.lines}
      if [ ! -f "$got" ]; then echo "missing output file $got"; fail=1; continue; fi
      # Each expected line must appear, in order, as a whole line.
      if ! awk 'NR==FNR { want[++n] = $0; next }
                k < n && $0 == want[k+1] { k++ }
                END { if (k < n) { printf "line not found in order: [%s]\n", want[k+1]; exit 1 } }' \
           "$want" <(drop_time "$got"); then
        echo "in $got"; fail=1
      fi
      ;;
    *)
      if [ ! -f "$name" ]; then echo "missing output file $name"; fail=1; continue; fi
      if ! diff -u <(drop_time "$want") <(drop_time "$name"); then
        echo "$name differs"; fail=1
      fi
      ;;
  esac
done

if [ -f "$case_dir/expected/absent" ]; then
  while read -r f; do
    [ -n "$f" ] && [ -e "$f" ] && { echo "file $f must not exist"; fail=1; }
  done <"$case_dir/expected/absent"
fi
exit $fail
