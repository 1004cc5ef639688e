#!/usr/bin/env bash
# The measuring tools: meter, spectrogram and sheet over small fixtures.
# usage: measure_tools.sh SILLOW SILLOW_TOOL
set -u
source "$(dirname "$0")/lib/headless.sh"
SONG="$DATA/songs/two-channels.song"

# meter: the whole, its two positions and its two channels. Its clipped samples are the
# full-scale samples of the WAVs that audio writes (the fixture's lead clips).
"$TOOL" meter --song "$SONG" --threads 2 >meter.txt 2>err.txt || fail "meter: exit $? ($(cat err.txt))"
grep -q '^integrated loudness *-[0-9.]* LUFS$' meter.txt || fail "meter printed no integrated loudness: $(cat meter.txt)"
[ "$(sed -n '/^position/,/^$/p' meter.txt | grep -c '^[0-9]')" = 2 ] || fail "meter: not two positions: $(cat meter.txt)"
clipped() {
  python3 -c 'import sys, array; a = array.array("h", open(sys.argv[1], "rb").read()[44:]); print(sum(abs(s) >= 32767 for s in a))' "$1"
}
"$TOOL" audio --song "$SONG" all.wav || fail "audio: exit $?"
[ "$(sed -n 's/^clipped samples *//p' meter.txt)" = "$(clipped all.wav)" ] || fail "meter's clipped samples are not the WAV's"
for c in 0 1; do
  "$TOOL" audio --song "$SONG" --channel $c solo$c.wav || fail "audio --channel $c: exit $?"
  [ "$(sed -n '/^channel/,$p' meter.txt | awk -v c=$c '$1 == c { print $NF }')" = "$(clipped solo$c.wav)" ] ||
    fail "meter's clipped samples of channel $c are not its WAV's: $(cat meter.txt)"
done
# The channels alone add up to the whole (the preview mixes its mute and solo from them)
# wherever nothing clips, to the rounding of each.
python3 - all.wav solo0.wav solo1.wav <<'PY' || fail "the channels alone do not add up to the song"
import sys, array
a, b, c = (array.array("h", open(f, "rb").read()[44:]) for f in sys.argv[1:])
diffs = [abs(x - y - z) for x, y, z in zip(a, b, c) if max(abs(x), abs(y), abs(z)) < 32767]
sys.exit(not (len(diffs) > len(a) // 2 and max(diffs) <= 2))
PY

# spectrogram: the size asked for, something drawn, a channel the song lacks refused.
"$TOOL" spectrogram --song "$SONG" --size 300x120 spec.png || fail "spectrogram: exit $?"
[ "$(identify -format '%m %wx%h' spec.png)" = "PNG 300x120" ] || fail "spec.png is $(identify spec.png)"
MEAN=$(convert spec.png -colorspace gray -format '%[fx:mean]' info:)
awk -v m="$MEAN" 'BEGIN { exit !(m > 0.05) }' || fail "the spectrogram is black (mean $MEAN)"
"$TOOL" spectrogram --song "$SONG" --channel 2 x.png 2>err.txt
[ $? = 2 ] && grep -q -- '--channel needs a channel 0-1, not 2' err.txt || fail "spectrogram --channel 2: $(cat err.txt)"

# sheet: four frames of 64x36 in two columns with gaps of 4, each labelled.
"$TOOL" sheet --scene "$DATA/scenes/programs/lit_colour.scene" --song "$SONG" --fps 1 --to 4 --columns 2 \
  --size 64x36 sheet.png 2>err.txt || fail "sheet: exit $? ($(cat err.txt))"
[ "$(identify -format '%wx%h' sheet.png)" = "140x84" ] || fail "sheet.png is $(identify sheet.png)"
# The label's ink is white; the lit sphere is blue. Both show in every frame.
for xy in "4,4" "72,4" "4,44" "72,44"; do
  x=${xy%,*}
  y=${xy#*,}
  [ "$(convert sheet.png -crop "64x11+$x+$y" -format '%[fx:maxima.r]' info:)" = 1 ] || fail "frame at $xy has no label"
  BLUE=$(convert sheet.png -crop "8x8+$((x + 28))+$((y + 16))" -format '%[fx:mean.b]' info:)
  awk -v b="$BLUE" 'BEGIN { exit !(b > 0.3) }' || fail "frame at $xy does not show the sphere (blue $BLUE)"
done
exit 0
