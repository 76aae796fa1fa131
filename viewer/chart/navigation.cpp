/*
 * Implements the axis arithmetic. Each function takes a copy of the frame and returns it changed.
 * scaleLimits builds on fitted. zoomedAt and showing clamp to the limits, widened to include the
 * current scale, so a scale already outside them is not pulled back.
 */
#include "navigation.h"

#include <cmath>

namespace Navigation {

ScaleLimits scaleLimits(const AxisFrame &frame)
{
    if (frame.end <= 0)
        return {0.0, 0.0};
    const double fit = fitted(frame).scale;
    // E.g. an end of 2,000,000 µs gives 2^30 / 2e6 ≈ 537 pixels per µs, below 1000, so that is the
    // deepest; the max keeps max ≥ min when the fit is deeper still.
    const double deepest = std::min(MaxPixelsPerUnit, MaxContentWidth / frame.end);
    return {fit, std::max(fit, deepest)};
}

AxisFrame fitted(const AxisFrame &frame)
{
    AxisFrame result = frame;
    // With no axis or no room beyond the margin, the frame comes back unchanged.
    if (frame.end <= 0 || frame.contentWidth() <= FitMargin)
        return result;
    result.scale = double(frame.contentWidth() - FitMargin) / frame.end;
    result.scroll = 0;
    return result;
}

AxisFrame zoomedAt(const AxisFrame &frame, double x, double factor, const ScaleLimits &limits)
{
    const double lower = std::min(limits.min, frame.scale);
    const double upper = std::max(limits.max, frame.scale);
    AxisFrame result = frame;
    result.scale = std::clamp(frame.scale * factor, lower, upper);
    const double anchor = frame.positionAt(x);
    // Solves xOf(anchor) = x for the scroll at the new scale.
    result.scroll = anchor * result.scale - (x - frame.hdr);
    return result;
}

AxisFrame showing(const AxisFrame &frame, double from, double to, const ScaleLimits &limits, double margin)
{
    if (from > to)
        std::swap(from, to);
    AxisFrame result = frame;
    const double usable = frame.contentWidth() * (1.0 - 2 * margin);
    if (to > from && usable > 0) {
        const double lower = std::min(limits.min, frame.scale);
        const double upper = std::max(limits.max, frame.scale);
        result.scale = std::clamp(usable / (to - from), lower, upper);
    }
    const double middle = (from + to) / 2;
    // Puts the range's middle at the content's centre, whatever scale was chosen.
    result.scroll = middle * result.scale - frame.contentWidth() / 2.0;
    return result;
}

AxisFrame panned(const AxisFrame &frame, double share)
{
    AxisFrame result = frame;
    result.scroll += share * frame.contentWidth();
    return result;
}

double wheelFactor(int angleDelta)
{
    return std::pow(WheelZoomStep, double(angleDelta) / WheelNotch);
}

}
