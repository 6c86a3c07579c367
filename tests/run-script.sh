#!/usr/bin/env bash
# Runs one NELKO command script through nelko and compares its whole output
# with the expected transcript beside it.
#
#   run-script.sh NELKO DIR/NAME.nlk
#
# The script is piped into nelko's standard input, inside a fresh scratch
# directory holding a copy of the script's folder, so scripts can read the
# fixture files next to them and write files without touching the tree.
# The expected transcript is DIR/NAME.out. When DIR/NAME.status exists it
# holds the exit status nelko must end with (otherwise any status is taken).
# When DIR/NAME.args exists, its words are given to nelko as arguments
# (for example "-f program.rules", a file beside the script).
#
# To accept a reviewed new transcript, run the test with QUORVEL_ACCEPT=1:
#   QUORVEL_ACCEPT=1 ctest --test-dir build -R script/core/printing
set -u
nelko=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
script=$2
dir=$(cd "$(dirname "$script")" && pwd)
name=$(basename "$script" .nlk)
expected=$dir/$name.out

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cp -R "$dir"/. "$scratch"/
cd "$scratch" || exit 2

arguments=()
if [ -f "$dir/$name.args" ]; then read -r -a arguments < "$dir/$name.args"; fi

timeout 120 "$nelko" "${arguments[@]}" < "$name.nlk" > "$scratch/.actual" 2>&1
status=$?

if [ "${QUORVEL_ACCEPT:-0}" = 1 ]; then
  cp "$scratch/.actual" "$expected"
  echo "accepted $expected"
  exit 0
fi

failed=0
if [ ! -f "$expected" ]; then
  echo "no expected transcript $expected; the output was:"
  cat "$scratch/.actual"
  echo "(accept it with QUORVEL_ACCEPT=1 once reviewed)"
  exit 1
fi
if ! diff -u --label "expected $name.out" --label "actual output" "$expected" "$scratch/.actual"; then
  failed=1
fi
if [ -f "$dir/$name.status" ]; then
  want=$(tr -d '[:space:]' < "$dir/$name.status")
  if [ "$status" != "$want" ]; then
    echo "exit status $status, expected $want"
    failed=1
  fi
fi
exit $failed
