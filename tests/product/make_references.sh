#!/usr/bin/env bash
# Renders the stored references of the whole-product check (rows.txt) into references/.
#
#   make_references.sh [OLD_RENDERER [TODAY_RENDERER]]
#
# OLD_RENDERER is brontal-render built from c697a5e. Without it, the script builds one in a
# worktree of c697a5e (REFERENCE_TREE, default: ref-c697a5e next to this repository) with its
# own build folder. Rows whose reference is "today: ..." need TODAY_RENDERER (a build of the
# current code); without it they are skipped, and their stored files are left as they are.
#
# c697a5e rendered per block, so its input sag followed the block size: --block 1 throughout.
# The same arguments give the same bytes: no time stamps (gzip -n), no randomness.
set -euo pipefail

reference_commit=c697a5e
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
rows="$here/rows.txt"
out_dir="$here/references"

old_renderer="${1:-}"
today_renderer="${2:-}"

build_old_renderer()
{
    local repo tree
    repo="$(git -C "$here" rev-parse --show-toplevel)"
    tree="${REFERENCE_TREE:-$(dirname "$repo")/ref-$reference_commit}"
    if [[ ! -e "$tree/.git" ]]; then
        git -C "$repo" worktree add --detach "$tree" "$reference_commit" >&2
    fi
    if [[ "$(git -C "$tree" rev-parse --short=7 HEAD)" != "$reference_commit" ]]; then
        echo "make_references: $tree is not at $reference_commit" >&2
        exit 1
    fi
    if [[ ! -f "$tree/build/build.ninja" ]]; then
        nice -n 19 cmake -S "$tree" -B "$tree/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
            -DBRONTAL_BUILD_BENCH=OFF -DBRONTAL_BUILD_PLUGINS=OFF -DBUILD_TESTING=OFF >&2
    fi
    nice -n 19 ninja -C "$tree/build" -j2 brontal-render >&2
    old_renderer="$(find "$tree/build" -name brontal-render -type f -perm -u+x | head -n 1)"
}

if [[ -z "$old_renderer" ]]; then
    build_old_renderer
fi
for renderer in "$old_renderer" ${today_renderer:+"$today_renderer"}; do
    if [[ ! -x "$renderer" ]]; then
        echo "make_references: $renderer is not an executable" >&2
        exit 2
    fi
done
old_renderer="$(realpath "$old_renderer")"
[[ -n "$today_renderer" ]] && today_renderer="$(realpath "$today_renderer")"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$out_dir"

# A stereo render whose two channels hold the same bits becomes a mono 32-bit float WAV;
# anything else is kept as the renderer wrote it.
store()
{
    python3 - "$1" "$2" <<'PY'
import struct, sys

source, target = sys.argv[1], sys.argv[2]
data = open(source, "rb").read()
if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
    sys.exit("make_references: %s is not a WAV file" % source)

chunks, pos = {}, 12
while pos + 8 <= len(data):
    tag, size = data[pos:pos + 4], struct.unpack("<I", data[pos + 4:pos + 8])[0]
    chunks.setdefault(tag, data[pos + 8:pos + 8 + size])
    pos += 8 + size + (size & 1)

fmt, samples = chunks[b"fmt "], chunks[b"data"]
tag, channels, rate, _, align, bits = struct.unpack("<HHIIHH", fmt[:16])
if tag == 0xFFFE:  # extensible: the sub-format's first two bytes are the real tag
    tag = struct.unpack("<H", fmt[24:26])[0]
if tag != 3 or bits != 32:
    sys.exit("make_references: %s is not 32-bit float" % source)

frames = [samples[i:i + align] for i in range(0, len(samples) - align + 1, align)]
if channels == 2 and all(f[:4] == f[4:] for f in frames):
    mono = b"".join(f[:4] for f in frames)
    header = struct.pack("<HHIIHH", 3, 1, rate, rate * 4, 4, 32)
    data = (b"RIFF" + struct.pack("<I", 4 + 8 + len(header) + 8 + len(mono)) + b"WAVE"
            + b"fmt " + struct.pack("<I", len(header)) + header
            + b"data" + struct.pack("<I", len(mono)) + mono)
open(target, "wb").write(data)
PY
}

trim() { local s="$1"; s="${s#"${s%%[![:space:]]*}"}"; printf '%s' "${s%"${s##*[![:space:]]}"}"; }

declare -A seen=()
cd "$here" # the rows' file arguments are relative to this folder
while IFS= read -r line || [[ -n "$line" ]]; do
    [[ "$(trim "$line")" == "" || "$(trim "$line")" == \#* ]] && continue
    IFS='|' read -r name rate args reference extra <<< "$line"
    name="$(trim "$name")"; rate="$(trim "$rate")"; args="$(trim "$args")"; reference="$(trim "${reference:-}")"
    if [[ -n "${extra:-}" || ! "$name" =~ ^[a-z0-9-]+$ || ! "$rate" =~ ^[0-9]+$ ]]; then
        echo "make_references: bad row: $line" >&2
        exit 1
    fi
    if [[ -n "${seen[$name]:-}" ]]; then
        echo "make_references: row $name appears twice" >&2
        exit 1
    fi
    seen[$name]=1

    input="input-$rate.wav"
    [[ -f "$input" ]] || { echo "make_references: $input is missing (run make_input.py)" >&2; exit 1; }

    case "$reference" in
        "")
            renderer="$old_renderer"; flags=(--block 1 --no-tail); render_args="$args" ;;
        "$reference_commit "*)
            renderer="$old_renderer"; flags=(--block 1 --no-tail); render_args="${reference#"$reference_commit "}" ;;
        today:*)
            if [[ -z "$today_renderer" ]]; then
                echo "skipped $name (reference made with today's renderer:${reference#today:})"
                continue
            fi
            renderer="$today_renderer"; flags=(--keep-latency --block 1 --no-tail); render_args="$args" ;;
        *)
            echo "make_references: row $name: unknown reference '$reference'" >&2
            exit 1 ;;
    esac

    # shellcheck disable=SC2086 # the arguments are words without quoting
    nice -n 19 "$renderer" "$input" "$work/render.wav" "${flags[@]}" $render_args
    store "$work/render.wav" "$work/stored.wav"
    gzip -9n < "$work/stored.wav" > "$work/stored.wav.gz"
    mv "$work/stored.wav.gz" "$out_dir/$name.wav.gz"
    echo "$name: $renderer $input OUT.wav ${flags[*]} $render_args"
done < "$rows"

for file in "$out_dir"/*.wav.gz; do
    [[ -e "$file" ]] || continue
    name="$(basename "$file" .wav.gz)"
    [[ -n "${seen[$name]:-}" ]] || echo "make_references: $file belongs to no row" >&2
done
