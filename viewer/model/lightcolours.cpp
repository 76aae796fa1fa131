/*
 * Makes light colours from a linear congruential generator kept in m_state; each component is 255
 * less a scaled draw.
 */
#include "lightcolours.h"

namespace {

constexpr double RandomMax = 32767.0;
// How far below white a component may go.
constexpr double ComponentRange = 64.0;

}

int LightColours::nextRandom()
{
    m_state = m_state * 214013u + 2531011u;
    return int((m_state >> 16) & 0x7FFF);
}

QColor LightColours::next()
{
    // A draw of 32767 gives 191; a draw of 0 gives 255.
    const auto component = [this] { return int(255.0 - double(nextRandom()) / RandomMax * ComponentRange); };
    const int blue = component();
    const int green = component();
    const int red = component();
    return QColor(red, green, blue, 255);
}
