#!/usr/bin/env python3
"""brontal-render against hostile files: states, responses and recordings that crashed it, hung
it, ate memory without bound or were silently rendered as silence. Each case runs the real
renderer under an address-space limit and a time limit, and checks its exit status, its one
line of message and that the files around it are unchanged.

    renderer_hostile_inputs.py PATH/TO/brontal-render

Needs sox (the FLAC and Ogg cases); exits 77 (skipped) without it."""
import math
import os
import resource
import shutil
import struct
import subprocess
import sys
import tempfile

RENDER = sys.argv[1]
ADDRESS_SPACE = 3 << 30
SECONDS = 60


def state_block(xml):
    data = xml.encode()
    return struct.pack('<II', 0x21324356, len(data)) + data + b'\0'


def pcm_wav(bits, container, frames=4800, rate=48000):
    body = bytearray()
    for i in range(frames):
        value = int(0.5 * math.sin(0.05 * i) * (1 << (bits - 1))) << (container * 8 - bits)
        body += (value & ((1 << (container * 8)) - 1)).to_bytes(container, 'little')
    fmt = struct.pack('<HHIIHH', 1, 1, rate, rate * container, container, bits)
    chunks = b'fmt ' + struct.pack('<I', len(fmt)) + fmt + b'data' + struct.pack('<I', len(body)) + bytes(body)
    return b'RIFF' + struct.pack('<I', 4 + len(chunks)) + b'WAVE' + chunks


def with_chunk(wav, cid, body, claimed):
    out = wav + cid + struct.pack('<I', claimed) + body
    return out[:4] + struct.pack('<I', len(out) - 8) + out[8:]


def flac_claiming(flac, total):
    """The STREAMINFO block's 36-bit sample count set to `total`."""
    b = bytearray(flac)
    at = 4 + 4 + 10  # "fLaC", block header, block sizes and frame sizes; then 20+3+5 bits, then 36 bits
    word = int.from_bytes(b[at:at + 8], 'big')
    word = (word & ~((1 << 36) - 1)) | (total & ((1 << 36) - 1))
    b[at:at + 8] = word.to_bytes(8, 'big')
    return bytes(b)


def frames_of(wav_path):
    data = open(wav_path, 'rb').read()
    at = data.find(b'data')
    return struct.unpack('<I', data[at + 4:at + 8])[0] // 8  # stereo 32-bit float


def peak_of(wav_path):
    data = open(wav_path, 'rb').read()
    at = data.find(b'data')
    n = struct.unpack('<I', data[at + 4:at + 8])[0] // 4
    samples = struct.unpack('<%df' % n, data[at + 8:at + 8 + 4 * n])
    return max(abs(s) for s in samples) if samples else 0.0


def limited():
    resource.setrlimit(resource.RLIMIT_AS, (ADDRESS_SPACE, ADDRESS_SPACE))


def main():
    if shutil.which('sox') is None:
        print('skipped: sox is not installed')
        return 77
    work = tempfile.mkdtemp(prefix='brontal-hostile-')
    p = lambda name: os.path.join(work, name)
    try:
        open(p('in.wav'), 'wb').write(pcm_wav(16, 2, 48000))
        open(p('entity.state'), 'wb').write(state_block(
            '<?xml version="1.0"?><!DOCTYPE Parameters [<!ENTITY a "x&a;">]>'
            '<Parameters><PARAM id="drive" value="&a;"/></Parameters>'))
        open(p('nested.state'), 'wb').write(state_block('<Parameters>' + '<a>' * 30000 + '</a>' * 30000 + '</Parameters>'))
        os.mkfifo(p('fifo.state'))
        open(p('cue-only.wav'), 'wb').write(b'RIFF\x12\x00\x00\x00WAVEcue \xf0\xff\xff\xff\xff\xff')
        ir = pcm_wav(16, 2, 2400)
        open(p('cue-huge.wav'), 'wb').write(with_chunk(ir, b'cue ', struct.pack('<I', 0x7fffffff) + bytes(48), 52))
        open(p('smpl-huge.wav'), 'wb').write(with_chunk(ir, b'smpl', bytes(28) + struct.pack('<I', 0x7fffffff) + bytes(28), 60))
        os.mkdir(p('folder.wav'))
        open(p('pcm12.wav'), 'wb').write(pcm_wav(12, 2))
        open(p('pcm20.wav'), 'wb').write(pcm_wav(20, 3))
        subprocess.run(['sox', p('in.wav'), p('take.flac')], check=True)
        subprocess.run(['sox', p('in.wav'), p('take.ogg')], check=True)
        flac = open(p('take.flac'), 'rb').read()
        open(p('claims-2^36.flac'), 'wb').write(flac_claiming(flac, (1 << 36) - 1))
        open(p('tenth.flac'), 'wb').write(flac[:len(flac) // 10])
        open(p('flac-named.wav'), 'wb').write(flac)
        ogg = open(p('take.ogg'), 'rb').read()
        open(p('tenth.ogg'), 'wb').write(ogg[:len(ogg) // 10])

        out, state_out = p('out.wav'), p('out.state')
        # (name, arguments, exit status, text the message holds, check of the output)
        cases = [
            ('state declaring a self-referencing entity', ['--save-state', state_out, '--state', p('entity.state')], 1,
             'declares a document type', None),
            ('state nesting 30,000 deep', ['--save-state', state_out, '--state', p('nested.state')], 1, 'nest deeper', None),
            ('state that is /dev/zero', ['--save-state', state_out, '--state', '/dev/zero'], 1, 'not a regular file', None),
            ('state that is a FIFO', ['--save-state', state_out, '--state', p('fifo.state')], 1, 'not a regular file', None),
            ('response of 26 bytes with a cue chunk', [p('in.wav'), out, '--ir', p('cue-only.wav'), '--no-tail'], 1,
             'not a complete WAV', None),
            ('response with a cue chunk of 2^31 points', [p('in.wav'), out, '--ir', p('cue-huge.wav'), '--no-tail'], 0, '',
             lambda: frames_of(out) == 48000),
            ('response with a smpl chunk of 2^31 loops', [p('in.wav'), out, '--ir', p('smpl-huge.wav'), '--no-tail'], 0, '',
             lambda: frames_of(out) == 48000),
            ('response that is a folder', [p('in.wav'), out, '--ir', p('folder.wav')], 1, 'folder', None),
            ('12-bit PCM input', [p('pcm12.wav'), out, '--no-tail'], 0, '', lambda: peak_of(out) > 0.01),
            ('20-bit PCM input', [p('pcm20.wav'), out, '--no-tail'], 0, '', lambda: peak_of(out) > 0.01),
            ('FLAC claiming 2^36 frames', [p('claims-2^36.flac'), out, '--no-tail'], 0, 'ends after',
             lambda: abs(frames_of(out) - 48000) < 5000),
            ('FLAC cut to a tenth', [p('tenth.flac'), out, '--no-tail'], 0, 'ends after',
             lambda: frames_of(out) < 48000 // 4),
            ('Ogg cut to a tenth', [p('tenth.ogg'), out, '--no-tail'], 1, 'damaged Ogg Vorbis', None),
            ('FLAC named .wav', [p('flac-named.wav'), out, '--no-tail'], 0, '', lambda: abs(frames_of(out) - 48000) < 5000),
        ]

        watched = [p('in.wav'), p('entity.state'), p('cue-huge.wav'), p('take.flac')]
        before = {f: open(f, 'rb').read() for f in watched}
        passed = failed = 0
        for name, args, status, text, check in cases:
            for f in (out, state_out):
                if os.path.exists(f):
                    os.remove(f)
            problems = []
            try:
                run = subprocess.run([RENDER] + args, capture_output=True, text=True, timeout=SECONDS,
                                     preexec_fn=limited, stdin=subprocess.DEVNULL)
                message = run.stderr.strip()
                if run.returncode != status:
                    problems.append('exit status %d, expected %d' % (run.returncode, status))
                if text not in message:
                    problems.append('message lacks "%s"' % text)
                if len(message.splitlines()) > 1:
                    problems.append('more than one line')
                if status != 0 and (os.path.exists(out) or os.path.exists(state_out)):
                    problems.append('an output was written')
                if status == 0 and check is not None and (not os.path.exists(out) or not check()):
                    problems.append('the output is wrong')
            except subprocess.TimeoutExpired:
                problems.append('still running after %d s' % SECONDS)
                message = ''
            if any(open(f, 'rb').read() != before[f] for f in watched):
                problems.append('an input was changed')
            leftovers = [f for f in os.listdir(work) if f.endswith('.partial')]
            if leftovers:
                problems.append('left %s' % leftovers)
            if problems:
                failed += 1
                print('FAIL %s: %s (%s)' % (name, '; '.join(problems), message))
            else:
                passed += 1
                print('ok   %s' % name)
        print('%d passed, %d failed' % (passed, failed))
        return 1 if failed else 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == '__main__':
    sys.exit(main())
