#!/usr/bin/env python3
"""Writes the fuzzers' seed corpora and dictionaries into tests/fuzz/corpus/ (committed).

Run from anywhere; needs python3 and sox (for the FLAC and Ogg seeds)."""
import math
import os
import re
import struct
import subprocess
import tempfile
import wave

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, '..', '..'))
CORPUS = os.path.join(HERE, 'corpus')


def param_table():
    text = open(os.path.join(ROOT, 'engine', 'ParameterTable.cpp')).read()
    ids = dict(re.findall(r'inline constexpr const char\* (\w+)\s*= "(\w+)"',
                          open(os.path.join(ROOT, 'engine', 'ParameterTable.h')).read()))
    rows = []
    for key, lo, hi, default in re.findall(
            r'\{ ParamIDs::(\w+(?:\[\d\])?),\s*"[^"]*",\s*K::\w+,\s*([-\d.]+)f,\s*([-\d.]+)f,\s*([-\d.]+)f \}', text):
        m = re.match(r'eqBands\[(\d)\]', key)
        pid = 'eqBand' + m.group(1) if m else ids[key]
        rows.append((pid, float(lo), float(hi), float(default)))
    assert len(rows) == 44, len(rows)
    return rows


def state_block(values):
    xml = '<?xml version="1.0" encoding="UTF-8"?> <Parameters>' + ''.join(
        '<PARAM id="%s" value="%s"/>' % (pid, v) for pid, v in values) + '</Parameters>'
    data = xml.encode()
    return struct.pack('<II', 0x21324356, len(data)) + data + b'\0'


def write(target, name, data):
    d = os.path.join(CORPUS, target)
    os.makedirs(d, exist_ok=True)
    with open(os.path.join(d, name), 'wb') as f:
        f.write(data)


def tap(i):
    return math.exp(-0.02 * i) * math.cos(0.4 * i)


def pcm_wav(channels, bits, rate, length):
    with tempfile.NamedTemporaryFile(suffix='.wav') as t:
        w = wave.open(t.name, 'wb')
        w.setnchannels(channels)
        w.setsampwidth(bits // 8)
        w.setframerate(rate)
        frames = bytearray()
        for i in range(length):
            for _ in range(channels):
                v = tap(i)
                if bits == 8:
                    frames += bytes([int(128 + 127 * v)])
                else:
                    frames += int(v * (2 ** (bits - 1) - 1)).to_bytes(bits // 8, 'little', signed=True)
        w.writeframes(bytes(frames))
        w.close()
        return open(t.name, 'rb').read()


def float_wav(channels, rate, samples):
    data = b''.join(struct.pack('<f', s) for s in samples for _ in range(channels))
    fmt = struct.pack('<HHIIHH', 3, channels, rate, rate * channels * 4, channels * 4, 32)
    body = b'WAVE' + b'fmt ' + struct.pack('<I', len(fmt)) + fmt + b'data' + struct.pack('<I', len(data)) + data
    return b'RIFF' + struct.pack('<I', len(body)) + body


def via_sox(source, suffix):
    with tempfile.TemporaryDirectory() as d:
        src, dst = os.path.join(d, 'in.wav'), os.path.join(d, 'out' + suffix)
        open(src, 'wb').write(source)
        subprocess.run(['sox', src, dst], check=True)
        return open(dst, 'rb').read()


def main():
    rows = param_table()
    defaults = [(p, d) for p, lo, hi, d in rows]
    maxima = [(p, hi) for p, lo, hi, d in rows]
    for target in ('set_state', 'render_state_file'):
        write(target, 'defaults', state_block(defaults))
        write(target, 'maxima', state_block(maxima))
        write(target, 'minima', state_block([(p, lo) for p, lo, hi, d in rows]))
        write(target, 'odd-values', state_block([('drive', 'nan'), ('bass', '1e400'), ('cabinet', '-7'),
                                                 ('power', '0.5'), ('eqBand3', ' 12.5 '), ('nope', '1')]))
        write(target, 'other-root', state_block([]).replace(b'Parameters', b'Parametrs'))
        write(target, 'truncated', state_block(defaults)[:300])
    write('set_state', 'empty', b'')

    mono16 = pcm_wav(1, 16, 48000, 200)
    write('load_ir', 'mono16.wav', mono16)
    write('load_ir', 'stereo24.wav', pcm_wav(2, 24, 44100, 150))
    write('load_ir', 'quad16.wav', pcm_wav(4, 16, 48000, 60))
    write('load_ir', 'mono8.wav', pcm_wav(1, 8, 22050, 200))
    write('load_ir', 'float-nan.wav', float_wav(2, 96000, [tap(i) if i != 5 else float('nan') for i in range(120)]))
    write('load_ir', 'one-sample.wav', float_wav(1, 48000, [0.5]))
    write('load_ir', 'mono.aiff', via_sox(mono16, '.aiff'))
    write('load_ir', 'mono.flac', via_sox(mono16, '.flac'))
    write('load_ir', 'mono.ogg', via_sox(pcm_wav(1, 16, 48000, 2000), '.ogg'))

    args = [['in.wav', 'out.wav'],
            ['in.wav', 'out.wav', '--set', 'drive=3.5', '--set', 'cabinet=10', '--no-tail'],
            ['--list-params'],
            ['--save-state', 'new.state', '--state', 'saved.state', '--set', 'eqBand0=-12'],
            ['in.wav', 'o.wav', '--ir', 'ir.wav', '--block', '17'],
            ['in.wav', 'o.wav', '--state', 'saved.state', '--save-state', 'again.state', '--block', '65536'],
            ['in.wav', 'in.wav'],
            ['--set', 'power=2']]
    for n, a in enumerate(args):
        write('render_args', 'args%d' % n, b'\0'.join(s.encode() for s in a))

    tokens = ['--state', '--ir', '--set', '--block', '--no-tail', '--save-state', '--list-params', '--help',
              'in.wav', 'ir.wav', 'saved.state', 'out.wav', '=', 'nan', 'inf', '-0', '1e9', '0x10', ' ']
    tokens += [p + '=' for p, lo, hi, d in rows]
    with open(os.path.join(CORPUS, 'render_args.dict'), 'w') as f:
        f.writelines('"%s"\n' % t for t in tokens)

    tokens = ['<?xml version=\\"1.0\\" encoding=\\"UTF-8\\"?>', '<Parameters>', '</Parameters>', '<PARAM',
              ' id=\\"', ' value=\\"', '/>', 'nan', 'inf', '-1e38', '&amp;', '<![CDATA[', '\\x56\\x43\\x32\\x21']
    tokens += [p for p, lo, hi, d in rows]
    with open(os.path.join(CORPUS, 'state.dict'), 'w') as f:
        f.writelines('"%s"\n' % t for t in tokens)

    tokens = ['RIFF', 'WAVE', 'fmt ', 'data', 'FORM', 'AIFF', 'COMM', 'SSND', 'fLaC', 'OggS', 'RF64', 'ds64',
              'LIST', 'smpl', 'cue ', 'bext', '\\x01\\x00', '\\x03\\x00', '\\xfe\\xff', '\\x80\\xbb\\x00\\x00']
    with open(os.path.join(CORPUS, 'load_ir.dict'), 'w') as f:
        f.writelines('"%s"\n' % t for t in tokens)


if __name__ == '__main__':
    main()
