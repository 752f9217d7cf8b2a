#!/usr/bin/env bash
# Renders the PNG sizes of the application icon from its SVG. The PNGs are committed, so
# this runs only when the drawing changes; it needs rsvg-convert (Debian's librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")/../packaging/icons"
id=io.github.kickmoor.Kickmoor
for size in 16 32 48 64 128 256; do
  mkdir -p "${size}x${size}"
  rsvg-convert --width "$size" --height "$size" --output "${size}x${size}/$id.png" "$id.svg"
done
