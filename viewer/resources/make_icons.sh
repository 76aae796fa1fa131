#!/bin/sh
# Renders the SVG icon sources to the 16x16 PNG images the resource file
# lists. Run after changing an SVG; needs rsvg-convert (Debian: librsvg2-bin).
set -eu
cd "$(dirname "$0")"
for source in svg/*.svg; do
    name=$(basename "$source" .svg)
    rsvg-convert --width 16 --height 16 --format png --output "$name.png" "$source"
done
