#!/usr/bin/env bash
# tools/demo/make_soundpack.sh DIR: makes the demo world's small sound pack in
# DIR with sox and oggenc: 44.1 kHz Ogg Vorbis. Sounds last under a second;
# the music loops a few seconds each.
#   chime.ogg         stereo, two plucked notes (login)
#   footsteps.ogg     mono, two soft thuds (walking)
#   bells/tower.ogg   stereo, a struck bell (the Bell Tower), in a subfolder
#   music/town.ogg    stereo loop, a slow warble (the town's theme)
#   music/fields.ogg  stereo loop, a lower, slower swell (the fields' theme)
#   music/peal.ogg    stereo loop, a peal of two bells (the Bell Tower)
#   ambience/soft rain.ogg  mono, a short hiss of rain (a name with a blank)
set -euo pipefail
out=${1:?usage: make_soundpack.sh DIR}
for tool in sox oggenc; do
  command -v "$tool" >/dev/null || { echo "make_soundpack.sh: $tool is missing" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# make NAME CHANNELS EFFECTS...: renders the sox effects into NAME.ogg
make() {
  local name=$1 channels=$2
  shift 2
  mkdir -p "$(dirname "$out/$name.ogg")"
  sox -n -r 44100 -c "$channels" -b 16 "$work/sound.wav" "$@"
  oggenc -Q -o "$out/$name.ogg" "$work/sound.wav"
}

make chime 2 synth 0.7 pluck E5 pluck B5 fade 0 0.7 0.3 vol 0.6
make footsteps 1 synth 0.18 brownnoise lowpass 300 fade q 0.01 0.18 0.12 repeat 1 vol 0.8
make bells/tower 2 synth 0.9 sine 440 sine 443 fade p 0.005 0.9 0.8 vol 0.5
# Whole tremolo cycles and short fades at both ends, so the loops join without a click.
make music/town 2 synth 4 sine 392 sine 494 tremolo 1 40 fade q 0.02 4 0.02 vol 0.4
make music/fields 2 synth 4 sine 330 sine 415 tremolo 0.5 60 fade q 0.02 4 0.02 vol 0.4
make music/peal 2 synth 1.5 pluck A4 pluck C5 repeat 1 vol 0.5
make "ambience/soft rain" 1 synth 0.6 pinknoise highpass 800 fade h 0.1 0.6 0.2 vol 0.3
echo "sound pack made in $out"
