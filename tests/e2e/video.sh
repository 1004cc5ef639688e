#!/usr/bin/env bash
# sillow-tool video: a two-second export of a fixture scene and song holds one H.264 and one
# AAC stream of the right length, size and rate; its pictures are those of `frame` and its
# sound the samples of `audio` from the start time on. Without ffmpeg: a clear failure.
# usage: video.sh SILLOW SILLOW_TOOL
set -u
source "$(dirname "$0")/lib/headless.sh"
CONTENT=(--scene "$DATA/tool/pulse.scene" --song "$DATA/songs/two-channels.song")

"$TOOL" video out.mp4 "${CONTENT[@]}" --from 0.5 --to 2.5 --fps 25 --size 160x90 2>err.txt ||
  fail "video: exit $? ($(cat err.txt))"
# Only the instrument check's warnings about this fixture song: no progress bar.
! grep -v ': warning: ' err.txt | grep -q . || fail "video wrote more than warnings to a non-terminal stderr: $(cat err.txt)"

probe() { ffprobe -v error -select_streams "$1" -show_entries "stream=$2" -of csv=p=0 out.mp4; }
[ "$(ffprobe -v error -show_entries stream=codec_type -of csv=p=0 out.mp4 | sort | tr '\n' ' ')" = "audio video " ] ||
  fail "streams: $(ffprobe -v error -show_entries stream=codec_type -of csv=p=0 out.mp4 | tr '\n' ' ')"
[ "$(probe v codec_name,width,height,r_frame_rate,nb_frames)" = "h264,160,90,25/1,50" ] ||
  fail "video stream: $(probe v codec_name,width,height,r_frame_rate,nb_frames)"
[ "$(probe a codec_name,sample_rate,channels)" = "aac,44100,2" ] || fail "audio stream: $(probe a codec_name,sample_rate,channels)"
AUDIO_SECONDS=$(probe a duration)
awk -v d="$AUDIO_SECONDS" 'BEGIN { exit !(d > 1.97 && d < 2.03) }' || fail "audio lasts $AUDIO_SECONDS s, not 2"

# Frame 10 shows 0.5 + 10 / 25 = 0.9 s: the picture of `frame --time 0.9`, within the codec's error.
ffmpeg -v error -i out.mp4 -vf 'select=eq(n\,10)' -frames:v 1 frame10.png || fail "cannot decode frame 10"
"$TOOL" frame --time 0.9 --size 160x90 "${CONTENT[@]}" still.png || fail "frame --time 0.9: exit $?"
DIFF=$(compare -metric MAE frame10.png still.png null: 2>&1 | sed 's/.*(\(.*\))/\1/')
awk -v d="$DIFF" 'BEGIN { exit !(d < 0.03) }' || fail "frame 10 differs from the still at 0.9 s (mean error $DIFF)"

# The sound: the samples of `audio` from frame 0.5 * 44100 on, compared after decoding.
"$TOOL" audio --song "$DATA/songs/two-channels.song" song.wav || fail "audio: exit $?"
ffmpeg -v error -i out.mp4 -map 0:a -f s16le -ac 2 -ar 44100 decoded.raw || fail "cannot decode the sound"
python3 - song.wav decoded.raw <<'PY' || fail "the video's sound is not the soundtrack from 0.5 s"
import array, math, sys
song = array.array("h", open(sys.argv[1], "rb").read()[44:])
decoded = array.array("h", open(sys.argv[2], "rb").read())
first, frames = 22050, 88200
expected = song[2 * first:2 * (first + frames)]
if abs(len(decoded) - len(expected)) > 2 * 1024:
    sys.exit(f"decoded {len(decoded) // 2} frames, expected {frames}")
n = min(len(decoded), len(expected))
energy = sum(x * x for x in expected[:n])
if energy < n:  # a silent section (the synthesizer may render none yet): the sound stays silent
    loudest = max(abs(x) for x in decoded[:n])
    sys.exit(0 if loudest <= 2 else f"silent soundtrack, but the video's sound reaches {loudest}")
def correlation(lag):
    a, b = expected[max(0, -lag):n - max(0, lag)], decoded[max(0, lag):n - max(0, -lag)]
    dot = sum(x * y for x, y in zip(a, b))
    return dot / math.sqrt(sum(x * x for x in a) * sum(y * y for y in b) or 1)
aligned, shifted = correlation(0), correlation(2 * 441)
print(f"correlation {aligned:.4f} aligned, {shifted:.4f} 10 ms off")
sys.exit(0 if aligned > 0.95 and aligned > shifted else "not aligned")
PY

# Without ffmpeg on PATH: exit 1 with a message naming it, and no file.
PATH=/nonexistent "$TOOL" video none.mp4 "${CONTENT[@]}" --to 1 --size 64x36 2>err.txt
CODE=$?
[ "$CODE" = 1 ] || fail "without ffmpeg: exit $CODE, expected 1"
grep -q '^sillow-tool: .*ffmpeg' err.txt || fail "without ffmpeg: $(cat err.txt)"
[ ! -e none.mp4 ] || fail "without ffmpeg a file was written"

# A run that fails leaves what was there: a file ffmpeg finds no format for, a folder.
echo "earlier export" >kept.xyz
mkdir kept.mp4
for out in kept.xyz kept.mp4; do
  "$TOOL" video "$out" "${CONTENT[@]}" --to 0.2 --size 64x36 >/dev/null 2>err.txt
  CODE=$?
  [ "$CODE" = 1 ] || fail "video $out: exit $CODE, expected 1"
  grep -q "^sillow-tool: " err.txt || fail "video $out: no message: $(cat err.txt)"
done
[ "$(cat kept.xyz)" = "earlier export" ] || fail "a failed export removed or changed the file that was there"
[ -d kept.mp4 ] || fail "a failed export removed the folder named as its output"
[ "$(ls -A | grep -c '^\.sillow-')" = 0 ] || fail "a failed export left its temporary file: $(ls -A)"

# SIGTERM (as Ctrl+C) during an export: it ends with its encoder, leaving neither the video nor
# its temporary.
"$TOOL" video stopped.mp4 "${CONTENT[@]}" --to 1000 --size 64x36 >/dev/null 2>&1 &
EXPORT=$!
for _ in $(seq 600); do ls -A | grep -q '^\.sillow-.*stopped\.mp4$' && [ -s "$(ls -A | grep '^\.sillow-')" ] && break; sleep 0.1; done
kill -TERM "$EXPORT"
for _ in $(seq 100); do kill -0 "$EXPORT" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$EXPORT" 2>/dev/null; then
  kill -KILL "$EXPORT"
  fail "video went on after SIGTERM"
fi
[ ! -e stopped.mp4 ] && [ "$(ls -A | grep -c '^\.sillow-')" = 0 ] || fail "a stopped export left files: $(ls -A)"
pgrep -f 'sillow-[0-9]*-stopped\.mp4' >/dev/null && fail "a stopped export left its encoder running: $(pgrep -af 'stopped\.mp4')"

for args in "video" "video x.mp4 --size 161x90" "video x.mp4 --fps 0" "video x.mp4 --from 2 --to 1"; do
  # shellcheck disable=SC2086
  "$TOOL" $args >/dev/null 2>err.txt
  CODE=$?
  [ "$CODE" = 2 ] || fail "'$args': exit $CODE, expected 2"
  grep -q '^usage: sillow-tool video' err.txt || fail "'$args': no usage message"
done
echo "video: ok"
