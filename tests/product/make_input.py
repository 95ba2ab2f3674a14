#!/usr/bin/env python3
"""Writes the whole-product check's input recordings and its short impulse response.

input-<rate>.wav: mono 32-bit float, 20 ms of silence, a low E plucked, a B above it
plucked 130 ms later, both muted towards the end, then silence, so that the fade-in at
start, the gate closing and echoes all fall inside 0.34 s.
short-response.wav: 48 kHz mono 24-bit, 40 ms of decaying low-passed noise. Under 2048
samples at 44.1 and 48 kHz, the convolver takes it whole, sample by sample with --block 1; a
longer one goes partly into 2048-sample partitions that line up with the input according to
how long the renderer waited for the load, and the last bits of a render would vary.

A seeded generator and plain arithmetic, no clock: the same bytes on every run.
"""
import os
import random
import struct
import wave

HERE = os.path.dirname(os.path.abspath(__file__))
RATES = (44100, 48000, 96000)
LENGTH_SECONDS = 0.34
PEAK = 0.4  # about -8 dBFS


def pluck(rate, frequency, seconds, rng, brightness):
    """Karplus-Strong string: a noise burst circulating in a damped delay line tuned with a
    first-order all-pass for the fractional part of the period."""
    period = rate / frequency
    delay = int(period - 0.5)
    fraction = period - 0.5 - delay
    allpass = (1.0 - fraction) / (1.0 + fraction)

    # A pick is not white noise: smooth the burst a little, and remove its offset.
    burst, smoothed = [], 0.0
    for _ in range(delay):
        smoothed += brightness * (rng.uniform(-1.0, 1.0) - smoothed)
        burst.append(smoothed)
    mean = sum(burst) / len(burst)
    line = [x - mean for x in burst]

    out = []
    index, previous, ap_in, ap_out = 0, 0.0, 0.0, 0.0
    loss = 0.996  # per trip round the string: the same decay at every rate
    for _ in range(int(seconds * rate)):
        current = line[index]
        averaged = loss * 0.5 * (current + previous)
        previous = current
        ap_out = allpass * (averaged - ap_out) + ap_in
        ap_in = averaged
        line[index] = ap_out
        index = (index + 1) % delay
        out.append(current)
    return out


def mute_gain(t, start, length):
    if t < start:
        return 1.0
    if t >= start + length:
        return 0.0
    u = 1.0 - (t - start) / length
    return u * u


def make_signal(rate):
    rng = random.Random(20240611)
    total = int(round(LENGTH_SECONDS * rate))
    signal = [0.0] * total

    notes = (  # start, frequency, level, brightness
        (0.020, 82.41, 1.0, 0.35),
        (0.150, 246.94, 0.7, 0.6),
    )
    for start, frequency, level, brightness in notes:
        first = int(round(start * rate))
        for i, x in enumerate(pluck(rate, frequency, LENGTH_SECONDS - start, rng, brightness)):
            if first + i < total:
                signal[first + i] += level * x

    for i in range(total):
        signal[i] *= mute_gain(i / rate, 0.26, 0.03)

    peak = max(abs(x) for x in signal)
    return [x * PEAK / peak for x in signal]


def write_float_wav(path, rate, samples):
    data = struct.pack("<%df" % len(samples), *samples)
    fmt = struct.pack("<HHIIHH", 3, 1, rate, rate * 4, 4, 32)
    with open(path, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", 4 + 8 + len(fmt) + 8 + len(data)) + b"WAVE")
        f.write(b"fmt " + struct.pack("<I", len(fmt)) + fmt)
        f.write(b"data" + struct.pack("<I", len(data)) + data)


def make_response():
    rate = 48000
    rng = random.Random(77)
    samples, smoothed, envelope = [], 0.0, 1.0
    decay = 0.5 ** (1.0 / (0.005 * rate))  # halves every 5 ms: -48 dB at the end
    for i in range(int(0.040 * rate)):
        smoothed += 0.45 * (rng.uniform(-1.0, 1.0) - smoothed)
        samples.append(smoothed * envelope)
        envelope *= decay
    peak = max(abs(x) for x in samples)
    frames = b"".join(struct.pack("<i", int(round(x / peak * 0.9 * 8388607)))[:3] for x in samples)
    with wave.open(os.path.join(HERE, "short-response.wav"), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(3)
        w.setframerate(rate)
        w.writeframes(frames)


def main():
    for rate in RATES:
        write_float_wav(os.path.join(HERE, "input-%d.wav" % rate), rate, make_signal(rate))
    make_response()


if __name__ == "__main__":
    main()
