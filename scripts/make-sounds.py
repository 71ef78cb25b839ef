#!/usr/bin/env python3
"""Generates the four feedback clips in resources/sounds/ (mono PCM WAV).

Each clip has a fixed name, sample format, rate and length that the program relies on; the
sound itself is synthesised here so the repository carries its own source for every byte.
Run from anywhere: python3 scripts/make-sounds.py
"""

import math
import os
import wave

OUT_DIR = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources", "sounds"))


def bell(t, freq, decay):
    """A soft bell: a sine with two quiet overtones, dying away exponentially."""
    if t < 0:
        return 0.0
    env = math.exp(-t * decay)
    return env * (math.sin(2 * math.pi * freq * t)
                  + 0.30 * math.sin(2 * math.pi * 2 * freq * t)
                  + 0.08 * math.sin(2 * math.pi * 3 * freq * t)) / 1.38


def attack(t, seconds=0.006):
    """A short ramp at each note's start so it does not click in."""
    if t < 0:
        return 0.0
    return min(1.0, t / seconds)


def edge_fade(i, n, rate, fade_in=0.005, fade_out=0.040):
    """Fades the whole clip in and out so neither end clicks."""
    t = i / rate
    rest = (n - 1 - i) / rate
    return min(1.0, t / fade_in, rest / fade_out)


def ok(t):
    # Rising two-note chime: E5 then A5.
    return 0.55 * (attack(t) * bell(t, 659.25, 6.0)
                   + attack(t - 0.16) * bell(t - 0.16, 880.0, 4.5))


def gespeichert(t):
    # Soft three-note confirm: C5, E5, G5, each a little later and left to ring out.
    notes = ((0.00, 523.25), (0.22, 659.25), (0.44, 783.99))
    return 0.45 * sum(attack(t - s) * bell(t - s, f, 2.6) for s, f in notes)


def abgebrochen(t):
    # Falling two-tone: A4 held, then E4, both with a gentle swell instead of a strike.
    def tone(u, freq, length):
        if u < 0 or u > length:
            return 0.0
        env = math.sin(math.pi * min(1.0, u / length)) ** 0.6 * math.exp(-u * 1.2)
        return env * (math.sin(2 * math.pi * freq * u) + 0.2 * math.sin(2 * math.pi * 2 * freq * u)) / 1.2
    return 1.0 * (tone(t, 440.0, 0.80) + tone(t - 0.78, 329.63, 1.02))


def error(t):
    # Short low buzz: two pulses of a rounded square wave at 155 Hz.
    def buzz(u, length):
        if u < 0 or u > length:
            return 0.0
        env = math.sin(math.pi * u / length) ** 0.5
        f = 155.0
        wave_ = sum(math.sin(2 * math.pi * f * k * u) / k for k in (1, 3, 5, 7))
        return env * wave_ / 1.2
    return 0.7 * (buzz(t, 0.22) + buzz(t - 0.27, 0.25))


CLIPS = (
    # name, synthesis, bytes per sample, rate, seconds
    ("ERROR", error, 1, 22050, 0.53),
    ("GESPEICHERT", gespeichert, 2, 44100, 2.0),
    ("ABGEBROCHEN", abgebrochen, 2, 44100, 1.81),
    ("OK", ok, 2, 44100, 1.31),
)


def render(fn, width, rate, seconds):
    n = round(rate * seconds)
    frames = bytearray()
    for i in range(n):
        v = fn(i / rate) * edge_fade(i, n, rate)
        v = max(-1.0, min(1.0, v))
        if width == 1:
            frames.append(int(round(128 + v * 127)))  # 8-bit PCM is unsigned
        else:
            frames += int(round(v * 32767)).to_bytes(2, "little", signed=True)
    return bytes(frames)


def main():
    os.makedirs(OUT_DIR, exist_ok=True)
    for name, fn, width, rate, seconds in CLIPS:
        path = os.path.join(OUT_DIR, name + ".wav")
        with wave.open(path, "wb") as w:
            w.setnchannels(1)
            w.setsampwidth(width)
            w.setframerate(rate)
            w.writeframes(render(fn, width, rate, seconds))
        print(path)


if __name__ == "__main__":
    main()
