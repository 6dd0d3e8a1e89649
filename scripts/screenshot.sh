# Sourced by the demo scripts: pictures of the screen for their checks.
#
# When a script runs its own Xvfb, the server keeps its frame buffer in a
# file (-fbdir) and the picture is a copy of it: exactly what the screen
# shows. Reading the root window back instead (xwd -root) returns some
# windows as black rectangles under a window manager although the screen
# shows them painted (seen with the download list and its message boxes).
# On another display the picture falls back to xwd -root.

# The Xvfb arguments, keeping the frame buffer in folder $1. The server
# does not reset when its last client goes: a client connecting meanwhile
# (the window manager after the first look at the screen) could fail.
# Nor does it repeat a key held down (-r): xdotool holds each key it
# presses only until it runs again, and on a loaded machine that can be
# past the repeat delay, so one Tab became several (an even number moves
# the focus back where it was) and one Down could choose the wrong entry.
xvfb_server_args() {
  echo "-screen 0 1280x1024x24 -noreset -r -fbdir $1"
}

# Writes the screen to XWD file $1 (and a PNG beside it where ImageMagick
# can make one; the checks do not need it).
take_screenshot() {
  local out=$1
  grab_screen "$out"
  if command -v convert >/dev/null; then convert "xwd:$out" "${out%.xwd}.png" 2>/dev/null || rm -f "${out%.xwd}.png"; fi
}

# Writes the screen to XWD file $1 only: the quick look a wait takes again
# and again.
grab_screen() {
  local out=$1 fb=${QEL_DEMO_FBDIR:-}/Xvfb_screen0
  if [ -n "${QEL_DEMO_FBDIR:-}" ] && [ -s "$fb" ]; then
    cp "$fb" "$out"
  else
    xwd -root -silent -out "$out"
  fi
}

# Whether the rectangle X Y W H of XWD file $1 is painted: more than one
# colour and less than half of it black (a window the X server maps but its
# program never draws stays black). Prints what it found; status 1 when the
# area is not painted.
region_painted() { "$region_python" -I -S -c "$region_py" painted "$@"; }

# A digest of the pixels in the rectangles X Y W H (four arguments each)
# of XWD file $1: it changes when anything in them is drawn otherwise.
region_digest() { "$region_python" -I -S -c "$region_py" digest "$@"; }

# Both at once, for a wait that looks again and again: prints
# region_painted's finding and the digest; status as region_painted.
region_look() { "$region_python" -I -S -c "$region_py" look "$@"; }

# The interpreter itself, found once, started without site packages: a
# version manager's python3 in front of it takes a third of a second to
# start (seconds on a loaded machine), too long for a look a wait takes
# again and again. The pictures' conversion and the scripts' tests use it
# too. $QEL_PYTHON, where set, names it already; set here, it saves the
# scripts this one starts (a check run again in its own X server) the
# search.
region_python=${QEL_PYTHON:-}
[ -n "$region_python" ] || region_python=$(python3 -c 'import sys; print(sys.executable)' 2>/dev/null) ||
  region_python=python3
export QEL_PYTHON=$region_python

region_py='
import array, collections, hashlib, struct, sys
mode, path, rects = sys.argv[1], sys.argv[2], list(map(int, sys.argv[3:]))
pic = open(path, "rb")
f = struct.unpack(">25I", pic.read(100))
size, width, height, order, bpp, line, ncolors = f[0], f[4], f[5], f[7], f[11], f[12], f[19]
masks = f[14:17]
if f[2] != 2 or bpp not in (24, 32):
    sys.exit("not a 24- or 32-bit ZPixmap XWD file")
step, base, rows, area = bpp // 8, size + ncolors * 12, [], 0
for x, y, w, h in zip(*[iter(rects)] * 4):
    x0, y0, x1, y1 = max(x, 0), max(y, 0), min(x + w, width), min(y + h, height)
    if x0 >= x1 or y0 >= y1:
        sys.exit("the area lies outside the picture")
    area += (x1 - x0) * (y1 - y0)
    for r in range(y0, y1):
        pic.seek(base + r * line + x0 * step)
        rows.append(pic.read((x1 - x0) * step))
data = b"".join(rows)
digest = hashlib.sha1(data).hexdigest()
if mode == "digest":
    print(digest)
    sys.exit(0)
# Counting the colours first keeps a large area quick: the loop below runs
# over the colours, not over every pixel.
if step == 4:
    pixels = array.array("I", data)
    if (order == 0) != (sys.byteorder == "little"):
        pixels.byteswap()
    counts = collections.Counter(pixels)
else:
    endian = "little" if order == 0 else "big"
    counts = collections.Counter(int.from_bytes(data[c:c + step], endian) for c in range(0, len(data), step))
rgb = masks[0] | masks[1] | masks[2]
share = sum(n for v, n in counts.items() if not v & rgb) / area
print(f"{len(counts)} colours, {share:.0%} black" + (f" {digest}" if mode == "look" else ""))
sys.exit(0 if len(counts) > 1 and share < 0.5 else 1)
'

# Writes XWD file $1 (24 or 32 bits a pixel) as PNG file $2, with no
# program beyond python3; with $3 "trim" the black rows below the lowest
# window are left out.
xwd_to_png() {
  "$region_python" -I -S - "$@" <<'PY'
import struct, sys, zlib
src, dst, trim = sys.argv[1], sys.argv[2], sys.argv[3:] == ["trim"]
data = open(src, "rb").read()
f = struct.unpack(">25I", data[:100])
size, width, height, order, bpp, line, ncolors = f[0], f[4], f[5], f[7], f[11], f[12], f[19]
masks = f[14:17]
if f[2] != 2 or bpp not in (24, 32):
    sys.exit("not a 24- or 32-bit ZPixmap XWD file")
shifts = [(m & -m).bit_length() - 1 for m in masks]
step, base = bpp // 8, size + ncolors * 12
endian = "little" if order == 0 else "big"
pixels = []
for r in range(height):
    row = data[base + r * line:base + r * line + width * step]
    out = bytearray()
    for c in range(0, len(row), step):
        v = int.from_bytes(row[c:c + step], endian)
        out += bytes(((v & m) >> s) & 0xFF for m, s in zip(masks, shifts))
    pixels.append(out)
while trim and len(pixels) > 1 and not any(pixels[-1]):
    pixels.pop()
rows = b"".join(b"\0" + p for p in pixels)  # each row unfiltered
height = len(pixels)
def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
with open(dst, "wb") as out:
    out.write(b"\x89PNG\r\n\x1a\n")
    out.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
    out.write(chunk(b"IDAT", zlib.compress(bytes(rows), 9)))
    out.write(chunk(b"IEND", b""))
PY
}
