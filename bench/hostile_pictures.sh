#!/bin/sh
# Times quorvel-cli on small files that claim, or unpack into, far more work than their size:
# a PNG of 65536 by 65536 1-bit pixels, a GIF of one 65535 by 65535 frame, an arithmetic-coded
# JPEG whose header says 65500 by 65500, PNGs whose zTXt or iCCP chunk inflates to 1000 MiB, a
# progressive JPEG whose AC scan is repeated 10000 times, and the readout (--report and compare)
# of a GIF with a 65535 by 65535 screen and a 1 by 1 frame. Prints each one's wall-clock seconds,
# peak resident memory and message.
# usage: bench/hostile_pictures.sh [BUILD_DIR [WORK_DIR]]
#   BUILD_DIR defaults to ./build; the files go to a new folder under WORK_DIR (default: the
#   system's temporary folder), which is removed afterwards.
set -eu

build=$(cd "${1:-build}" && pwd)
cli=$build/src/cli/quorvel-cli
usage=$build/bench/peak_rss
. "$(dirname "$0")/timing.sh"

for tool in "$cli" "$usage"; do
    [ -x "$tool" ] || { echo "missing $tool: build the tree with tests and benchmarks" >&2; exit 2; }
done
command -v cjpeg >/dev/null || { echo "missing cjpeg (libjpeg-turbo-progs)" >&2; exit 2; }

work=$(mktemp -d "${2:-${TMPDIR:-/tmp}}/quorvel-hostile.XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM

python3 - "$work" <<'PY'
import struct, subprocess, sys, zlib

work = sys.argv[1]

def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

def png(extra, width, height, depth, colour, idat):
    header = struct.pack(">IIBBBBB", width, height, depth, colour, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + extra + chunk(b"IDAT", idat) +
            chunk(b"IEND", b""))

def write(name, data):
    with open(f"{work}/{name}", "wb") as f:
        f.write(data)

# 65536 rows of 8193 zero bytes, deflated.
squeeze = zlib.compressobj(9)
rows = b"\0" * (8193 * 256)
idat = b"".join(squeeze.compress(rows) for _ in range(256)) + squeeze.flush()
write("png65536.png", png(b"", 65536, 65536, 1, 0, idat))

# 1000 MiB of zeros as one zlib stream: a flushed mebibyte block repeated, the checksum by hand.
squeeze = zlib.compressobj(9)
first = squeeze.compress(b"\0" * (1 << 20)) + squeeze.flush(zlib.Z_FULL_FLUSH)
again = squeeze.compress(b"\0" * (1 << 20)) + squeeze.flush(zlib.Z_FULL_FLUSH)
bomb = first + again * 999 + b"\x03\x00" + struct.pack(">I", (1000 << 20) % 65521 << 16 | 1)
small = zlib.compress(b"".join(b"\0" + b"\x80" * 64 * 3 for _ in range(64)))
write("ztxt-bomb.png", png(chunk(b"zTXt", b"Comment\0\0" + bomb), 64, 64, 8, 2, small))
write("iccp-bomb.png", png(chunk(b"iCCP", b"icc\0\0" + bomb), 64, 64, 8, 2, small))

def lzw_run(width, height):
    # One colour: after each clear the codes stand for runs of 1, 2, 3, ... pixels.
    codes, state = [], {"next": 6, "bits": 3}
    def emit(code):
        codes.append((code, state["bits"]))
        if state["next"] < 4097:
            state["next"] += 1
            if state["next"] > 1 << state["bits"] and state["bits"] < 12:
                state["bits"] += 1
    def clear():
        emit(4)
        state.update(next=6, bits=3)
    left = width * height
    while left > 0:
        clear()
        run = 1
        while run <= 4000 and left > 0:
            n = min(run, left)
            emit(0 if n == 1 else n + 4)
            left -= n
            run += 1
    emit(5)
    packed, acc, filled = bytearray(), 0, 0
    for code, bits in codes:
        acc |= code << filled
        filled += bits
        while filled >= 8:
            packed.append(acc & 0xFF)
            acc >>= 8
            filled -= 8
    if filled:
        packed.append(acc)
    blocks = bytearray([2])
    for at in range(0, len(packed), 255):
        blocks += bytes([len(packed[at:at + 255])]) + packed[at:at + 255]
    return bytes(blocks) + b"\0"

def gif(screen, frame):
    palette = bytes([0, 0, 0, 255, 255, 255])
    return (b"GIF89a" + struct.pack("<HHBBB", screen, screen, 0x80, 0, 0) + palette + b"\x2c" +
            struct.pack("<HHHHB", 0, 0, frame, frame, 0) + lzw_run(frame, frame) + b"\x3b")

write("gif65535.gif", gif(65535, 65535))
write("screen65535.gif", gif(65535, 1))

def segments(jpeg):
    at, found = 2, []
    while jpeg[at + 1] != 0xD9:
        end = at + 2 + struct.unpack(">H", jpeg[at + 2:at + 4])[0]
        if jpeg[at + 1] == 0xDA:
            while not (jpeg[end] == 0xFF and jpeg[end + 1] != 0 and not 0xD0 <= jpeg[end + 1] <= 0xD7):
                end += 1
        found.append((jpeg[at + 1], at, end))
        at = end
    return found

def cjpeg(args, pixels):
    return subprocess.run(["cjpeg"] + args, input=pixels, capture_output=True, check=True).stdout

jpeg = bytearray(cjpeg(["-arithmetic"], b"P6 16 16 255\n" + bytes(16 * 16 * 3)))
for marker, at, _ in segments(bytes(jpeg)):
    if marker == 0xC9:
        jpeg[at + 5:at + 9] = struct.pack(">HH", 65500, 65500)
write("arith65500.jpg", bytes(jpeg))

with open(f"{work}/scans.txt", "w") as f:
    f.write("0: 0 0 0 0;\n0: 1 63 0 0;\n")
jpeg = cjpeg(["-grayscale", "-scans", f"{work}/scans.txt"], b"P5 2048 2048 255\n" + bytes(2048 * 2048))
_, start, end = [s for s in segments(jpeg) if s[0] == 0xDA][-1]
write("scans10000.jpg", jpeg[:end] + jpeg[start:end] * 9999 + jpeg[end:])
PY

# One run: seconds, peak resident kilobytes and the first message line.
measure() {
    name=$1
    shift
    start=$(now)
    "$usage" "$@" >/dev/null 2>"$work/err" || true
    end=$(now)
    kb=$(sed -n 's/.*Maximum resident set size (kbytes): *//p' "$work/err")
    message=$(grep -m 1 '^quorvel-cli' "$work/err" || echo "converted")
    printf '%-22s %7.2f s %9s KB  %s\n' "$name" "$(awk -v a="$start" -v b="$end" 'BEGIN { print b - a }')" "$kb" "$message"
}

cd "$work"
measure "png 65536x65536" "$cli" convert png65536.png -o out.d88
measure "gif 65535x65535" "$cli" convert gif65535.gif -o out.d88
measure "jpeg 65500x65500" "$cli" convert arith65500.jpg -o out.d88
measure "zTXt 1000 MiB" "$cli" convert ztxt-bomb.png -o out.d88
measure "iCCP 1000 MiB" "$cli" convert iccp-bomb.png -o out.d88
measure "jpeg 10000 scans" "$cli" convert scans10000.jpg -o out.d88
measure "screen --report" "$cli" convert screen65535.gif -o screen.d88 --report
"$cli" convert screen65535.gif -o screen.d88 --max-pixels 4294967296 >/dev/null 2>&1 || true
measure "screen compare" "$cli" compare screen65535.gif screen.d88
