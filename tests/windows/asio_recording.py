#!/usr/bin/python3
"""The test ASIO driver's recordings against the renderer, for asio_under_wine.sh.

  asio_recording.py frames WAV                      frames in a 32-bit float WAV
  asio_recording.py onset WAV                       first frame that is not silent
  asio_recording.py trim IN OUT FRAMES              IN without its first FRAMES frames
  asio_recording.py compare RENDER REC OFFSET DB    REC from OFFSET against RENDER: prints the
                                                    largest difference in dB of RENDER's peak,
                                                    fails above DB or when REC is too short
  asio_recording.py retag IN OUT RATE               IN's samples, declared at another rate
"""
import array
import math
import struct
import sys


def read(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        raise ValueError(f"{path}: not a WAV file")
    position, fmt, samples = 12, None, None
    while position + 8 <= len(data):
        chunk, size = data[position:position + 4], struct.unpack("<I", data[position + 4:position + 8])[0]
        body = data[position + 8:position + 8 + size]
        if chunk == b"fmt ":
            tag, channels, rate, _, _, bits = struct.unpack("<HHIIHH", body[:16])
            if tag == 0xFFFE:
                tag = struct.unpack("<H", body[24:26])[0]
            if (tag, bits) != (3, 32):
                raise ValueError(f"{path}: format {tag} with {bits} bits, expected 32-bit float")
            fmt = (channels, rate)
        elif chunk == b"data":
            samples = array.array("f")
            samples.frombytes(body[:len(body) - len(body) % 4])
        position += 8 + size + (size & 1)
    if fmt is None or samples is None:
        raise ValueError(f"{path}: no fmt or data chunk")
    return fmt[0], fmt[1], samples


def write(path, channels, rate, samples):
    body = samples.tobytes()
    header = struct.pack("<4sI4s4sIHHIIHH4sI", b"RIFF", 36 + len(body), b"WAVE", b"fmt ", 16, 3, channels,
                         rate, rate * channels * 4, channels * 4, 32, b"data", len(body))
    with open(path, "wb") as f:
        f.write(header + body)


def difference(reference, other):
    peak = max(abs(x) for x in reference)
    worst = max(abs(a - b) for a, b in zip(reference, other))
    return worst / peak if peak > 0 else math.inf


def main(args):
    command = args[0] if args else ""
    if command == "frames" and len(args) == 2:
        channels, _, samples = read(args[1])
        print(len(samples) // channels)
    elif command == "onset" and len(args) == 2:
        channels, _, samples = read(args[1])
        index = next((i for i, x in enumerate(samples) if x != 0.0), None)
        if index is None:
            print("FAIL silent")
            return 1
        print(index // channels)
    elif command == "trim" and len(args) == 4:
        channels, rate, samples = read(args[1])
        write(args[2], channels, rate, samples[int(args[3]) * channels:])
    elif command == "compare" and len(args) == 5:
        ref_channels, ref_rate, reference = read(args[1])
        rec_channels, rec_rate, recording = read(args[2])
        offset, limit = int(args[3]), float(args[4])
        if (ref_channels, ref_rate) != (rec_channels, rec_rate):
            print(f"FAIL {ref_channels} ch at {ref_rate} Hz against {rec_channels} ch at {rec_rate} Hz")
            return 1
        part = recording[offset * rec_channels:offset * rec_channels + len(reference)]
        if len(part) < len(reference):
            print(f"FAIL the recording holds {len(part) // rec_channels} of {len(reference) // ref_channels} frames after {offset}")
            return 1
        peak = max(abs(x) for x in reference)
        worst = max(abs(a - b) for a, b in zip(reference, part))
        if peak == 0.0 or not all(math.isfinite(x) for x in part):
            print("FAIL a silent render or a recording with non-finite samples")
            return 1
        db = 20 * math.log10(worst / peak) if worst > 0 else -math.inf
        print(f"{db:.1f} dB of the peak over {len(reference) // ref_channels} frames")
        return 0 if db <= limit else 1
    elif command == "retag" and len(args) == 4:
        channels, _, samples = read(args[1])
        write(args[2], channels, int(args[3]), samples)
    else:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
