#!/bin/sh
# Renders the SVG sources in the svg/ folder of each resource folder to the
# PNG images beside it that the folder's .qrc file lists. A name ending in
# _16 or _32 is rendered at that size, any other at the size its SVG
# declares. Run after changing an SVG; needs rsvg-convert (Debian:
# librsvg2-bin).
#
#   viewer/make_icons.sh [RESOURCE_FOLDER...]   (default: all of the viewer's)
set -eu
viewer=$(cd "$(dirname "$0")" && pwd)
if [ $# -eq 0 ]; then
    set -- "$viewer/resources" "$viewer/chart/resources" "$viewer/views/resources" "$viewer/shell/resources"
fi
for folder in "$@"; do
    for source in "$folder"/svg/*.svg; do
        name=$(basename "$source" .svg)
        case "$name" in
            *_16) size="--width 16 --height 16" ;;
            *_32) size="--width 32 --height 32" ;;
            *) size="" ;;
        esac
        # shellcheck disable=SC2086 # the size is two options or none
        rsvg-convert $size --format png --output "$folder/$name.png" "$source"
    done
done
