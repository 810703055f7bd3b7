#!/usr/bin/python3
"""Makes the game's music and sound effects into content/sounds/.

Music: the tunes are written here note by note as MIDI (mido), rendered with
FluidSynth through the General MIDI sound font FluidR3_GM, and encoded to
Ogg Vorbis with oggenc. Effects: synthesised here sample by sample (standard
library only) and encoded the same way. Run it through scripts/make-audio,
which installs the Debian packages it needs.

    menu_music.ogg   the menu tune (loops)
    level_music.ogg  the level tune (loops)
    catch.ogg        a rat is caught
    bite.ogg         a dog bites the cat
    help_line.ogg    a person calls the dogs off
    popup.ogg        a pop-up notice slides in
    game_over.ogg    the game is over
"""
import math
import random
import shutil
import struct
import subprocess
import sys
import tempfile
import wave
from pathlib import Path

import mido

ROOT = Path(__file__).resolve().parent.parent.parent
OUT = ROOT / "content" / "sounds"
SOUND_FONT = Path("/usr/share/sounds/sf2/FluidR3_GM.sf2")
RATE = 22050
TICKS = 480  # per beat
# The loudest sample of the music, as a fraction of full scale. The music
# plays under every effect, so it leaves room for a bite and a squeak at once
# (their levels are in scripts/make-creatures.py) below the mix's ceiling.
MUSIC_LEVEL = 0.42
# Each effect's loudest sample, as a fraction of full scale.
EFFECT_LEVELS = {"catch": 0.3, "bite": 0.28, "help_line": 0.35, "popup": 0.3, "game_over": 0.4}


# ---------------------------------------------------------------------------
# Music

NOTE = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}


def pitch(name):
    """'C4' -> 60, 'F#3' -> 54, 'Bb2' -> 46."""
    letter, rest = name[0], name[1:]
    shift = 0
    while rest and rest[0] in "#b":
        shift += 1 if rest[0] == "#" else -1
        rest = rest[1:]
    return 12 * (int(rest) + 1) + NOTE[letter] + shift


class Track:
    """Notes on one channel, placed by beat; written out in time order."""

    def __init__(self, channel, program, volume=100):
        self.channel, self.program, self.volume = channel, program, volume
        self.events = []  # (tick, order, message)

    def note(self, beat, length, name, velocity=80):
        n = name if isinstance(name, int) else pitch(name)
        start = int(round(beat * TICKS))
        end = int(round((beat + length) * TICKS)) - 8
        self.events.append((start, 1, mido.Message("note_on", channel=self.channel, note=n, velocity=velocity)))
        self.events.append((end, 0, mido.Message("note_off", channel=self.channel, note=n, velocity=0)))

    def chord(self, beat, length, names, velocity=70):
        for name in names:
            self.note(beat, length, name, velocity)

    def to_midi(self):
        track = mido.MidiTrack()
        if self.channel != 9:
            track.append(mido.Message("program_change", channel=self.channel, program=self.program, time=0))
        track.append(mido.Message("control_change", channel=self.channel, control=7, value=self.volume, time=0))
        now = 0
        for tick, _, msg in sorted(self.events, key=lambda e: (e[0], e[1])):
            track.append(msg.copy(time=tick - now))
            now = tick
        return track


def write_midi(path, tempo_bpm, tracks):
    mid = mido.MidiFile(ticks_per_beat=TICKS)
    head = mido.MidiTrack()
    head.append(mido.MetaMessage("set_tempo", tempo=mido.bpm2tempo(tempo_bpm), time=0))
    mid.tracks.append(head)
    for t in tracks:
        mid.tracks.append(t.to_midi())
    mid.save(path)


def menu_tune(path):
    """A light, bouncy tune for the menus: marimba over pizzicato and a soft
    walking bass, 104 beats a minute in C major, looping. Two sections of 8
    bars: the tune, then a calmer middle on the subdominant with the
    marimba low and the hats left out, so a long stay on a menu does not
    hear one phrase over and over."""
    melody = Track(0, 12, 100)   # marimba
    strings = Track(1, 45, 70)   # pizzicato strings
    bass = Track(2, 32, 95)      # acoustic bass
    drums = Track(9, 0, 70)
    chords_a = [["C4", "E4", "G4"], ["A3", "C4", "E4"], ["F3", "A3", "C4"], ["G3", "B3", "D4"],
                ["C4", "E4", "G4"], ["A3", "C4", "E4"], ["D4", "F4", "A4"], ["G3", "B3", "D4"]]
    roots_a = ["C2", "A1", "F1", "G1", "C2", "A1", "D2", "G1"]
    chords_b = [["F3", "A3", "C4"], ["G3", "B3", "D4"], ["E3", "G3", "B3"], ["A3", "C4", "E4"],
                ["F3", "A3", "C4"], ["D4", "F4", "A4"], ["G3", "B3", "D4"], ["G3", "B3", "F4"]]
    roots_b = ["F1", "G1", "E1", "A1", "F1", "D2", "G1", "G1"]
    tune_a = [
        ("E5", 0.5), ("G5", 0.5), ("C6", 1), ("B5", 0.5), ("G5", 0.5), ("E5", 1),
        ("A5", 0.5), ("C6", 0.5), ("E6", 1), ("D6", 0.5), ("C6", 0.5), ("A5", 1),
        ("F5", 0.5), ("A5", 0.5), ("C6", 0.5), ("A5", 0.5), ("G5", 1), ("F5", 1),
        ("D5", 0.5), ("G5", 0.5), ("B5", 1), ("A5", 0.5), ("G5", 0.5), ("F5", 1),
        ("E5", 0.5), ("G5", 0.5), ("C6", 1), ("D6", 0.5), ("E6", 0.5), ("C6", 1),
        ("A5", 0.5), ("G5", 0.5), ("E5", 1), ("G5", 0.5), ("A5", 0.5), ("C6", 1),
        ("D6", 0.5), ("C6", 0.5), ("A5", 0.5), ("F5", 0.5), ("D5", 1), ("F5", 1),
        ("G5", 1), ("B5", 0.5), ("D6", 0.5), ("C6", 2),
    ]
    tune_b = [
        ("A4", 1.5), ("C5", 0.5), ("F5", 2), ("G5", 1.5), ("F5", 0.5), ("D5", 2),
        ("E5", 1), ("G5", 1), ("B5", 2), ("A5", 1.5), ("G5", 0.5), ("E5", 2),
        ("F5", 1), ("A5", 1), ("C6", 2), ("D6", 1), ("C6", 0.5), ("A5", 0.5), ("F5", 2),
        ("G5", 1), ("A5", 0.5), ("B5", 0.5), ("D6", 1), ("B5", 1), ("G5", 4),
    ]
    beat = 0.0
    for name, length in tune_a:
        melody.note(beat, length, name, 92)
        beat += length
    beat = 32.0
    for name, length in tune_b:
        melody.note(beat, length, name, 80)
        beat += length
    for bar, (chord, root) in enumerate(zip(chords_a + chords_b, roots_a + roots_b)):
        b = bar * 4
        middle = bar >= 8
        for off in ((0.5, 2.5) if middle else (0.5, 1.5, 2.5, 3.5)):
            strings.chord(b + off, 0.4 if not middle else 1.2, chord, 50 if middle else 58)
        r = pitch(root)
        for i, step in enumerate((0, 7, 12, 7)):
            bass.note(b + i, 0.9, r + step, 80 if middle else 88)
        drums.note(b, 0.25, 36, 70)           # kick
        drums.note(b + 2, 0.25, 36, 60)
        for off in (1, 3):
            drums.note(b + off, 0.25, 37, 45)  # side stick
        if not middle:
            for off in range(8):
                drums.note(b + off * 0.5, 0.2, 42, 30 + 10 * (off % 2 == 0))  # closed hat
    drums.note(60, 0.25, 49, 55)  # a soft crash back into the tune
    write_midi(path, 104, [melody, strings, bass, drums])


def level_tune(path):
    """A quicker, busier tune for the streets: flute lead over electric piano
    and a picked bass, 126 beats a minute in A minor, looping. Three
    sections of 8 bars: the riff, a half-time middle on D minor that climbs
    to the dominant, and the riff again an octave up with the answer varied,
    so a mission hears 46 s before anything repeats."""
    lead = Track(0, 73, 95)    # flute
    keys = Track(1, 4, 75)     # electric piano
    bass = Track(2, 34, 100)   # picked bass
    drums = Track(9, 0, 80)
    chords_a = [["A3", "C4", "E4"], ["F3", "A3", "C4"], ["C4", "E4", "G4"], ["G3", "B3", "D4"]] * 2
    roots_a = ["A1", "F1", "C2", "G1"] * 2
    chords_b = [["D4", "F4", "A4"], ["A3", "C4", "E4"], ["Bb3", "D4", "F4"], ["E3", "G#3", "B3"],
                ["D4", "F4", "A4"], ["C4", "E4", "G4"], ["F3", "A3", "C4"], ["E3", "G#3", "B3"]]
    roots_b = ["D2", "A1", "Bb1", "E1", "D2", "C2", "F1", "E1"]
    riff = [("A4", 0.5), ("C5", 0.5), ("E5", 0.5), ("A5", 0.5), ("G5", 0.75), ("E5", 0.25), ("D5", 0.5), ("C5", 0.5)]
    answer = [("F5", 0.5), ("E5", 0.5), ("C5", 0.5), ("A4", 0.5), ("B4", 0.75), ("C5", 0.25), ("D5", 1)]
    answer2 = [("F5", 0.5), ("G5", 0.5), ("A5", 0.5), ("C6", 0.5), ("B5", 0.75), ("G5", 0.25), ("E5", 1)]
    middle = [[("D5", 2), ("F5", 1), ("A5", 1)], [("E5", 3), ("C5", 1)], [("D5", 2), ("F5", 1), ("Bb5", 1)],
              [("G#5", 2), ("B5", 2)], [("A5", 2), ("F5", 1), ("D5", 1)], [("E5", 1.5), ("G5", 0.5), ("C6", 2)],
              [("A5", 1), ("C6", 1), ("F5", 2)], [("E5", 1), ("G#5", 1), ("B5", 1), ("E6", 1)]]
    for bar in range(24):
        section, inner = divmod(bar, 8)
        if section == 1:
            phrase = middle[inner]
        else:
            phrase = riff if inner % 2 == 0 else (answer2 if section == 2 and inner in (3, 7) else answer)
            lift = 12 if (section == 0 and inner == 6) or (section == 2 and inner >= 4) else 0
            phrase = [(pitch(n) + lift, l) for n, l in phrase]
        beat = bar * 4.0
        for name, length in phrase:
            lead.note(beat, length, name, 84 if section == 1 else 90)
            beat += length
    for bar, (chord, root) in enumerate(zip(chords_a + chords_b + chords_a, roots_a + roots_b + roots_a)):
        b = bar * 4
        half_time = 8 <= bar < 16
        for off in ((0, 2) if half_time else (0, 1.5, 2, 3.5)):
            keys.chord(b + off, 1.8 if half_time else 0.45, chord, 55 if half_time else 60)
        r = pitch(root)
        for i in range(4 if half_time else 8):
            step = 1.0 if half_time else 0.5
            bass.note(b + i * step, step - 0.05, r + (12 if i % 4 == 3 else 0), 92)
        for off in ((0,) if half_time else (0, 1.5, 2.5)):
            drums.note(b + off, 0.25, 36, 85)
        for off in ((2,) if half_time else (1, 3)):
            drums.note(b + off, 0.25, 38, 75)  # snare
        for off in range(8):
            drums.note(b + off * 0.5, 0.2, 42, (30 if half_time else 40) + 15 * (off % 2 == 1))
    for bar in (7, 15, 23):
        for i, off in enumerate((3, 3.25, 3.5, 3.75)):
            drums.note(bar * 4 + off, 0.2, 38, 60 + 8 * i)  # a snare fill into the next section
    drums.note(32, 0.25, 49, 70)  # crashes at the changes of section
    drums.note(64, 0.25, 49, 70)
    write_midi(path, 126, [lead, keys, bass, drums])


def render(mid, wav):
    subprocess.run(["fluidsynth", "-ni", "-g", "0.7", "-F", str(wav), "-r", str(RATE), str(SOUND_FONT), str(mid)],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def trim_to_loop(wav_in, wav_out, seconds):
    """Cuts the rendering to whole bars so the loop keeps time (the reverb
    tail of the end is laid over the start, so the seam does not click), and
    evens out the level."""
    with wave.open(str(wav_in)) as w:
        ch, width, rate = w.getnchannels(), w.getsampwidth(), w.getframerate()
        raw = w.readframes(w.getnframes())
    n = int(seconds * rate)
    count = len(raw) // (width * ch)
    samples = list(struct.unpack("<%dh" % (count * ch), raw[: count * width * ch]))
    body = samples[: n * ch] + [0] * max(0, n * ch - len(samples))
    tail = samples[n * ch :]
    for i, v in enumerate(tail[: len(body)]):
        body[i] += v
    # Brought to the music's level in the mix (MUSIC_LEVEL).
    peak = max(1, max(abs(v) for v in body))
    write_wav(wav_out, [v * MUSIC_LEVEL * 32767 / peak for v in body], rate, ch)


# ---------------------------------------------------------------------------
# Effects

def write_wav(path, samples, rate=RATE, channels=1):
    with wave.open(str(path), "wb") as w:
        w.setnchannels(channels)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(struct.pack("<%dh" % len(samples), *[max(-32768, min(32767, int(s))) for s in samples]))


def synth(seconds, fn):
    n = int(seconds * RATE)
    return [fn(i / RATE, i / n) * 32000 for i in range(n)]


def envelope(u, attack=0.02, release=0.3):
    if u < attack:
        return u / attack
    if u > 1 - release:
        return max(0.0, (1 - u) / release)
    return 1.0


def catch_sound():
    """A bright two-note chime rising a fifth."""
    def f(t, u):
        freq = 880 if t < 0.09 else 1318.5
        tone = math.sin(2 * math.pi * freq * t) + 0.35 * math.sin(2 * math.pi * 2 * freq * t)
        return 0.55 * tone * envelope(u, 0.01, 0.6) * math.exp(-3 * t)
    return synth(0.35, f)


def bite_sound():
    """A short snap: a burst of noise with a falling growl under it."""
    rng = random.Random(3)
    low = [0.0]

    def f(t, u):
        low[0] += 0.25 * (rng.uniform(-1, 1) - low[0])
        growl = math.sin(2 * math.pi * (180 - 220 * t) * t) * (1 + 0.5 * math.sin(2 * math.pi * 30 * t))
        return (0.9 * low[0] * math.exp(-18 * t) + 0.35 * growl) * envelope(u, 0.005, 0.5)
    return synth(0.3, f)


def help_line_sound():
    """A person's two-tone whistle that calls the dogs off: up, then a longer up-slide."""
    def f(t, u):
        if t < 0.18:
            freq = 1400 + 500 * (t / 0.18)
        elif t < 0.26:
            return 0.0
        else:
            s = (t - 0.26) / 0.44
            freq = 1300 + 900 * s
        vibrato = 1 + 0.01 * math.sin(2 * math.pi * 7 * t)
        return 0.45 * math.sin(2 * math.pi * freq * vibrato * t) * envelope(u, 0.03, 0.2)
    return synth(0.7, f)


def popup_sound():
    """A soft bubble 'bloop' that glides up."""
    def f(t, u):
        freq = 420 + 900 * u * u
        return 0.5 * math.sin(2 * math.pi * freq * t) * envelope(u, 0.05, 0.5)
    return synth(0.22, f)


def game_over_sound():
    """A slow falling minor arpeggio with a low final note."""
    notes = [(0.0, 659.3), (0.22, 523.3), (0.44, 440.0), (0.66, 329.6), (0.9, 220.0)]

    def f(t, u):
        v = 0.0
        for start, freq in notes:
            if t >= start:
                d = t - start
                length = 1.0 if freq == 220.0 else 0.45
                v += math.sin(2 * math.pi * freq * d) * math.exp(-4 * d / length) * 0.35
        return v * envelope(u, 0.005, 0.25)
    return synth(1.9, f)


# ---------------------------------------------------------------------------

def encode(wav, ogg, quality):
    # A fixed stream serial number: the same input makes the same bytes, so a
    # rerun changes no file that did not change.
    subprocess.run(["oggenc", "-Q", "-q", str(quality), "--serial", "1", "-o", str(ogg), str(wav)], check=True)


def main():
    for tool in ("fluidsynth", "oggenc"):
        if not shutil.which(tool):
            sys.exit(f"make_audio: '{tool}' is missing; run scripts/make-audio, which installs it")
    if not SOUND_FONT.exists():
        sys.exit(f"make_audio: no sound font at {SOUND_FONT}; run scripts/make-audio, which installs it")
    OUT.mkdir(parents=True, exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        tmp = Path(tmp)
        # Whole bars of 4 beats: 16 for the menus, 24 for the levels.
        for name, make, bpm, bars in (("menu_music", menu_tune, 104, 16), ("level_music", level_tune, 126, 24)):
            mid, raw, wav = tmp / f"{name}.mid", tmp / f"{name}_raw.wav", tmp / f"{name}.wav"
            make(mid)
            render(mid, raw)
            trim_to_loop(raw, wav, bars * 4 * 60.0 / bpm)
            encode(wav, OUT / f"{name}.ogg", 3)
            print(f"made {OUT / (name + '.ogg')}")
        for name, make in (("catch", catch_sound), ("bite", bite_sound), ("help_line", help_line_sound),
                           ("popup", popup_sound), ("game_over", game_over_sound)):
            wav = tmp / f"{name}.wav"
            samples = make()
            gain = EFFECT_LEVELS[name] * 32767 / max(1, max(abs(v) for v in samples))
            write_wav(wav, [v * gain for v in samples])
            encode(wav, OUT / f"{name}.ogg", 4)
            print(f"made {OUT / (name + '.ogg')}")


if __name__ == "__main__":
    main()
