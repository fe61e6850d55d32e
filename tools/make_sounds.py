#!/usr/bin/python3
"""Makes the game's packaged sounds: synthesised WAV files (mono, 16-bit, 22050 Hz) in
content/sounds/, one per clip of content/sounds.json. The window's mixer plays
content/sounds/<clip name>.wav for a clip that names no file of its own.

Everything is made here from noise, oscillators and envelopes: gunshots (a crack, the
body of the blast and its echo), explosions (a boom falling in pitch, rumble, debris),
voices (a pulse train through vowel formants), and four looping music pieces written as
note lists below. Loops are rendered with their tails wrapped round to the start, so
they repeat without a click.

Deterministic: the same script writes the same files (numpy's PCG64 generator, seeded
per sound). Needs python3-numpy. Run from anywhere:
    /usr/bin/python3 tools/make_sounds.py [--check]
With --check it writes nothing and exits 1, naming the file, when a file is missing or
differs from what the script makes.
"""
import os
import sys
import wave

import numpy as np

RATE = 22050
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "sounds")


def seconds(n):
    return np.arange(int(n * RATE)) / RATE


def noise(n, seed):
    return np.random.default_rng(seed).uniform(-1, 1, int(n * RATE))


def shape(x, response):
    """Filters `x` through a magnitude response given as a function of frequency (Hz),
    applied in the frequency domain (the whole buffer at once: fine for fixed filters)."""
    spectrum = np.fft.rfft(x)
    f = np.fft.rfftfreq(len(x), 1 / RATE)
    return np.fft.irfft(spectrum * response(f), len(x))


def lowpass(x, cutoff, order=2):
    return shape(x, lambda f: 1 / (1 + (f / cutoff) ** (2 * order)) ** 0.5)


def highpass(x, cutoff, order=2):
    return shape(x, lambda f: 1 / (1 + (cutoff / np.maximum(f, 1e-3)) ** (2 * order)) ** 0.5)


def band(x, centre, width):
    return shape(x, lambda f: np.exp(-(((f - centre) / width) ** 2)))


def decay(t, tau, attack=0.002):
    return np.minimum(t / attack, 1) * np.exp(-np.maximum(t - attack, 0) / tau)


def sweep_sine(t, f0, f1, tau):
    """A sine whose frequency glides from f0 to f1 with time constant tau."""
    f = f1 + (f0 - f1) * np.exp(-t / tau)
    return np.sin(2 * np.pi * np.cumsum(f) / RATE)


def pad(x, n):
    out = np.zeros(int(n * RATE))
    out[: min(len(x), len(out))] = x[: len(out)]
    return out


# ---- effects ------------------------------------------------------------------------


def gunshot(length, seed, crack=1.0, body_hz=900, body_tau=0.05, boom_hz=110, echo=0.35, tail_tau=0.25):
    t = seconds(length)
    n = noise(length, seed)
    crack_part = highpass(n, 2500) * decay(t, 0.004, 0.0005) * crack
    body = lowpass(n, body_hz) * decay(t, body_tau, 0.001) * 3
    boom = sweep_sine(t, boom_hz * 2, boom_hz * 0.5, 0.03) * decay(t, 0.06, 0.001) * 0.8
    tail = lowpass(noise(length, seed + 100), 500) * decay(t, tail_tau, 0.02) * echo * 3
    # A slap back from a wall some 30 m away.
    out = crack_part + body + boom + tail
    delay = int(0.09 * RATE)
    out[delay:] += 0.3 * out[:-delay]
    return out


def explosion(length, seed, boom_hz=70, rumble_tau=0.7):
    t = seconds(length)
    n = noise(length, seed)
    crack_part = highpass(n, 1500) * decay(t, 0.02, 0.001) * 0.8
    boom = sweep_sine(t, boom_hz, boom_hz * 0.35, 0.25) * decay(t, 0.5, 0.003) * 1.2
    rumble = lowpass(n, 180, 3) * decay(t, rumble_tau, 0.01) * 8
    mid = lowpass(noise(length, seed + 1), 1200) * decay(t, 0.18, 0.002) * 2
    # Debris: sparse clicks falling back over the first second and a half.
    rng = np.random.default_rng(seed + 2)
    debris = np.zeros_like(t)
    for _ in range(40):
        at = int(rng.uniform(0.15, 1.6) * RATE)
        k = rng.uniform(0.05, 0.3)
        m = min(len(t) - at, int(0.03 * RATE))
        if m > 0:
            debris[at : at + m] += k * rng.uniform(-1, 1, m) * np.exp(-np.arange(m) / (0.004 * RATE))
    return crack_part + boom + rumble + mid + highpass(debris, 1500) * 0.6


def voice(length, f0, f1, formants, seed, breath=0.15, tau=None):
    """A grunt or groan: a glottal pulse train gliding from f0 to f1 through vowel
    formants (centre, width, gain), with a little breath noise."""
    t = seconds(length)
    f = f0 + (f1 - f0) * t / length
    phase = np.cumsum(f) / RATE
    pulses = (phase % 1.0) ** 3 - 0.25  # bright, buzzy source
    src = pulses + breath * noise(length, seed)
    out = sum(g * band(src, c, w) for c, w, g in formants)
    env = np.minimum(t / 0.03, 1) * np.minimum((length - t) / 0.08, 1)
    if tau:
        env = env * np.exp(-t / tau)
    return out * env


def footsteps(length, seed):
    """Two steps on gravel: a heel thud, then the crunch of the sole."""
    t = seconds(length)
    out = np.zeros_like(t)
    for i, at in enumerate((0.05, 0.55)):
        local = np.maximum(t - at, 0) * (t >= at)
        n = noise(length, seed + i)
        thud = lowpass(n, 250) * decay(local, 0.03, 0.002) * 4 * (t >= at)
        crunch = band(noise(length, seed + 10 + i), 2500, 1500) * decay(np.maximum(local - 0.03, 0), 0.06, 0.01)
        out += thud + crunch * (t >= at + 0.03) * 1.5
    return out


def rustle(length, seed, rising):
    """Cloth and kit moving: filtered noise swelling and fading, and a buckle clink."""
    t = seconds(length)
    env = np.sin(np.pi * np.clip(t / (length * 0.8), 0, 1)) ** 2
    out = band(noise(length, seed), 1800 if rising else 1200, 900) * env
    clink_at = 0.6 if rising else 0.35
    local = np.maximum(t - length * clink_at, 0)
    clink = (np.sin(2 * np.pi * 3150 * local) + 0.5 * np.sin(2 * np.pi * 4720 * local)) * decay(local, 0.03)
    return out + clink * (t >= length * clink_at) * 0.25


def whoosh(length, seed, f0=400, f1=2500):
    t = seconds(length)
    n = noise(length, seed)
    # Blend of two fixed bands, crossfaded: a sweep without a time-varying filter.
    k = t / length
    env = np.sin(np.pi * k) ** 2
    return (band(n, f0, f0 * 0.8) * (1 - k) + band(n, f1, f1 * 0.5) * k) * env


def tone(freq, length, tau, partials=((1, 1.0),), attack=0.005):
    t = seconds(length)
    return sum(a * np.sin(2 * np.pi * freq * k * t) for k, a in partials) * decay(t, tau, attack)


def bell(freq, length, tau):
    return tone(freq, length, tau, ((1, 1), (2.76, 0.45), (5.4, 0.25), (8.93, 0.12)), 0.002)


def sequence(notes, length, instrument):
    """Notes as (start seconds, frequency, seconds) rendered by `instrument`."""
    out = np.zeros(int(length * RATE))
    for at, freq, dur in notes:
        x = instrument(freq, dur)
        i = int(at * RATE)
        m = min(len(x), len(out) - i)
        out[i : i + m] += x[:m]
    return out


def glass(length, seed):
    t = seconds(length)
    shards = sum(bell(f, length, 0.08 + 0.04 * i) * 0.3 for i, f in enumerate((2300, 3100, 3900, 5200)))
    smash = highpass(noise(length, seed), 2000) * decay(t, 0.05, 0.001)
    fire = lowpass(noise(length, seed + 1), 900) * np.minimum(t / 0.3, 1) * np.exp(-t / 0.8) * 2
    return shards + smash + fire


def rotor(length, blade_hz, seed):
    """Thumping noise at the blade rate; a whole number of beats so that it loops cleanly."""
    t = seconds(length)
    beat = (t * blade_hz) % 1.0
    body = lowpass(noise(length, seed), 300) * 4
    return body * np.exp(-beat * 6) + 0.15 * np.sin(2 * np.pi * 55 * t)


def wind(length, seed, swells=1):
    t = seconds(length)
    n = lowpass(noise(length, seed), 350)
    swell = 0.6 + 0.4 * np.sin(2 * np.pi * swells * t / length)
    return n * swell


def ambience(length, seed):
    """The battlefield at rest: wind, a far-off rumble, now and then a distant shot."""
    t = seconds(length)
    out = wind(length, seed, 2) * 3
    out += lowpass(noise(length, seed + 1), 60, 3) * 4 * (0.6 + 0.4 * np.sin(2 * np.pi * t / length))
    rng = np.random.default_rng(seed + 2)
    for _ in range(5):
        at = rng.uniform(0.5, length - 1.5)
        shot = lowpass(gunshot(1.2, int(rng.integers(1000)), crack=0.2, echo=0.8, tail_tau=0.4), 1200) * 0.12
        i = int(at * RATE)
        out[i : i + len(shot)] += shot[: len(out) - i]
    return out


# ---- music --------------------------------------------------------------------------

NOTE = {n: i for i, n in enumerate(["C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"])}


def hz(name):
    """'A4' is 440 Hz; sharps as 'F#3'."""
    octave = int(name[-1])
    return 440.0 * 2 ** ((NOTE[name[:-1]] + 12 * (octave + 1) - 69) / 12)


def brass(freq, dur):
    t = seconds(dur + 0.3)
    bright = 0.4 + 0.6 * np.minimum(t / 0.08, 1)
    x = sum(np.sin(2 * np.pi * freq * k * t) * (bright ** (k - 1)) / k for k in range(1, 9))
    env = np.minimum(t / 0.04, 1) * np.where(t < dur, 1.0, np.exp(-(t - dur) / 0.08))
    return x * env * 0.5


def strings(freq, dur):
    t = seconds(dur + 0.6)
    x = sum(
        np.sin(2 * np.pi * freq * k * (1 + d) * t + k) / k
        for k in range(1, 7)
        for d in (-0.003, 0.0, 0.004)
    )
    env = np.minimum(t / 0.3, 1) * np.where(t < dur, 1.0, np.exp(-(t - dur) / 0.25))
    return x * env * 0.12


def bass(freq, dur):
    t = seconds(dur + 0.15)
    x = sum(np.sin(2 * np.pi * freq * k * t) / k**1.5 for k in range(1, 6))
    env = np.minimum(t / 0.01, 1) * np.exp(-t / max(dur, 0.1)) * np.where(t < dur, 1.0, np.exp(-(t - dur) / 0.04))
    return x * env * 0.7


def pluck(freq, dur):
    t = seconds(dur + 0.4)
    return sum(np.sin(2 * np.pi * freq * k * t) * 0.6**k for k in range(1, 6)) * decay(t, 0.25, 0.003) * 0.5


def kick(_f=0, dur=0.4):
    t = seconds(dur)
    return sweep_sine(t, 150, 45, 0.04) * decay(t, 0.15, 0.001)


def snare(seed):
    def make(_f=0, dur=0.3):
        t = seconds(dur)
        return band(noise(dur, seed), 3000, 2500) * decay(t, 0.06, 0.001) * 1.4 + np.sin(
            2 * np.pi * 190 * t
        ) * decay(t, 0.03, 0.001) * 0.5

    return make


def hat(seed):
    def make(_f=0, dur=0.08):
        t = seconds(dur)
        return highpass(noise(dur, seed), 7000) * decay(t, 0.015, 0.0005) * 0.8

    return make


def timpani(freq, dur):
    t = seconds(dur + 0.8)
    return (np.sin(2 * np.pi * freq * t) + 0.4 * np.sin(2 * np.pi * freq * 1.5 * t)) * decay(t, 0.5, 0.004)


def loop(parts, length):
    """Mixes parts (each a buffer that may run past `length`) and wraps what runs past the
    end round to the start: the loop then repeats seamlessly."""
    n = int(length * RATE)
    out = np.zeros(n)
    for p in parts:
        for start in range(0, len(p), n):
            chunk = p[start : start + n]
            out[: len(chunk)] += chunk
    return out


def chords_to_notes(chords, beat, beats_per_chord, octave_shift=0):
    notes = []
    for i, chord in enumerate(chords):
        for name in chord.split():
            f = hz(name) * 2**octave_shift
            notes.append((i * beats_per_chord * beat, f, beats_per_chord * beat * 0.95))
    return notes


def drum_pattern(pattern, beat, bars, instrument):
    """`pattern`: one character per eighth note of a 4/4 bar, 'x' for a hit."""
    notes = []
    for bar in range(bars):
        for i, c in enumerate(pattern):
            if c == "x":
                notes.append((bar * 4 * beat + i * beat / 2, 0, 0.3))
            elif c == "o":  # a softer hit: rendered by the instrument at half level later
                notes.append((bar * 4 * beat + i * beat / 2, -1, 0.3))
    return notes


def drums(pattern, beat, bars, instrument, length):
    out = np.zeros(int(length * RATE) + RATE)
    for at, f, _ in drum_pattern(pattern, beat, bars, instrument):
        x = instrument()
        i = int(at * RATE)
        out[i : i + len(x)] += x * (0.5 if f < 0 else 1.0)
    return out


def menu_music():
    """A march in D minor, 96 beats a minute: horns over strings, snare and timpani."""
    beat = 60 / 96
    bars = 8
    length = bars * 4 * beat
    chords = ["D3 F3 A3", "A#2 D3 F3", "C3 E3 G3", "A2 C#3 E3"] * 2
    pad_part = sequence(chords_to_notes(chords, beat, 4), length + 1, strings)
    bass_notes = [(i * beat, hz(n), beat * 0.9) for i, n in enumerate(
        "D2 D2 D2 D2 A#1 A#1 A#1 A#1 C2 C2 C2 C2 A1 A1 A1 A1".split() * 2)]
    melody = [
        ("D4", 0, 1.5), ("F4", 1.5, 0.5), ("A4", 2, 2), ("G4", 4, 1), ("F4", 5, 1), ("D4", 6, 2),
        ("E4", 8, 1.5), ("G4", 9.5, 0.5), ("C5", 10, 2), ("A4", 12, 3), ("E4", 15, 1),
        ("D4", 16, 1.5), ("F4", 17.5, 0.5), ("A4", 18, 2), ("A#4", 20, 1), ("A4", 21, 1), ("G4", 22, 2),
        ("F4", 24, 1), ("E4", 25, 1), ("C#4", 26, 2), ("D4", 28, 4),
    ]
    horn = sequence([(s * beat, hz(n), d * beat) for n, s, d in melody], length + 1, brass)
    snares = drums("x.oxx.o.", beat, bars, snare(11), length)
    timps = sequence([(b * 4 * beat, hz("D2" if b % 2 == 0 else "A1"), beat) for b in range(bars)], length + 2, timpani)
    return loop([pad_part * 0.8, sequence(bass_notes, length + 1, bass) * 0.5, horn * 0.9, snares * 0.35,
                 timps * 0.6], length)


def selection_music():
    """Calmer, waiting for orders: plucked arpeggios over strings in A minor, 84 a minute."""
    beat = 60 / 84
    bars = 8
    length = bars * 4 * beat
    chords = ["A2 C3 E3", "F2 A2 C3", "C3 E3 G3", "G2 B2 D3"] * 2
    pad_part = sequence(chords_to_notes(chords, beat, 4), length + 1, strings)
    arp = []
    for i, chord in enumerate(chords):
        names = chord.split()
        for k in range(8):
            arp.append(((i * 4 + k * 0.5) * beat, hz(names[k % 3]) * 4, beat * 0.4))
    hats = drums("x.x.x.x.", beat, bars, hat(21), length)
    kicks = drums("x...x...", beat, bars, kick, length)
    return loop([pad_part, sequence(arp, length + 1, pluck) * 0.5, hats * 0.15, kicks * 0.4], length)


def mission_calm_music():
    """Before the fight: a low pulse and a held drone in E minor, 70 a minute."""
    beat = 60 / 70
    bars = 4
    length = bars * 4 * beat
    drone = sequence(chords_to_notes(["E2 B2 E3", "C2 G2 C3", "E2 B2 E3", "D2 A2 D3"], beat, 4), length + 1, strings)
    pulse = sequence([(i * beat, hz("E1"), beat * 0.6) for i in range(bars * 4)], length + 1, bass)
    ticks = drums("x.......", beat, bars, timpani_hit, length)
    return loop([drone * 1.2, pulse * 0.5, ticks * 0.3], length)


def timpani_hit(_f=0, dur=1.0):
    return timpani(hz("E2"), dur)


def mission_fight_music():
    """The fight: driving drums and a bass ostinato in E minor, 132 a minute, horn stabs."""
    beat = 60 / 132
    bars = 8
    length = bars * 4 * beat
    riff = "E2 E2 G2 E2 A2 E2 G2 F#2".split()
    bass_notes = [(i * beat / 2, hz(riff[i % 8]), beat * 0.45) for i in range(bars * 8)]
    kicks = drums("x..xx...", beat, bars, kick, length)
    snares = drums("..x...x.", beat, bars, snare(31), length)
    hats = drums("xxxxxxxx", beat, bars, hat(32), length)
    stabs = []
    for b in range(bars):
        chord = ["E3 G3 B3", "C3 E3 G3", "D3 F#3 A3", "B2 D#3 F#3"][b % 4]
        for n in chord.split():
            stabs.append((b * 4 * beat, hz(n), beat * 1.5))
    pad_part = sequence(chords_to_notes(["E3 G3 B3", "C3 E3 G3", "D3 F#3 A3", "B2 D#3 F#3"] * 2, beat, 4), length + 1, strings)
    return loop([sequence(bass_notes, length + 1, bass) * 0.6, kicks * 0.7, snares * 0.45, hats * 0.12,
                 sequence(stabs, length + 1, brass) * 0.5, pad_part * 0.5], length)


# ---- writing ------------------------------------------------------------------------


def pcm16(samples, level):
    samples = np.asarray(samples, dtype=np.float64)
    peak = max(1e-9, float(np.max(np.abs(samples))))
    return np.round(samples / peak * level * 32767).astype("<i2")


def write(name, samples, level=0.8):
    pcm = pcm16(samples, level)
    with wave.open(os.path.join(OUT, name + ".wav"), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(pcm.tobytes())


def sounds():
    """Clip name -> (samples, peak level)."""
    s = {}
    s["ButtonClick"] = (tone(1800, 0.06, 0.015), 0.5)
    s["ButtonClick2"] = (tone(1200, 0.06, 0.015), 0.5)
    s["PageTransition"] = (whoosh(0.5, 40), 0.4)
    s["Title1"] = (explosion(1.5, 41, boom_hz=55, rumble_tau=0.4) + bell(220, 1.5, 0.5) * 0.3, 0.8)
    s["Title2"] = (explosion(1.5, 42, boom_hz=45, rumble_tau=0.4) + bell(165, 1.5, 0.5) * 0.3, 0.8)
    s["Gunshot"] = (gunshot(0.6, 1), 0.9)
    s["SniperShot"] = (gunshot(1.0, 2, crack=1.4, body_hz=700, body_tau=0.07, boom_hz=80, echo=0.6, tail_tau=0.4), 0.95)
    s["VulcanShot"] = (gunshot(0.2, 3, body_hz=1400, body_tau=0.02, boom_hz=140, echo=0.1, tail_tau=0.05), 0.8)
    s["EnemyShot"] = (lowpass(gunshot(0.5, 4, crack=0.4, echo=0.5), 2500), 0.6)
    s["ChopperGun"] = (gunshot(0.4, 5, body_hz=1100, body_tau=0.03, boom_hz=120, echo=0.3, tail_tau=0.1), 0.7)
    s["Explosion"] = (explosion(2.5, 6), 0.95)
    s["TankShot"] = (gunshot(1.4, 23, crack=0.8, body_hz=400, body_tau=0.08, boom_hz=55, echo=0.7, tail_tau=0.5)
                     + 0.5 * explosion(1.4, 24, boom_hz=45, rumble_tau=0.4), 0.95)
    s["TruckGun"] = (gunshot(0.3, 25, body_hz=1000, body_tau=0.03, boom_hz=100, echo=0.25, tail_tau=0.08), 0.75)
    s["ChopperDestroyed"] = (explosion(3.0, 7, boom_hz=60, rumble_tau=0.9) + 0.3 * pad(glass(1.5, 70), 3.0), 0.95)
    s["FireBottle"] = (glass(1.5, 8), 0.8)
    reload = np.zeros(int(1.2 * RATE))
    for at, f, k in ((0.05, 2600, 0.7), (0.35, 1900, 1.0), (0.8, 3200, 0.8), (0.9, 2400, 1.0)):
        click = band(noise(0.08, int(f)), f, 600) * decay(seconds(0.08), 0.012, 0.0005) * k
        i = int(at * RATE)
        reload[i : i + len(click)] += click
    s["Reload"] = (reload, 0.6)
    s["ZoomIn"] = (whoosh(0.3, 9, 600, 1800) * 0.5 + tone(2400, 0.3, 0.04) * 0.05, 0.4)
    s["ZoomOut"] = (whoosh(0.3, 10, 1800, 600) * 0.5, 0.4)
    ah = [(700, 130, 1.0), (1200, 150, 0.6), (2500, 250, 0.25)]
    uh = [(500, 110, 1.0), (1000, 140, 0.5), (2400, 250, 0.2)]
    oh = [(450, 100, 1.0), (800, 120, 0.7), (2300, 250, 0.15)]
    s["Hurt1"] = (voice(0.4, 170, 120, uh, 11, tau=0.25), 0.7)
    s["Hurt2"] = (voice(0.45, 190, 130, ah, 12, tau=0.25), 0.7)
    s["Hurt3"] = (voice(0.55, 150, 100, oh, 13, tau=0.3), 0.7)
    die = pad(voice(1.3, 160, 85, ah, 14, tau=0.6), 2.0)
    thud = lowpass(noise(0.5, 15), 200) * decay(seconds(0.5), 0.08) * 3
    die[int(1.3 * RATE) : int(1.3 * RATE) + len(thud)] += thud
    s["PlayerDie"] = (die, 0.8)
    s["EnemyDeath"] = (pad(voice(0.8, 150, 90, oh, 16, tau=0.35), 1.2), 0.6)
    s["CrouchDown"] = (rustle(0.4, 17, False), 0.5)
    s["StandUp"] = (rustle(0.4, 18, True), 0.5)
    s["Footsteps"] = (footsteps(1.0, 19), 0.5)
    s["Pickup"] = (sequence([(0, 660, 0.1), (0.08, 880, 0.1), (0.16, 1320, 0.2)], 0.5, lambda f, d: bell(f, 0.3, 0.1)), 0.5)
    s["RewardSheet"] = (sequence([(i * 0.09, f, 0.2) for i, f in enumerate((1047, 1319, 1568, 2093, 2637))], 2.0,
                                 lambda f, d: bell(f, 1.2, 0.35)), 0.6)
    s["ReviveOffer"] = (sequence([(0, 60, 0.2), (0.22, 55, 0.2), (0.6, 60, 0.2)], 1.0, lambda f, d: kick(dur=0.35))
                        + sequence([(0.05, 880, 0.2)], 1.0, lambda f, d: bell(f, 0.8, 0.2)) * 0.2, 0.7)
    s["LevelComplete"] = (sequence([(0, hz("C4"), 0.3), (0.25, hz("E4"), 0.3), (0.5, hz("G4"), 0.3), (0.75, hz("C5"), 1.6)], 3.0,
                                   brass) + sequence(chords_to_notes(["C3 G3 C4 E4"], 0.75, 3), 3.0, strings), 0.7)
    s["LevelFail"] = (sequence([(0, hz("G3"), 0.4), (0.4, hz("F#3"), 0.4), (0.8, hz("F3"), 0.4), (1.2, hz("E3"), 1.4)], 3.0,
                               brass) + sequence([(1.2, hz("E2"), 1.5)], 3.0, timpani), 0.7)
    s["Silence"] = (np.zeros(int(0.1 * RATE)), 0.0)
    s["ChopperRotor"] = (rotor(2.0, 12, 20), 0.7)
    s["WindAmbience"] = (wind(6.0, 21), 0.5)
    s["Ambience"] = (ambience(12.0, 22), 0.5)
    s["MenuMusic"] = (menu_music(), 0.7)
    s["SelectionMusic"] = (selection_music(), 0.6)
    s["PlayMusicBS"] = (mission_calm_music(), 0.5)
    s["PlayMusicAS"] = (mission_fight_music(), 0.6)
    return s


def main():
    check = "--check" in sys.argv[1:]
    made = sounds()
    if check:
        bad = []
        for name, (x, level) in made.items():
            path = os.path.join(OUT, name + ".wav")
            if not os.path.exists(path):
                bad.append(name + ".wav: missing")
                continue
            with wave.open(path) as w:
                stored = np.frombuffer(w.readframes(w.getnframes()), dtype="<i2").astype(np.int32)
                same_format = w.getframerate() == RATE and w.getnchannels() == 1 and w.getsampwidth() == 2
            want = pcm16(x, level).astype(np.int32)
            # A step or two of rounding may differ between numpy builds; more is a change.
            if not same_format or len(stored) != len(want) or np.max(np.abs(stored - want), initial=0) > 2:
                bad.append(name + ".wav: differs from what this script makes (run it to update the file)")
        for b in bad:
            print("make_sounds: " + b)
        return 1 if bad else 0
    os.makedirs(OUT, exist_ok=True)
    for name, (x, level) in made.items():
        write(name, x, level)
    return 0


if __name__ == "__main__":
    sys.exit(main())
