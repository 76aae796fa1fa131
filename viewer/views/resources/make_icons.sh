#!/bin/sh
# Renders the SVG sources of the node view window's icons to the PNG files that
# views.qrc lists, at the size each SVG declares. Run after changing an SVG;
# needs rsvg-convert (Debian: librsvg2-bin).
set -eu
cd "$(dirname "$0")"
for source in svg/*.svg; do
    name=$(basename "$source" .svg)
    rsvg-convert --format png --output "$name.png" "$source"
done
