/*
 * ChartSettings::read copies the values stored under "settings/" into the struct, either for one
 * named setting or for all of them. Stored text becomes pen styles and stored numbers become
 * opaque colours.
 */
#include "chartsettings.h"

#include <QSettings>

namespace {

QColor rgbColour(const QSettings &settings, const QString &key, uint fallback)
{
    const uint value = settings.value(key, fallback).toUInt();
    // Only the low 24 bits count and alpha is forced opaque: stored 0x12ff8000 gives an opaque
    // 0xff8000.
    return QColor::fromRgb(QRgb(0xff000000u | (value & 0xffffffu)));
}

}

Qt::PenStyle ChartSettings::penStyle(const QString &text)
{
    if (text == QLatin1String("dotted"))
        return Qt::DotLine;
    if (text == QLatin1String("dashed"))
        return Qt::DashLine;
    if (text == QLatin1String("dashdotted"))
        return Qt::DashDotLine;
    // Any other text, including empty text, gives a solid line.
    return Qt::SolidLine;
}

bool ChartSettings::read(const QSettings &settings, const QString &key)
{
    bool any = false;
    // An empty key matches every name. any records whether some name matched, so an unknown key
    // leaves every member as it was and makes read return false.
    const auto wanted = [&key, &any](const char *name) {
        const bool match = key.isEmpty() || key == QLatin1String(name);
        any = any || match;
        return match;
    };
    const auto stored = [](const char *name) { return QStringLiteral("settings/") + QLatin1String(name); };

    if (wanted("packet_arrow_width"))
        arrowWidth = settings.value(stored("packet_arrow_width"), 1).toInt();
    // With nothing stored, the fallback 1 reads as "1", which penStyle maps to a solid line.
    if (wanted("packet_transmit_arrow_style"))
        transmitArrowStyle = penStyle(settings.value(stored("packet_transmit_arrow_style"), 1).toString());
    if (wanted("packet_receive_arrow_style"))
        receiveArrowStyle = penStyle(settings.value(stored("packet_receive_arrow_style"), 1).toString());
    if (wanted("packet_transmit_arrow_color"))
        transmitArrowColor = rgbColour(settings, stored("packet_transmit_arrow_color"), 32768);
    if (wanted("packet_receive_arrow_color"))
        receiveArrowColor = rgbColour(settings, stored("packet_receive_arrow_color"), 128);
    if (wanted("syncmarker_color"))
        syncMarkerColor = rgbColour(settings, stored("syncmarker_color"), 0xff0080);
    if (wanted("usermarker_color"))
        userMarkerColor = rgbColour(settings, stored("usermarker_color"), 0xff8000);
    if (wanted("node_swimlines_schema"))
        swimlineSchema = settings.value(stored("node_swimlines_schema"), unsigned(ColourSwimlines)).toUInt();
    // Any nonzero number gives gradients. With nothing stored this reads 0, which gives flat bars,
    // unlike the member's initial true.
    if (wanted("event_bar_filling"))
        gradientBars = settings.value(stored("event_bar_filling"), 0).toUInt() != 0;
    if (wanted("show_syncmarker_icons"))
        showSyncMarkerIcons = settings.value(stored("show_syncmarker_icons"), QStringLiteral("show")).toString()
            == QLatin1String("show");
    return any;
}
