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


def state_xml(values):
    return '<?xml version="1.0" encoding="UTF-8"?> <Parameters>' + ''.join(
        '<PARAM id="%s" value="%s"/>' % (pid, v) for pid, v in values) + '</Parameters>'


def state_block(values=None, xml=None):
    data = (state_xml(values) if xml is None else xml).encode()
    return struct.pack('<II', 0x21324356, len(data)) + data + b'\0'


def juce_base64(data):
    """The framework's text form of a block: the byte count, '.', then six bits a character,
    least significant first, in its own alphabet."""
    alphabet = '.ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+'
    bits = int.from_bytes(data, 'little')
    return '%d.' % len(data) + ''.join(alphabet[(bits >> (6 * i)) & 63] for i in range((len(data) * 8 + 5) // 6))


# Hostile states the XML parser must never see, by name.
SELF_ENTITY = ('<?xml version="1.0"?><!DOCTYPE Parameters [<!ENTITY a "x&a;">]>'
               '<Parameters><PARAM id="drive" value="&a;"/></Parameters>')
HOSTILE_STATES = {
    'doctype-self-entity': SELF_ENTITY,
    'doctype-system-entity': '<?xml version="1.0"?><!DOCTYPE Parameters [<!ENTITY a SYSTEM "/etc/passwd">]>'
                             '<Parameters><PARAM id="drive" value="&a;"/></Parameters>',
    'deep-nesting': '<Parameters>' + '<a>' * 30000 + '</a>' * 30000 + '</Parameters>',
    'instruction-then-text': '<Parameters><PARAM id="drive" value="2"/><?pi x?>text</Parameters>',
    'comment-and-cdata': '<Parameters><!-- <PARAM id="drive" value="9"/> --><![CDATA[<PARAM id="bass">]]>'
                         '<PARAM id="drive" value="3"/></Parameters>',
}


def settings(values, audio_setup=True):
    """A settings file as the framework writes one: (name, value) pairs, then the audio set-up."""
    lines = ['<?xml version="1.0" encoding="UTF-8"?>', '', '<PROPERTIES>']
    lines += ['  <VALUE name="%s" val="%s"/>' % (n, v) for n, v in values]
    if audio_setup:
        lines += ['  <VALUE name="audioSetup">',
                  '    <DEVICESETUP deviceType="ALSA" audioOutputDeviceName="default" audioInputDeviceName="default"',
                  '                 audioDeviceRate="48000.0" audioDeviceBufferSize="256"/>',
                  '  </VALUE>']
    lines += ['</PROPERTIES>', '']
    return '\n'.join(lines).encode()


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


def riff(form, chunks, tag=b'RIFF', size=None):
    """A RIFF file of (ID, payload) chunks, padded to even sizes; `size` overrides the outer length."""
    body = form + b''.join(cid + struct.pack('<I', len(data)) + data + b'\0' * (len(data) & 1) for cid, data in chunks)
    return tag + struct.pack('<I', len(body) if size is None else size) + body


def wav_chunks(wav):
    """The chunks of a plain RIFF WAV, in order."""
    chunks, i = [], 12
    while i + 8 <= len(wav):
        cid, n = wav[i:i + 4], struct.unpack('<I', wav[i + 4:i + 8])[0]
        chunks.append((cid, wav[i + 8:i + 8 + n]))
        i += 8 + n + (n & 1)
    return chunks


def with_chunk(wav, cid, data, raw_size=None):
    """`wav` with one more chunk before its data chunk; raw_size is the length it claims."""
    chunks = wav_chunks(wav)
    at = [c for c, _ in chunks].index(b'data')
    if raw_size is None:
        return riff(b'WAVE', chunks[:at] + [(cid, data)] + chunks[at:])
    # A chunk whose stated length is not its own: written by hand after the ones before it.
    head = riff(b'WAVE', chunks[:at])[12:]
    tail = riff(b'WAVE', chunks[at:])[12:]
    body = b'WAVE' + head[4:] + cid + struct.pack('<I', raw_size) + data + tail[4:]
    return b'RIFF' + struct.pack('<I', len(body)) + body


def pcm12_wav(length):
    """12-bit PCM in 16-bit containers, the low four bits zero."""
    data = b''.join(struct.pack('<h', int(tap(i) * 2047) << 4) for i in range(length))
    fmt = struct.pack('<HHIIHH', 1, 1, 48000, 96000, 2, 12)
    return riff(b'WAVE', [(b'fmt ', fmt), (b'data', data)])


def rf64_wav(mono16, data_size, table_length):
    """The same samples as RF64, with a ds64 chunk claiming `data_size` bytes and a table of
    `table_length` entries that is not there."""
    chunks = dict(wav_chunks(mono16))
    ds64 = struct.pack('<QQQI', 0xFFFFFFFFFFFF, data_size, data_size // 2, table_length)
    return riff(b'WAVE', [(b'ds64', ds64), (b'fmt ', chunks[b'fmt ']), (b'data', chunks[b'data'])],
                tag=b'RF64', size=0xFFFFFFFF)


def extended80(rate):
    """An AIFF sample rate: 80-bit IEEE extended, big-endian."""
    exponent = rate.bit_length() - 1
    return struct.pack('>HQ', 16383 + exponent, rate << (63 - exponent))


def aiff(frames, extra=(), comm_frames=None, ssnd_offset=0):
    """Mono 16-bit AIFF of `frames` samples, with `extra` chunks between COMM and SSND."""
    samples = b''.join(struct.pack('>h', int(tap(i) * 32767)) for i in range(frames))
    comm = struct.pack('>hIh', 1, frames if comm_frames is None else comm_frames, 16) + extended80(48000)
    ssnd = struct.pack('>II', ssnd_offset, 0) + samples
    chunks = [(b'COMM', comm)] + list(extra) + [(b'SSND', ssnd)]
    body = b'AIFF' + b''.join(c + struct.pack('>I', len(d)) + d + b'\0' * (len(d) & 1) for c, d in chunks)
    return b'FORM' + struct.pack('>I', len(body)) + body


def hostile_audio(mono16):
    """Files whose metadata or lengths claim far more than they hold, by name."""
    cue_point = struct.pack('<II4sIII', 1, 0, b'data', 0, 0, 10)
    smpl = struct.pack('<9I', 0, 0, 20833, 60, 0, 0, 0, 0x7FFFFFFF, 0) + struct.pack('<6I', 0, 0, 10, 100, 0, 0)
    inst = struct.pack('<7b', 60, 0, 0, 0, 127, 0, 127)
    aiff_inst = struct.pack('>bbbbbbh', 60, 0, 0, 127, 0, 127, 0) + struct.pack('>hhh', 1, 0, 0xFFFF - 65536)
    return {
        'wav-cue-0x7fffffff-points.wav': with_chunk(mono16, b'cue ', struct.pack('<I', 0x7FFFFFFF) + cue_point),
        'wav-smpl-0x7fffffff-loops.wav': with_chunk(mono16, b'smpl', smpl),
        'wav-list-huge.wav': with_chunk(mono16, b'LIST', b'INFOINAM\xff\xff\xff\x7fname', raw_size=0xFFFFFFF0),
        'wav-bext-huge.wav': with_chunk(mono16, b'bext', b'\0' * 64, raw_size=0x7FFFFFFF),
        'wav-ixml-huge.wav': with_chunk(mono16, b'iXML', b'<BWFXML>', raw_size=0x80000000),
        'wav-axml-huge.wav': with_chunk(mono16, b'axml', b'<ebuCore>', raw_size=0xFFFFFFFF),
        'wav-inst.wav': with_chunk(mono16, b'inst', inst),
        'wav-fact-only.wav': with_chunk(mono16, b'fact', struct.pack('<I', 0xFFFFFFFF)),
        'wav-data-claims-more.wav': riff(b'WAVE', wav_chunks(mono16)[:-1])
                                    + b'data' + struct.pack('<I', 0x7FFFFFFF) + wav_chunks(mono16)[-1][1][:64],
        'rf64-ds64-huge.wav': rf64_wav(mono16, 0x7FFFFFFFFFFF, 0x7FFFFFFF),
        'aiff-mark-0xffff-markers.aiff': aiff(200, [(b'MARK', struct.pack('>H', 0xFFFF) + struct.pack('>hI', 1, 0) + b'\x01a')]),
        'aiff-inst.aiff': aiff(200, [(b'INST', aiff_inst)]),
        'aiff-comm-0xffffffff-frames.aiff': aiff(200, comm_frames=0xFFFFFFFF),
        'aiff-ssnd-offset-huge.aiff': aiff(200, ssnd_offset=0x7FFFFFFF),
    }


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
        for name, xml in HOSTILE_STATES.items():
            write(target + '/' + name, state_block(xml=xml))
    write('set_state/empty', b'')

    rig = juce_base64(state_block(defaults))
    window = [('windowX', '120'), ('windowY', '80'), ('editorWidth', '960'), ('editorHeight', '600'),
              ('shouldMuteInput', '0')]
    write('settings_file/defaults', settings(window + [('filterState', rig)]))
    write('settings_file/no-rig', settings(window, audio_setup=False))
    write('settings_file/rig-minus-one', settings(window + [('filterState', '-1.' + rig.split('.', 1)[1])]))
    write('settings_file/rig-4294967295', settings(window + [('filterState', '4294967295.' + rig.split('.', 1)[1])]))
    write('settings_file/rig-self-entity', settings([('filterState', juce_base64(state_block(xml=SELF_ENTITY)))]))
    write('settings_file/doctype', settings(window).replace(b'<PROPERTIES>', b'<!DOCTYPE PROPERTIES [<!ENTITY a "x&a;">]>'
                                                            b'<PROPERTIES><VALUE name="e" val="&a;"/>'))
    write('settings_file/deep-nesting', settings(window).replace(b'</PROPERTIES>', b'<a>' * 30000 + b'</a>' * 30000
                                                                 + b'</PROPERTIES>'))
    write('settings_file/other-root', settings(window).replace(b'PROPERTIES', b'PROPERTYS'))
    write('settings_file/truncated', settings(window + [('filterState', rig)])[:200])
    write('settings_file/binary-form', b'PROP' + struct.pack('>i', 1) + b'windowX\x00120\x00')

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

    longer = pcm_wav(1, 16, 48000, 2000)
    flac, ogg = via_sox(longer, '.flac'), via_sox(longer, '.ogg')
    audio = dict(hostile_audio(mono16))
    audio.update({'mono12.wav': pcm12_wav(300), 'stereo24.wav': pcm_wav(2, 24, 44100, 150),
                  'float-nan.wav': float_wav(2, 96000, [tap(i) if i != 5 else float('nan') for i in range(120)]),
                  'mono16.wav': mono16, 'mono.aiff': via_sox(mono16, '.aiff'), 'mono.flac': flac, 'mono.ogg': ogg,
                  'flac-cut-to-a-tenth.flac': flac[:len(flac) // 10], 'ogg-cut-to-a-tenth.ogg': ogg[:len(ogg) // 10]})
    for name, data in sorted(audio.items()):
        write('audio_input/' + name, data)
    for name, data in sorted(hostile_audio(mono16).items()):
        write('load_ir/' + name, data)
    write('load_ir/mono12.wav', pcm12_wav(300))

    args = [['in.wav', 'out.wav'],
            ['in.wav', 'out.wav', '--set', 'drive=3.5', '--set', 'cabinet=10', '--no-tail'],
            ['--list-params'],
            ['--save-state', 'new.state', '--state', 'saved.state', '--set', 'eqBand0=-12'],
            ['in.wav', 'o.wav', '--ir', 'ir.wav', '--block', '17'],
            ['in.wav', 'o.wav', '--state', 'saved.state', '--save-state', 'again.state', '--block', '65536'],
            ['in.wav', 'in.wav'],
            ['--set', 'power=2'],
            ['in.wav', 'o.wav', '--preset', 'jazz box', '--set', 'output=-3'],
            ['--list-presets']]
    for n, a in enumerate(args):
        write('render_args/args%d' % n, b'\0'.join(s.encode() for s in a))

    tokens = ['--state', '--ir', '--set', '--block', '--no-tail', '--save-state', '--list-params', '--help',
              '--preset', '--list-presets', 'Default Rig',
              'in.wav', 'ir.wav', 'saved.state', 'out.wav', '=', 'nan', 'inf', '-0', '1e9', '0x10', ' ']
    tokens += [p + '=' for p, lo, hi, d in rows]
    write('render_args.dict', ''.join('"%s"\n' % t for t in tokens).encode())

    # Markup the parser must never be handed, and runs of open tags that nest deep within a few
    # mutations (libFuzzer drops dictionary entries over 64 bytes).
    xml_tokens = ['<?xml version=\\"1.0\\" encoding=\\"UTF-8\\"?>', '<!DOCTYPE', '<!ENTITY', 'SYSTEM',
                  '<!DOCTYPE a [<!ENTITY a \\"x&a;\\">]>', '&a;', '&amp;', '&lt;', '&#60;', '&#x3c;',
                  '<![CDATA[', ']]>', '<!--', '-->', '<?', '?>', '\\"', '/>', '</a>',
                  '<a>' * 4, '<a>' * 21, '</a>' * 16]
    numbers = ['nan', 'inf', '-1e38', '-1.', '4294967295.', '2147483648.', '0.']
    tokens = xml_tokens[:1] + ['<Parameters>', '</Parameters>', '<PARAM', ' id=\\"', ' value=\\"'] + xml_tokens[1:]
    tokens += numbers + ['\\x56\\x43\\x32\\x21', '\\xff\\xff\\xff\\xff', '\\xff\\xff\\xff\\x7f']
    tokens += [p for p, lo, hi, d in rows]
    write('state.dict', ''.join('"%s"\n' % t for t in tokens).encode())

    tokens = xml_tokens[:1] + ['<PROPERTIES>', '</PROPERTIES>', '<VALUE', ' name=\\"', ' val=\\"', '</VALUE>',
                               'filterState', 'audioSetup', 'shouldMuteInput', 'lastStateFile', 'windowX',
                               '<DEVICESETUP', 'PROP', 'CPRP', '&lt;!DOCTYPE', '&lt;a&gt;' * 7] + xml_tokens[1:]
    tokens += numbers + [rig.split('.', 1)[1][:24]]
    write('settings_file.dict', ''.join('"%s"\n' % t for t in tokens).encode())

    def le(v):
        return ''.join('\\x%02x' % b for b in struct.pack('<I', v))

    def be(v):
        return ''.join('\\x%02x' % b for b in struct.pack('>I', v))

    tokens = ['RIFF', 'RF64', 'WAVE', 'fmt ', 'data', 'fact', 'cue ', 'smpl', 'LIST', 'INFO', 'bext', 'iXML',
              'axml', 'inst', 'ds64', 'acid', 'FORM', 'AIFF', 'AIFC', 'COMM', 'SSND', 'MARK', 'INST', 'fLaC',
              'OggS', '\\x01vorbis', '\\x03vorbis', '\\x05vorbis',
              '\\x01\\x00', '\\x03\\x00', '\\xfe\\xff', '\\x0c\\x00', '\\x80\\xbb\\x00\\x00']
    tokens += [f(v) for v in (0xFFFFFFFF, 0x7FFFFFFF, 0x80000000) for f in (le, be)]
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
