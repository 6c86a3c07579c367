#!/usr/bin/env bash
# Runs the rule benchmarks through nelko, each as a whole process (load,
# reset, run), and prints for each its wall time, the time of its run alone
# (from the statistics), rule firings and peak memory (maximum resident
# set).
#
#   bench/rules/run-benchmarks.sh [NELKO] [DATA]
#
# NELKO defaults to build/nelko, DATA to /work/shared/bench-data (the
# Manners and WaltzDB data sets).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
nelko=$(realpath "${1:-$here/../../build/nelko}")
data=$(realpath "${2:-/work/shared/bench-data}")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

printf '%-18s %9s %9s %9s %9s\n' benchmark seconds "run s" firings "peak KB"

# run NAME COMMANDS: one nelko process reading COMMANDS; its statistics
# give the firings.
run() {
  local name=$1 commands=$2
  printf '%s\n(watch statistics)\n(run)\n' "$commands" > "$scratch/input.nlk"
  /usr/bin/time -f '%e %M' -o "$scratch/time" "$nelko" < "$scratch/input.nlk" > "$scratch/output" 2>&1
  local fired running
  fired=$(grep -oE '[0-9]+ rules fired' "$scratch/output" | tail -1 | cut -d' ' -f1 || true)
  running=$(grep -oE 'Run time is [0-9.]+' "$scratch/output" | tail -1 | cut -d' ' -f4 || true)
  read -r seconds peak < "$scratch/time"
  printf "%-18s %9s %9.3f %9s %9s\n" "$name" "$seconds" "${running:-0}" "${fired:-?}" "$peak"
  grep -oE '[a-z]+ [0-9]+ firings: [0-9]+ bytes in use|[0-9]+ edges, [0-9]+ junctions' "$scratch/output" |
    sed 's/^/    /' || true
}

for n in 16 32 64 128; do
  run "manners-$n" "(set-strategy mea)
(load \"$here/manners.nlk\")
(load \"$data/manners$n.nlk\")
(reset)"
done

for n in 16 32 64 128; do
  run "manners-obj-$n" "(set-strategy mea)
(load \"$here/manners-objects.nlk\")
(load \"$data/manners$n.nlk\")
(reset)"
done

for n in 4 8 12 16; do
  run "waltzdb-$n" "(set-strategy mea)
(load \"$here/waltzdb.nlk\")
(load \"$data/waltzdb$n.nlk\")
(reset)"
done

run "firing-loops" "(load \"$here/loops.nlk\")
(reset)"

for strategy in depth breadth lex mea complexity simplicity random; do
  run "agenda-$strategy" "(set-strategy $strategy)
(load \"$here/agenda.nlk\")
(reset)
(fill 3185)"
done
