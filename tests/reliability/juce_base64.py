#!/usr/bin/env python3
"""The framework's MemoryBlock Base64 form ("<size>.<chars>", its own alphabet, bits taken
least significant first), as the standalone app stores "filterState".

  juce_base64.py encode FILE        prints the encoding of FILE's bytes
  juce_base64.py param TEXT ID      prints parameter ID's value from an encoded state block"""
import re
import struct
import sys

TABLE = '.ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+'


def encode(data):
    n = int.from_bytes(data, 'little')
    chars = (len(data) * 8 + 5) // 6
    return '%d.' % len(data) + ''.join(TABLE[(n >> (6 * i)) & 63] for i in range(chars))


def decode(text):
    size, _, body = text.partition('.')
    n = 0
    for i, c in enumerate(body):
        n |= TABLE.index(c) << (6 * i)
    return (n & ((1 << (8 * int(size))) - 1)).to_bytes(int(size), 'little')


def param(text, pid):
    block = decode(text)
    magic, length = struct.unpack('<II', block[:8])
    assert magic == 0x21324356
    xml = block[8:8 + length].decode()
    return re.search(r'<PARAM id="%s" value="([^"]*)"' % re.escape(pid), xml).group(1)


if __name__ == '__main__':
    if sys.argv[1] == 'encode':
        print(encode(open(sys.argv[2], 'rb').read()))
    else:
        print(param(sys.argv[2], sys.argv[3]))
