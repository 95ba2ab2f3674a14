#!/usr/bin/python3
"""Compares two 32-bit float WAV renders sample by sample.

Usage: compare_renders.py REFERENCE.wav OTHER.wav LIMIT_DB [identical]

Prints the largest difference relative to the reference's peak, in dB. Fails (exit 1) when the
lengths or channel counts differ, when the difference is above LIMIT_DB, or, with "identical",
when the sample data are not bit for bit the same.
"""
import math
import struct
import sys


def read_float_wav(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        raise ValueError(f"{path}: not a WAV file")
    position, channels, samples = 12, None, None
    while position + 8 <= len(data):
        chunk, size = data[position:position + 4], struct.unpack("<I", data[position + 4:position + 8])[0]
        body = data[position + 8:position + 8 + size]
        if chunk == b"fmt ":
            tag, channels, _, _, _, bits = struct.unpack("<HHIIHH", body[:16])
            if tag == 0xFFFE:
                tag = struct.unpack("<H", body[24:26])[0]
            if (tag, bits) != (3, 32):
                raise ValueError(f"{path}: format {tag} with {bits} bits, expected 32-bit float")
        elif chunk == b"data":
            samples = body
        position += 8 + size + (size & 1)
    if channels is None or samples is None:
        raise ValueError(f"{path}: no fmt or data chunk")
    return channels, samples


def main(args):
    if len(args) not in (3, 4):
        print(__doc__.strip().splitlines()[2], file=sys.stderr)
        return 2
    reference_path, other_path, limit_db = args[0], args[1], float(args[2])
    want_identical = len(args) == 4 and args[3] == "identical"
    try:
        (ref_channels, ref_bytes), (other_channels, other_bytes) = read_float_wav(reference_path), read_float_wav(other_path)
    except (OSError, ValueError) as error:
        print(f"FAIL {error}")
        return 1
    if ref_channels != other_channels or len(ref_bytes) != len(other_bytes):
        print(f"FAIL shapes differ: {ref_channels} ch / {len(ref_bytes) // 4} samples against "
              f"{other_channels} ch / {len(other_bytes) // 4} samples")
        return 1

    identical = ref_bytes == other_bytes
    count = len(ref_bytes) // 4
    reference = struct.unpack(f"<{count}f", ref_bytes)
    other = struct.unpack(f"<{count}f", other_bytes)
    peak = max((abs(x) for x in reference), default=0.0)
    worst = max((abs(a - b) for a, b in zip(reference, other)), default=0.0)
    if not all(math.isfinite(x) for x in other):
        print("FAIL the render holds NaN or infinity")
        return 1
    if peak == 0.0:
        print("FAIL the reference is silent")
        return 1
    difference_db = -math.inf if worst == 0.0 else 20.0 * math.log10(worst / peak)
    verdict = "identical" if identical else f"{difference_db:.1f} dB"
    failed = difference_db > limit_db or (want_identical and not identical)
    expectation = "bit identity" if want_identical else f"<= {limit_db:g} dB"
    print(f"{'FAIL' if failed else 'ok'} {verdict} (peak {peak:.3f}, expected {expectation})")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
