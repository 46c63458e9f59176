#!/usr/bin/env python3
"""Prints the level and the brightness of a mono float or PCM WAV take in quarter seconds.

Brightness is the share of first differences in the signal's energy (rises with a low-pass
cutoff); with the cutoff automated upwards it must climb across the take. Exits 1 when the
take is silent.
"""
import math
import struct
import sys


def read_wav(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        raise SystemExit(f"{path}: not a WAV file")
    pos, fmt, rate, bits, samples = 12, None, 0, 0, b""
    while pos + 8 <= len(data):
        cid, size = data[pos:pos + 4], struct.unpack("<I", data[pos + 4:pos + 8])[0]
        body = data[pos + 8:pos + 8 + size]
        if cid == b"fmt ":
            fmt, channels, rate = struct.unpack("<HHI", body[:8])
            bits = struct.unpack("<H", body[14:16])[0]
            if fmt == 0xFFFE:
                fmt = struct.unpack("<H", body[24:26])[0]
            if channels != 1:
                raise SystemExit(f"{path}: {channels} channels, expected 1")
        elif cid == b"data":
            samples = body
        pos += 8 + size + (size & 1)
    if fmt == 3 and bits == 32:
        return rate, list(struct.unpack(f"<{len(samples) // 4}f", samples))
    if fmt == 1 and bits == 16:
        return rate, [v / 32768 for v in struct.unpack(f"<{len(samples) // 2}h", samples)]
    if fmt == 1 and bits == 24:
        out = []
        for i in range(0, len(samples) - 2, 3):
            v = int.from_bytes(samples[i:i + 3], "little", signed=True)
            out.append(v / 8388608)
        return rate, out
    raise SystemExit(f"{path}: format {fmt}/{bits} bits not read here")


def main():
    rate, x = read_wav(sys.argv[1])
    step = rate // 4
    peak = max((abs(v) for v in x), default=0.0)
    print(f"{len(x) / rate:.2f} s, peak {peak:.4f}")
    for start in range(0, len(x) - step + 1, step):
        w = x[start:start + step]
        energy = sum(v * v for v in w)
        diff = sum((w[i] - w[i - 1]) ** 2 for i in range(1, len(w)))
        rms = math.sqrt(energy / len(w))
        level = 20 * math.log10(rms) if rms > 0 else -999
        bright = diff / energy if energy > 0 else 0
        print(f"{start / rate:5.2f} s  level {level:7.1f} dBFS  brightness {bright:.5f}")
    return 0 if peak > 1e-4 else 1


if __name__ == "__main__":
    sys.exit(main())
