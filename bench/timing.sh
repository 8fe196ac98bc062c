# Helpers of the comparison scripts, which source this file.

now() { date +%s.%N; }
# Whether number $1 is below number $2.
less() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a < b) }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
# The wall-clock seconds of one run of a command, its output discarded.
elapsed() {
    start=$(now)
    "$@" >/dev/null 2>&1
    end=$(now)
    awk -v a="$start" -v b="$end" 'BEGIN { print b - a }'
}

# Best wall-clock time of $runs runs of two shell commands, run in turn so that both see the same
# machine; "$work"/out.* is removed before each.
pair() {
    first=""
    second=""
    i=0
    while [ $i -lt $runs ]; do
        rm -f "$work"/out.*
        a=$(elapsed sh -c "$1")
        rm -f "$work"/out.*
        b=$(elapsed sh -c "$2")
        if [ -z "$first" ] || less "$a" "$first"; then first=$a; fi
        if [ -z "$second" ] || less "$b" "$second"; then second=$b; fi
        i=$((i + 1))
    done
    echo "$first $second"
}

# The peak resident set size in KiB of one conversion, "$cli" convert ARGS... -o "$work/out.d88",
# as "$usage" (bench/peak_rss) measures it; "$work"/out.* is removed before.
peak() {
    rm -f "$work"/out.*
    "$usage" "$cli" convert "$@" -o "$work/out.d88" 2>&1 >/dev/null |
        sed -n 's/.*Maximum resident set size (kbytes): *//p'
}

# An uncompressed 24-bit bottom-up BMP file of a busy pattern: write_busy_bmp PATH WIDTH HEIGHT
write_busy_bmp() {
    python3 - "$1" "$2" "$3" <<'PY'
import struct, sys
path, w, h = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
stride = (w * 3 + 3) // 4 * 4
base = bytes((i * 7) & 0xFF for i in range(stride * 2))
with open(path, "wb") as f:
    f.write(b"BM" + struct.pack("<IHHI", 54 + stride * h, 0, 0, 54))
    f.write(struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, stride * h, 0, 0, 0, 0))
    for y in range(h):
        s = (y * 3) % stride
        f.write(base[s:s + stride])
PY
}

# COUNT different uncompressed 24-bit BMP files FOLDER/p00.bmp and on, each a shifted copy of
# one busy pattern: write_busy_bmps FOLDER COUNT WIDTH HEIGHT
write_busy_bmps() {
    python3 - "$1" "$2" "$3" "$4" <<'PY'
import struct, sys
folder, count, w, h = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
stride = (w * 3 + 3) // 4 * 4
base = bytes((i * 7 + (i // 3) * 13) & 0xFF for i in range(stride * 2))
for n in range(count):
    with open(f"{folder}/p{n:02d}.bmp", "wb") as f:
        f.write(b"BM" + struct.pack("<IHHI", 54 + stride * h, 0, 0, 54))
        f.write(struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, stride * h, 0, 0, 0, 0))
        for y in range(h):
            s = (y * 3 + n * 11) % stride
            f.write(base[s:s + stride])
PY
}
