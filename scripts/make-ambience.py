#!/usr/bin/env python3
"""Writes content/sounds/city_ambience.wav: a quiet, seamless loop of distant
traffic (low rumble from filtered noise and a slow swell), 11025 Hz mono."""
import math
import random
import struct
import wave
from pathlib import Path
import sys
import os

# --check: compare the committed output with what this makes (tools/generated_check.py).
if "--check" in sys.argv[1:]:
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../tools"))
    import generated_check  # noqa: E402

    sys.exit(generated_check.run(__file__))

RATE = 11025
SECONDS = 4.0
out = Path(__file__).resolve().parent.parent / "content" / "sounds" / "city_ambience.wav"

rng = random.Random(7)
n = int(RATE * SECONDS)
samples = []
low = 0.0
lower = 0.0
for i in range(n):
    # Two one-pole low-pass filters over white noise: a soft rumble.
    low += 0.05 * (rng.uniform(-1, 1) - low)
    lower += 0.08 * (low - lower)
    t = i / RATE
    swell = 0.6 + 0.4 * math.sin(2 * math.pi * t / SECONDS)  # one swell per loop
    hum = 0.15 * math.sin(2 * math.pi * 55 * t)  # 55 Hz: whole cycles per loop
    samples.append((lower * 3.0 + hum) * swell)

# Cross-fade the last half second into the start so the loop has no click.
fade = int(RATE * 0.5)
for i in range(fade):
    a = i / fade
    samples[i] = samples[i] * a + samples[n - fade + i] * (1 - a)
samples = samples[: n - fade]

peak = max(abs(s) for s in samples) or 1.0
with wave.open(str(out), "wb") as w:
    w.setnchannels(1)
    w.setsampwidth(2)
    w.setframerate(RATE)
    w.writeframes(b"".join(struct.pack("<h", int(s / peak * 0.5 * 32767)) for s in samples))
print(out)
