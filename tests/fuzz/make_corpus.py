#!/usr/bin/env python3
"""Writes the fuzzers' seed corpora and dictionaries into tests/fuzz/corpus/ (committed).

    tests/fuzz/make_corpus.py [--check] [PATH/TO/brontal-render]   (default: build/tools/brontal-render)

--check writes them into a scratch folder instead and fails unless each one equals the
committed file. Run from anywhere; needs python3, sox (for the AIFF, FLAC and Ogg seeds) and
a built renderer, whose --list-params gives the parameter table."""
import argparse
import filecmp
import math
import os
import struct
import subprocess
import sys
import tempfile
import wave

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, '..', '..'))
COMMITTED = os.path.join(HERE, 'corpus')


def param_table(render):
    """(ID, minimum, maximum, default) of every parameter, in table order."""
    if not os.access(render, os.X_OK):
        sys.exit('no renderer at %s: build it (target brontal-render) or name it' % render)
    listing = subprocess.run([render, '--list-params'], check=True, capture_output=True, text=True).stdout
    rows = []
    for line in listing.splitlines():
        fields = line.split('\t')
        if len(fields) != 6:
            sys.exit('unexpected --list-params line: %r' % line)
        pid, _name, _kind, lo, hi, default = fields
        rows.append((pid, float(lo), float(hi), float(default)))
    if not rows:
        sys.exit('%s --list-params listed no parameters' % render)
    return rows


def state_block(values):
    xml = '<?xml version="1.0" encoding="UTF-8"?> <Parameters>' + ''.join(
        '<PARAM id="%s" value="%s"/>' % (pid, v) for pid, v in values) + '</Parameters>'
    data = xml.encode()
    return struct.pack('<II', 0x21324356, len(data)) + data + b'\0'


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
        # Repeatable: a fixed AIFF time stamp and Ogg stream serial, so the files come out the same.
        subprocess.run(['sox', '-R', src, dst], check=True)
        return open(dst, 'rb').read()


def write_all(rows, out):
    """Writes every seed and dictionary under `out`; returns their names."""
    written = []

    def write(name, data):
        path = os.path.join(out, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, 'wb') as f:
            f.write(data)
        written.append(name)

    defaults = [(p, d) for p, lo, hi, d in rows]
    maxima = [(p, hi) for p, lo, hi, d in rows]
    for target in ('set_state', 'render_state_file'):
        write(target + '/defaults', state_block(defaults))
        write(target + '/maxima', state_block(maxima))
        write(target + '/minima', state_block([(p, lo) for p, lo, hi, d in rows]))
        write(target + '/odd-values', state_block([('drive', 'nan'), ('bass', '1e400'), ('cabinet', '-7'),
                                                 ('power', '0.5'), ('eqBand3', ' 12.5 '), ('nope', '1')]))
        write(target + '/other-root', state_block([]).replace(b'Parameters', b'Parametrs'))
        write(target + '/truncated', state_block(defaults)[:300])
    write('set_state/empty', b'')

    mono16 = pcm_wav(1, 16, 48000, 200)
    write('load_ir/mono16.wav', mono16)
    write('load_ir/stereo24.wav', pcm_wav(2, 24, 44100, 150))
    write('load_ir/quad16.wav', pcm_wav(4, 16, 48000, 60))
    write('load_ir/mono8.wav', pcm_wav(1, 8, 22050, 200))
    write('load_ir/float-nan.wav', float_wav(2, 96000, [tap(i) if i != 5 else float('nan') for i in range(120)]))
    write('load_ir/one-sample.wav', float_wav(1, 48000, [0.5]))
    write('load_ir/mono.aiff', via_sox(mono16, '.aiff'))
    write('load_ir/mono.flac', via_sox(mono16, '.flac'))
    write('load_ir/mono.ogg', via_sox(pcm_wav(1, 16, 48000, 2000), '.ogg'))

    args = [['in.wav', 'out.wav'],
            ['in.wav', 'out.wav', '--set', 'drive=3.5', '--set', 'cabinet=10', '--no-tail'],
            ['--list-params'],
            ['--save-state', 'new.state', '--state', 'saved.state', '--set', 'eqBand0=-12'],
            ['in.wav', 'o.wav', '--ir', 'ir.wav', '--block', '17'],
            ['in.wav', 'o.wav', '--state', 'saved.state', '--save-state', 'again.state', '--block', '65536'],
            ['in.wav', 'in.wav'],
            ['--set', 'power=2']]
    for n, a in enumerate(args):
        write('render_args/args%d' % n, b'\0'.join(s.encode() for s in a))

    tokens = ['--state', '--ir', '--set', '--block', '--no-tail', '--save-state', '--list-params', '--help',
              'in.wav', 'ir.wav', 'saved.state', 'out.wav', '=', 'nan', 'inf', '-0', '1e9', '0x10', ' ']
    tokens += [p + '=' for p, lo, hi, d in rows]
    write('render_args.dict', ''.join('"%s"\n' % t for t in tokens).encode())

    tokens = ['<?xml version=\\"1.0\\" encoding=\\"UTF-8\\"?>', '<Parameters>', '</Parameters>', '<PARAM',
              ' id=\\"', ' value=\\"', '/>', 'nan', 'inf', '-1e38', '&amp;', '<![CDATA[', '\\x56\\x43\\x32\\x21']
    tokens += [p for p, lo, hi, d in rows]
    write('state.dict', ''.join('"%s"\n' % t for t in tokens).encode())

    tokens = ['RIFF', 'WAVE', 'fmt ', 'data', 'FORM', 'AIFF', 'COMM', 'SSND', 'fLaC', 'OggS', 'RF64', 'ds64',
              'LIST', 'smpl', 'cue ', 'bext', '\\x01\\x00', '\\x03\\x00', '\\xfe\\xff', '\\x80\\xbb\\x00\\x00']
    write('load_ir.dict', ''.join('"%s"\n' % t for t in tokens).encode())
    return written


def main():
    parser = argparse.ArgumentParser(description='Writes the fuzzers\' seed corpora and dictionaries.')
    parser.add_argument('--check', action='store_true', help='compare with the committed files, write nothing')
    parser.add_argument('render', nargs='?', default=os.path.join(ROOT, 'build', 'tools', 'brontal-render'))
    args = parser.parse_args()
    rows = param_table(args.render)

    if not args.check:
        write_all(rows, COMMITTED)
        return

    with tempfile.TemporaryDirectory() as scratch:
        written = write_all(rows, scratch)
        stale = [n for n in written if not os.path.exists(os.path.join(COMMITTED, n))
                 or not filecmp.cmp(os.path.join(scratch, n), os.path.join(COMMITTED, n), shallow=False)]
    if stale:
        sys.exit('these seeds no longer match what %s makes (run it without --check and commit them):\n  %s'
                 % (os.path.relpath(__file__), '\n  '.join(stale)))
    print('%d seeds and dictionaries match, from %d parameters' % (len(written), len(rows)))


if __name__ == '__main__':
    main()
