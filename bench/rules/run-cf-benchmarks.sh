#!/usr/bin/env bash
# Times the Manners and WaltzDB programs as they are and with a certainty
# factor declared on every rule (CF 0.9, so every asserted fact is scaled),
# each run as a whole nelko process (load, reset, run), and prints the
# least processor time (user and system) of a few runs of each, with the
# ratio of the two. Processor time, not wall time: the machine is shared.
# On a busy machine even that varies by a third from run to run; with
# MEASURE=instructions each program runs once under valgrind's callgrind
# and the executed instructions are compared instead, which do not vary.
#
#   [MEASURE=instructions] bench/rules/run-cf-benchmarks.sh [NELKO] [DATA] [REPEATS]
#
# NELKO defaults to build/nelko, DATA to /work/shared/bench-data, REPEATS
# to 5.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
nelko=$(realpath "${1:-$here/../../build/nelko}")
data=$(realpath "${2:-/work/shared/bench-data}")
repeats=${3:-5}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# with_cf PROGRAM: the program with (CF 0.9) added to each rule's declare
# statement, or a declare statement of its own after the rule's name.
with_cf() {
  awk '
    pending && /^[[:space:]]*\(declare / { sub(/\)\)[[:space:]]*$/, ") (CF 0.9))"); print; pending = 0; next }
    pending { print "   (declare (CF 0.9))"; pending = 0 }
    /^\(defrule / { print; pending = 1; next }
    { print }
  ' "$1"
}

# best PROGRAM DATAFILE: the least processor time of the repeated runs, or
# the instructions executed.
best() {
  printf '(set-strategy mea)\n(load "%s")\n(load "%s")\n(reset)\n(run)\n' "$1" "$2" > "$scratch/input.nlk"
  if [ "${MEASURE:-time}" = instructions ]; then
    valgrind --tool=callgrind --callgrind-out-file=/dev/null "$nelko" < "$scratch/input.nlk" 2>&1 >/dev/null |
      awk '/Collected/ { print $4 }'
    return
  fi
  local fastest=""
  for _ in $(seq "$repeats"); do
    /usr/bin/time -f '%U %S' -o "$scratch/time" "$nelko" < "$scratch/input.nlk" > /dev/null 2>&1
    local seconds
    seconds=$(awk '{ printf "%.2f", $1 + $2 }' "$scratch/time")
    if [ -z "$fastest" ] || awk -v a="$seconds" -v b="$fastest" 'BEGIN { exit !(a < b) }'; then fastest=$seconds; fi
  done
  echo "$fastest"
}

printf '%-14s %14s %14s %8s\n' benchmark plain "with CFs" ratio
for program in manners waltzdb; do
  with_cf "$here/$program.nlk" > "$scratch/$program-cf.nlk"
  # Under valgrind the largest Manners table would take many minutes.
  case $program:${MEASURE:-time} in
    manners:instructions) sizes="32 64" ;;
    manners:*) sizes="64 128" ;;
    waltzdb:*) sizes="8 16" ;;
  esac
  for n in $sizes; do
    plain=$(best "$here/$program.nlk" "$data/$program$n.nlk")
    cf=$(best "$scratch/$program-cf.nlk" "$data/$program$n.nlk")
    ratio=$(awk -v a="$cf" -v b="$plain" 'BEGIN { if (b > 0) printf "%.4f", a / b; else print "-" }')
    printf '%-14s %14s %14s %8s\n' "$program-$n" "$plain" "$cf" "$ratio"
  done
done
