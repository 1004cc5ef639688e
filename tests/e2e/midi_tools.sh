#!/bin/bash
# The MIDI tools: export-midi and import-midi carry the show's song to a MIDI file and back
# (exporting what came back gives the same file), say what a file cannot carry, and refuse
# bad input with a message.
set -u
tool="$2"
root="$(cd "$(dirname "$0")/../.." && pwd)"
map="$root/content/show.midimap"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

"$tool" export-midi "$work/show.mid" --map "$map" 2> "$work/export.err" || fail "export-midi exited $?"
[ "$(head -c 4 "$work/show.mid")" = "MThd" ] || fail "export-midi wrote no MIDI file"
[ ! -s "$work/export.err" ] || fail "export-midi of the show with its map left something out: $(cat "$work/export.err")"

"$tool" import-midi "$work/show.mid" --map "$map" --template "$root/content/show.song" "$work/back.song" \
  2> "$work/import.err" || fail "import-midi exited $?"
grep -q "0 from controller steps" "$work/import.err" || fail "import-midi: $(cat "$work/import.err")"
"$tool" export-midi "$work/again.mid" --map "$map" --song "$work/back.song" || fail "export-midi --song exited $?"
cmp -s "$work/show.mid" "$work/again.mid" || fail "the song brought back exports to another file"

# Without a map the channels get a track each and the parameter changes are said to be left out.
"$tool" export-midi "$work/plain.mid" 2> "$work/plain.err" || fail "export-midi without a map exited $?"
grep -qF "$work/plain.mid: channel 4: " "$work/plain.err" || fail "export-midi without a map: $(cat "$work/plain.err")"

printf 'channel 0 track 2\ncontroller 200 1.29.1 0 1\n' > "$work/bad.midimap"
printf 'RIFF....' > "$work/not.mid"
for args in "import-midi $work/not.mid --map $map $work/x.song|sillow-tool: $work/not.mid: not a Standard MIDI File (no MThd header)" \
            "import-midi $work/missing.mid --map $map $work/x.song|sillow-tool: cannot read $work/missing.mid" \
            "import-midi $work/show.mid --map $work/bad.midimap $work/x.song|sillow-tool: $work/bad.midimap:2: write 'controller CC SECTION.SLOT.PARAMETER FROM TO [fine]' (CC 0-119, with fine 0-31)" \
            "export-midi $work/x.mid --map $work/missing.midimap|sillow-tool: cannot read the map $work/missing.midimap" \
            "import-midi $work/show.mid --map $map --template $work/missing.song $work/x.song|sillow-tool: cannot read $work/missing.song: No such file or directory"; do
  "$tool" ${args%%|*} > /dev/null 2> "$work/err.txt"
  rc=$?
  [ $rc -eq 1 ] || fail "'${args%%|*}' exited $rc, expected 1"
  grep -qxF "${args#*|}" "$work/err.txt" || fail "'${args%%|*}': $(cat "$work/err.txt")"
  [ ! -e "$work/x.song" ] && [ ! -e "$work/x.mid" ] || fail "'${args%%|*}' wrote its output"
done

for args in "import-midi $work/show.mid $work/x.song" "import-midi --map $map" "export-midi" "export-midi --bogus x.mid"; do
  "$tool" $args > /dev/null 2>&1
  rc=$?
  [ $rc -eq 2 ] || fail "'$args' exited $rc, expected 2"
done

if [ $failures -eq 0 ]; then echo "midi tools: all checks passed"; fi
exit $failures
