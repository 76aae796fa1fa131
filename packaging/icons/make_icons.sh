#!/bin/sh
# Renders Tessary's application icon (the main window's, in
# viewer/shell/resources/svg) to the PNG sizes the desktop's icon theme
# installs. Run after changing that SVG; needs rsvg-convert (Debian:
# librsvg2-bin).
set -eu
cd "$(dirname "$0")"
source=../../viewer/shell/resources/svg/tessary_32.svg
for size in 48 128; do
    rsvg-convert --width "$size" --height "$size" --format png --output "tessary_$size.png" "$source"
done
