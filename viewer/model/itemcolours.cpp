#include "itemcolours.h"

#include <QByteArray>

#include <cmath>

namespace {

// Hue steps in turns of the colour wheel. Consecutive ids are a golden angle
// (137.5 degrees) apart; nodes and the two kinds start at other phases so
// that task 1 of node 0 and task 1 of node 1 differ too.
constexpr double IdStep = 0.6180339887498949;
constexpr double NodeStep = 0.2903;
constexpr double HubPhase = 0.5;
// At most this far either way does the name move the hue: small against
// the id step, so neighbours stay at least 0.3 turns apart.
constexpr double NameHueJitter = 0.04;
// Saturation at full value: 0.25 keeps every component at 191 or above.
constexpr double MinSaturation = 0.16;
constexpr double MaxSaturation = 0.25;

// FNV-1a over the name's UTF-8 bytes: the same on every platform and in
// every run (QHash is seeded per process).
quint32 nameHash(const QString &name)
{
    quint32 hash = 2166136261u;
    for (const char byte : name.toUtf8()) {
        hash ^= quint8(byte);
        hash *= 16777619u;
    }
    return hash;
}

double fraction(double turns)
{
    return turns - std::floor(turns);
}

}

QColor itemColour(ItemKind kind, qint32 nodeId, qint32 id, const QString &name)
{
    const quint32 hash = nameHash(name);
    const double hashLow = double(hash & 0xFFFF) / 65535.0;
    const double hashHigh = double(hash >> 16) / 65535.0;
    const double phase = double(nodeId) * NodeStep + (kind == ItemKind::Hub ? HubPhase : 0.0);
    const double hue = fraction(phase + double(id) * IdStep + (hashLow * 2.0 - 1.0) * NameHueJitter);
    const double saturation = MinSaturation + hashHigh * (MaxSaturation - MinSaturation);
    // Whole 8-bit components, as the colour is painted and exported.
    const QColor colour = QColor::fromHsvF(float(hue), float(saturation), 1.0f);
    return QColor(colour.red(), colour.green(), colour.blue());
}

double hueDistance(const QColor &a, const QColor &b)
{
    const double d = std::abs(double(a.hsvHueF()) - double(b.hsvHueF()));
    return std::min(d, 1.0 - d);
}
