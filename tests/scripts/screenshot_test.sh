#!/usr/bin/env bash
# A screenshot's PNG (the README's picture among them) has the XWD file's
# pixels, whatever its byte order, pixel size and line padding; "trim"
# leaves out only the black rows at the bottom. The checks' looks at an
# area find it painted or black, and its digest changes with its pixels.
set -euo pipefail
src=${QEL_SOURCE_DIR:-$(cd "$(dirname "$0")/../.." && pwd)}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
. "$src/scripts/screenshot.sh"
# Cases: bits a pixel, byte order (0 LSB first, 1 MSB first), padding bytes
# a line. Each picture is 3 x 4: two rows of colours (one pixel black), then
# two black rows.
cases=("32 0 8" "24 1 0" "32 1 4")
"$region_python" -I -S - "$tmp" "${cases[@]}" <<'PY'
import struct, sys
rows = [[0xFF0000, 0x00FF00, 0x0000FF], [0x123456, 0x000000, 0xFEDCBA], [0] * 3, [0] * 3]
name = b"test\0"
for n, case in enumerate(sys.argv[2:]):
    bpp, order, pad = map(int, case.split())
    step, line = bpp // 8, 3 * (bpp // 8) + pad
    head = [100 + len(name), 7, 2, 24, 3, 4, 0, order, 32, order, 32, bpp, line, 4,
            0xFF0000, 0x00FF00, 0x0000FF, 8, 256, 0, 3, 4, 0, 0, 0]
    body = b"".join(b"".join(v.to_bytes(step, "little" if order == 0 else "big") for v in r) + b"\xAA" * pad
                    for r in rows)
    open(f"{sys.argv[1]}/{n}.xwd", "wb").write(struct.pack(">25I", *head) + name + body)
PY
for n in "${!cases[@]}"; do
  xwd_to_png "$tmp/$n.xwd" "$tmp/$n-whole.png"
  xwd_to_png "$tmp/$n.xwd" "$tmp/$n-trim.png" trim
done
looks_failed=0
for n in "${!cases[@]}"; do
  # The same picture with its last coloured pixel (at 2,1) changed.
  "$region_python" -I -S - "$tmp/$n.xwd" "$tmp/$n-changed.xwd" <<'PY'
import struct, sys
data = bytearray(open(sys.argv[1], "rb").read())
f = struct.unpack(">25I", data[:100])
step = f[11] // 8
data[f[0] + f[12] + 2 * step] ^= 0x01
open(sys.argv[2], "wb").write(data)
PY
  case=${cases[$n]}
  region_painted "$tmp/$n.xwd" 0 0 3 2 >/dev/null || { echo "FAIL: $case: the coloured rows not painted" >&2; looks_failed=1; }
  if region_painted "$tmp/$n.xwd" 0 2 3 2 >/dev/null; then echo "FAIL: $case: the black rows painted" >&2; looks_failed=1; fi
  look=$(region_look "$tmp/$n.xwd" 0 0 3 2)
  [ "$look" = "6 colours, 17% black $(region_digest "$tmp/$n.xwd" 0 0 3 2)" ] ||
    { echo "FAIL: $case: the look \"$look\"" >&2; looks_failed=1; }
  [ "$(region_digest "$tmp/$n-changed.xwd" 0 0 3 2)" != "$(region_digest "$tmp/$n.xwd" 0 0 3 2)" ] ||
    { echo "FAIL: $case: a changed pixel keeps the digest" >&2; looks_failed=1; }
  [ "$(region_digest "$tmp/$n-changed.xwd" 0 0 2 2 0 2 3 2)" = "$(region_digest "$tmp/$n.xwd" 0 0 2 2 0 2 3 2)" ] ||
    { echo "FAIL: $case: a pixel outside the areas changes their digest" >&2; looks_failed=1; }
done
[ $looks_failed = 0 ]

"$region_python" -I -S - "$tmp" "${cases[@]}" <<'PY'
import struct, sys, zlib
def pixels(path):
    d = open(path, "rb").read()
    assert d[:8] == b"\x89PNG\r\n\x1a\n", "no PNG signature"
    pos, idat, size = 8, b"", None
    while pos < len(d):
        n, kind = struct.unpack(">I4s", d[pos:pos + 8])
        body = d[pos + 8:pos + 8 + n]
        assert struct.unpack(">I", d[pos + 8 + n:pos + 12 + n])[0] == zlib.crc32(kind + body), f"bad CRC in {kind}"
        if kind == b"IHDR":
            size = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + n
    w, h = size[0], size[1]
    raw = zlib.decompress(idat)
    rows = [raw[r * (1 + 3 * w):(r + 1) * (1 + 3 * w)] for r in range(h)]
    return " ".join(",".join(row[1 + 3 * x:4 + 3 * x].hex() for x in range(w)) for row in rows)
colours, black = "ff0000,00ff00,0000ff 123456,000000,fedcba", " 000000,000000,000000" * 2
failures = 0
for n, case in enumerate(sys.argv[2:]):
    for mode, want in (("whole", colours + black), ("trim", colours)):
        got = pixels(f"{sys.argv[1]}/{n}-{mode}.png")
        if got != want:
            print(f"FAIL: bits, order, padding {case}, {mode}: {got}", file=sys.stderr)
            failures += 1
sys.exit(1 if failures else 0)
PY
