#!/usr/bin/env bash
# Runs a fuzz target for SILLOW_FUZZ_SECONDS (default 60) from a fresh corpus seeded with the
# files of the given extension found among the given files and folders, with the given
# dictionary ("none" for none). A crash leaves its input in the working directory (crash-*)
# and fails the test.
# usage: run_fuzz.sh TARGET .EXT DICTIONARY SEED...
set -eu
target=$1
extension=$2
dictionary=$3
shift 3
corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
find "$@" -name "*$extension" -type f -exec cp {} "$corpus/" \;
options=()
[ "$dictionary" != none ] && options+=(-dict="$dictionary")
"$target" -max_total_time="${SILLOW_FUZZ_SECONDS:-60}" -timeout=60 -rss_limit_mb=4096 -print_final_stats=1 \
  "${options[@]}" "$corpus"
