#!/usr/bin/env python3
"""Writes the default sounds: 16-bit PCM .wav files and their sfx.txt descriptors under Sounds/, and the music
list. The two music tracks are written as .wav next to a temporary folder and encoded once with oggenc
(vorbis-tools); pass --music to redo them. Standard library only; the noise is seeded, so the files repeat.

The interface click is the only sound with energy near CLICK_HZ: the end-to-end sound test listens for it."""
import math
import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile
import wave

RATE = 22050
CLICK_HZ = 3520.0
ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "Sounds")


def write_wav(path, samples, rate=RATE, channels=1):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    clipped = (max(-1.0, min(1.0, s)) for s in samples)
    data = b"".join(struct.pack("<h", int(s * 32000)) for s in clipped)
    with wave.open(path, "wb") as out:
        out.setnchannels(channels)
        out.setsampwidth(2)
        out.setframerate(rate)
        out.writeframes(data)


def envelope(i, n, attack=0.01, release=0.2):
    t = i / n
    if t < attack:
        return t / attack
    if t > 1 - release:
        return max(0.0, (1 - t) / release)
    return 1.0


def tone(seconds, hz, level=0.6, attack=0.01, release=0.2):
    n = int(seconds * RATE)
    return [level * envelope(i, n, attack, release) * math.sin(2 * math.pi * hz * i / RATE) for i in range(n)]


def error_beep():
    return tone(0.25, 330, 0.5) + [0.0] * int(0.05 * RATE) + tone(0.25, 247, 0.5)


def button_click():
    # A short pure tone at the click's own pitch: nothing else in the content reaches it.
    return tone(0.15, CLICK_HZ, 0.7, attack=0.02, release=0.5)


def attack_warning():
    out = []
    for hz in (660, 880, 660, 880):
        out += tone(0.18, hz, 0.55, release=0.3)
    return out


def ship_rumble(rng):
    # Loopable: whole cycles of 55 Hz and 110 Hz over one second, the noise band-limited by a running mean that
    # wraps around the end.
    n = RATE
    noise = [rng.uniform(-1, 1) for _ in range(n)]
    width = 60
    smooth = [sum(noise[(i + k) % n] for k in range(width)) / width for i in range(n)]
    return [0.35 * math.sin(2 * math.pi * 55 * i / n) + 0.2 * math.sin(2 * math.pi * 110 * i / n)
            + 0.5 * smooth[i] for i in range(n)]


def explosion(rng):
    n = int(1.2 * RATE)
    out, low = [], 0.0
    for i in range(n):
        low += 0.08 * (rng.uniform(-1, 1) - low)
        out.append(2.5 * low * math.exp(-4.0 * i / n) * envelope(i, n, 0.005, 0.1))
    return out


def mass_driver(rng):
    # A slug leaving the barrel: a thump falling from 150 Hz to 50 Hz under a short, dark burst of noise.
    n = int(0.35 * RATE)
    phase, low, out = 0.0, 0.0, []
    for i in range(n):
        phase += 2 * math.pi * (150 - 100 * i / n) / RATE
        low += 0.15 * (rng.uniform(-1, 1) - low)
        burst = math.exp(-30.0 * i / n)
        out.append(envelope(i, n, 0.005, 0.3) * (0.7 * math.sin(phase) + 1.5 * low * burst))
    return out


def laser():
    n = int(0.3 * RATE)
    phase, out = 0.0, []
    for i in range(n):
        hz = 1600 - 1300 * i / n
        phase += 2 * math.pi * hz / RATE
        out.append(0.5 * envelope(i, n, 0.01, 0.3) * math.sin(phase))
    return out


def music_track(notes, beat, seconds):
    """A slow arpeggio over a held low chord; every partial stays below 1.2 kHz."""
    n = int(seconds * RATE)
    out = [0.0] * n
    for k, hz in enumerate(notes * int(seconds / (beat * len(notes)) + 1)):
        start = int(k * beat * RATE)
        length = int(beat * 1.5 * RATE)
        for i in range(length):
            if start + i >= n:
                break
            out[start + i] += 0.3 * envelope(i, length, 0.05, 0.6) * math.sin(2 * math.pi * hz * i / RATE)
    bass = notes[0] / 2
    for i in range(n):
        out[i] += 0.25 * envelope(i, n, 0.02, 0.05) * math.sin(2 * math.pi * bass * i / RATE)
    return out


def write_text(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", newline="\n") as out:
        out.write(text)


def encode_music(name, samples):
    oggenc = shutil.which("oggenc")
    if not oggenc:
        sys.exit("make_sounds: oggenc (vorbis-tools) is needed to encode the music")
    with tempfile.TemporaryDirectory() as tmp:
        source = os.path.join(tmp, name + ".wav")
        write_wav(source, samples)
        target = os.path.join(ROOT, "Music", name + ".ogg")
        os.makedirs(os.path.dirname(target), exist_ok=True)
        subprocess.run([oggenc, "-Q", "-q", "1", "--serial", "1", "-o", target, source], check=True)


def main():
    rng = random.Random(4417)
    write_wav(os.path.join(ROOT, "error.wav"), error_beep())
    write_wav(os.path.join(ROOT, "Interface", "button_clk.wav"), button_click())
    write_wav(os.path.join(ROOT, "Interface", "attack_warn.wav"), attack_warning())
    write_wav(os.path.join(ROOT, "Ships", "ship_rumble.wav"), ship_rumble(rng))
    write_wav(os.path.join(ROOT, "Ships", "explosion.wav"), explosion(rng))
    write_wav(os.path.join(ROOT, "Ships", "laser.wav"), laser())
    write_wav(os.path.join(ROOT, "Ships", "mass_driver.wav"), mass_driver(rng))
    write_text(os.path.join(ROOT, "Interface", "sfx.txt"),
               "// Interface sounds: clicks and alerts\n"
               "Sound: button_clk\nFile: button_clk.wav\nVolume: 0.8\n\n"
               "Sound: attack_warn\nFile: attack_warn.wav\n")
    write_text(os.path.join(ROOT, "Ships", "sfx.txt"),
               "// Ship sounds; ship_rumble loops\n"
               "Sound: ship_rumble\nFile: ship_rumble.wav\nVolume: 0.6\n\n"
               "Sound: explosion\nFile: explosion.wav\n\n"
               "// A ship, planet or star destroyed near the camera\n"
               "Sound: ship_explosion\nFile: explosion.wav\n\n"
               "Sound: laser\nFile: laser.wav\nVolume: 0.7\n\n"
               "// The mass driver's shot (Game Data/Effectors/effectors.txt)\n"
               "Sound: mass_driver\nFile: mass_driver.wav\nVolume: 0.8\n")
    write_text(os.path.join(ROOT, "Music", "music.txt"),
               "// The music list: a display name, then its files (relative to the program's folder)\n"
               "Music: Slow Drift\nFile: Sounds/Music/slow_drift.ogg\n\n"
               "Music: Far Beacon\nFile: Sounds/Music/far_beacon.ogg\n")
    music = os.path.join(ROOT, "Music")
    if "--music" in sys.argv or not all(os.path.exists(os.path.join(music, f))
                                         for f in ("slow_drift.ogg", "far_beacon.ogg")):
        encode_music("slow_drift", music_track([220.0, 277.2, 329.6, 440.0], 0.5, 12))
        encode_music("far_beacon", music_track([196.0, 246.9, 293.7, 392.0, 293.7], 0.4, 12))


if __name__ == "__main__":
    main()
