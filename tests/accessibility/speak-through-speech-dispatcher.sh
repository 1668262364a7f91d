#!/usr/bin/env bash
# Speaks through a speech-dispatcher of its own whose only voice writes what it is given into
# a text file and, through espeak-ng, into one sound file per utterance; then checks both, and
# the priority each of the client's utterances had. An utterance cut off before its end is not
# written. (The generic module fills in only the first $DATA of its command.)
#   speak-through-speech-dispatcher.sh <speech host program>
# Exits with 77 (skipped) when speech-dispatcher, its generic module, espeak-ng or sox is missing.
set -uo pipefail

skip=77
host=$1
modules=/usr/lib/speech-dispatcher-modules
for tool in speech-dispatcher espeak-ng sox; do
    command -v "$tool" >/dev/null 2>&1 || { echo "SKIP: $tool is missing"; exit $skip; }
done
[ -x "$modules/sd_generic" ] || { echo "SKIP: speech-dispatcher's generic module is missing"; exit $skip; }

work=$(mktemp -d)
mkdir -p "$work/conf/modules" "$work/sound"
cat >"$work/conf/speechd.conf" <<CONF
CommunicationMethod "unix_socket"
SocketPath "$work/speechd.sock"
LogLevel 5
LogDir "$work"
AudioOutputMethod "libao"
DefaultModule "recorder"
DefaultLanguage "de"
AddModule "recorder" "sd_generic" "recorder.conf"
CONF
cat >"$work/conf/modules/recorder.conf" <<CONF
GenericExecuteSynth "printf '%s\\\\n' \\'\$DATA\\' >$work/sound/\$\$.txt && espeak-ng -v \$VOICE -w $work/sound/\$\$.wav -f $work/sound/\$\$.txt && sleep 0.3 && cat $work/sound/\$\$.txt >>$work/spoken.txt"
GenericLanguage "de" "de" "utf-8"
AddVoice "de" "MALE1" "de"
CONF

# The voice writes files itself; the server's own audio goes to libao's null driver.
echo "default_driver=null" >"$work/.libao"
HOME="$work" speech-dispatcher -s -t 60 -C "$work/conf" -m "$modules" -c unix_socket -S "$work/speechd.sock" \
    -P "$work/speechd.pid" -L "$work" >"$work/speechd.out" 2>&1 &
dispatcher=$!
finish() {
    kill "$dispatcher" 2>/dev/null
    wait "$dispatcher" 2>/dev/null
    rm -rf "$work"
}
trap finish EXIT
for _ in $(seq 100); do
    [ -S "$work/speechd.sock" ] && break
    sleep 0.05
done
[ -S "$work/speechd.sock" ] || { cat "$work/speechd.out"; echo "FAIL: speech-dispatcher did not start"; exit 1; }

SPEECHD_ADDRESS="unix_socket:$work/speechd.sock" "$host"
status=$?
[ $status -eq 0 ] || exit $status

expected=$'Ein Ork greift an.\n<Vexto> Verbunden zu Eldrakar\nDu fliehst nach Süden.\nOrca liest vor.\nOrca ist fertig.'
spoken=$(cat "$work/spoken.txt" 2>/dev/null)
if [ "$spoken" != "$expected" ]; then
    echo "FAIL: speech-dispatcher spoke:"; printf '%s\n' "$spoken"
    exit 1
fi
# speech-dispatcher's priorities: 2 message, 3 text.
for queued in 'Ein Ork greift an.|3' '<Vexto> Verbunden zu Eldrakar|2' 'Du fliehst nach Süden.|3'; do
    grep -qF "Queueing message |${queued%|*}| with priority ${queued##*|}" "$work"/speech-dispatcher.log ||
        { echo "FAIL: '${queued%|*}' was not queued with priority ${queued##*|}:"
          grep -F 'Queueing message' "$work"/speech-dispatcher.log; exit 1; }
done
count=0
for said in "$work"/sound/*.txt; do
    grep -qxF "$(cat "$said")" "$work/spoken.txt" || continue
    sound=${said%.txt}.wav
    count=$((count + 1))
    seconds=$(sox --i -D "$sound")
    peak=$(sox "$sound" -n stat 2>&1 | awk '/Maximum amplitude/ {print $3}')
    echo "$(basename "$sound"): $seconds s, peak $peak"
    awk -v s="$seconds" -v p="$peak" 'BEGIN { exit !(s > 0.3 && p > 0.05) }' ||
        { echo "FAIL: $sound is too short or silent"; exit 1; }
done
[ $count -eq 5 ] || { echo "FAIL: $count sound files instead of 5"; exit 1; }
echo "all spoken in order; stopping cut off only the client's own speech"
