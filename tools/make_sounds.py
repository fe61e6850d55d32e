#!/usr/bin/env python3
"""Makes the game's packaged sound effects: small synthesised WAV files (mono, 16-bit,
22050 Hz) in content/sounds/, one per clip name of content/sounds.json. The window's
mixer plays content/sounds/<clip name>.wav for a clip that names no file of its own.

Deterministic: the same script writes the same files. Run from anywhere:
    python3 tools/make_sounds.py
"""
import math
import os
import random
import struct
import wave

RATE = 22050
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "sounds")


def envelope(t, attack, decay):
    """Rises over `attack` seconds, then falls off exponentially with time constant `decay`."""
    if t < attack:
        return t / attack
    return math.exp(-(t - attack) / decay)


def noise_burst(seconds, decay, low_pass, seed, body_hz=0.0, body=0.0):
    rng = random.Random(seed)
    out, smooth = [], 0.0
    for i in range(int(seconds * RATE)):
        t = i / RATE
        smooth += low_pass * (rng.uniform(-1, 1) - smooth)  # one-pole low pass: darker noise
        s = smooth + body * math.sin(2 * math.pi * body_hz * t)
        out.append(s * envelope(t, 0.002, decay))
    return out


def tone(seconds, freqs, decay=0.2, shape=math.sin):
    out = []
    step = seconds / len(freqs)
    for i in range(int(seconds * RATE)):
        t = i / RATE
        k = min(int(t / step), len(freqs) - 1)
        local = t - k * step
        out.append(shape(2 * math.pi * freqs[k] * t) * envelope(local, 0.005, decay))
    return out


def sweep(seconds, f0, f1):
    out, phase = [], 0.0
    n = int(seconds * RATE)
    for i in range(n):
        f = f0 + (f1 - f0) * i / n
        phase += 2 * math.pi * f / RATE
        out.append(math.sin(phase) * envelope(i / RATE, 0.01, seconds / 2))
    return out


def rotor(seconds, blade_hz, seed):
    """Thumping noise at the blade rate; a whole number of beats so that it loops cleanly."""
    rng = random.Random(seed)
    out, smooth = [], 0.0
    for i in range(int(seconds * RATE)):
        t = i / RATE
        smooth += 0.05 * (rng.uniform(-1, 1) - smooth)
        beat = (t * blade_hz) % 1.0
        out.append(smooth * 4 * math.exp(-beat * 6) + 0.15 * math.sin(2 * math.pi * 55 * t))
    return out


def wind(seconds, seed):
    rng = random.Random(seed)
    out, smooth = [], 0.0
    for i in range(int(seconds * RATE)):
        t = i / RATE
        smooth += 0.01 * (rng.uniform(-1, 1) - smooth)
        swell = 0.6 + 0.4 * math.sin(2 * math.pi * t / seconds)  # one swell per loop
        out.append(smooth * 8 * swell)
    return out


def write(name, samples, level=0.8):
    peak = max(1e-9, max(abs(s) for s in samples))
    path = os.path.join(OUT, name + ".wav")
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", int(s / peak * level * 32767)) for s in samples))


def main():
    os.makedirs(OUT, exist_ok=True)
    write("ButtonClick", tone(0.06, [1800], decay=0.015), 0.5)
    write("ButtonClick2", tone(0.06, [1200], decay=0.015), 0.5)
    write("Gunshot", noise_burst(0.5, 0.07, 0.5, 1, body_hz=90, body=0.6))
    write("SniperShot", noise_burst(0.9, 0.15, 0.35, 2, body_hz=60, body=0.8), 0.9)
    write("VulcanShot", noise_burst(0.15, 0.025, 0.6, 3, body_hz=120, body=0.4))
    write("EnemyShot", noise_burst(0.4, 0.06, 0.3, 4, body_hz=100, body=0.4), 0.6)
    write("ChopperGun", noise_burst(0.3, 0.04, 0.4, 5, body_hz=80, body=0.5), 0.7)
    write("Explosion", noise_burst(2.0, 0.45, 0.08, 6, body_hz=40, body=1.0), 0.95)
    write("ChopperDestroyed", noise_burst(2.5, 0.6, 0.06, 7, body_hz=35, body=1.0), 0.95)
    write("Reload", tone(0.9, [400, 260, 520], decay=0.03, shape=lambda x: 1.0 if math.sin(x) > 0 else -1.0), 0.4)
    write("ZoomIn", sweep(0.25, 300, 900), 0.4)
    write("ZoomOut", sweep(0.25, 900, 300), 0.4)
    write("Hurt1", noise_burst(0.4, 0.12, 0.1, 8, body_hz=180, body=1.0), 0.6)
    write("EnemyDeath", sweep(0.9, 320, 90), 0.5)
    write("Pickup", tone(0.4, [660, 880, 1320], decay=0.06), 0.5)
    write("LevelComplete", tone(1.6, [523, 659, 784, 1047], decay=0.3), 0.6)
    write("LevelFail", tone(1.6, [392, 330, 262, 196], decay=0.3), 0.6)
    write("ChopperRotor", rotor(2.0, 12, 9), 0.7)
    write("WindAmbience", wind(4.0, 10), 0.5)


if __name__ == "__main__":
    main()
