#!/bin/sh
# Renders the SVG icon sources of the main window to the PNG images that
# shell.qrc lists: *_16 at 16 pixels, tessary_32 at 32, the rest at 24.
# Run after changing an SVG; needs rsvg-convert (Debian: librsvg2-bin).
set -eu
cd "$(dirname "$0")"
for source in svg/*.svg; do
    name=$(basename "$source" .svg)
    case "$name" in
        *_16) size=16 ;;
        *_32) size=32 ;;
        *) size=24 ;;
    esac
    rsvg-convert --width "$size" --height "$size" --format png --output "$name.png" "$source"
done
