#pragma once

#include <QColor>
#include <QString>
#include <Qt>

class QSettings;

// The chart's look: what the settings store holds under "settings/", and
// the header mode, which the shell keeps for all charts and hands down.
struct ChartSettings
{
    // How the task and hub rows' bands are coloured.
    enum SwimlineSchema : unsigned { ColourSwimlines = 0, MonochromeSwimlines = 1, StripedSwimlines = 2 };

    int arrowWidth = 1;
    Qt::PenStyle transmitArrowStyle = Qt::SolidLine;
    Qt::PenStyle receiveArrowStyle = Qt::SolidLine;
    QColor transmitArrowColor = QColor(0x00, 0x80, 0x00);
    QColor receiveArrowColor = QColor(0x00, 0x00, 0x80);
    QColor syncMarkerColor = QColor(0xff, 0x00, 0x80);
    QColor userMarkerColor = QColor(0xff, 0x80, 0x00);
    unsigned swimlineSchema = ColourSwimlines;
    bool gradientBars = true;
    bool showSyncMarkerIcons = true;
    // Not stored: the header column beside the chart (external) or each
    // row's label on the row (internal).
    bool externalHeader = true;

    // Rereads the setting named key, or all of them for an empty key.
    // Returns whether any setting was read.
    bool read(const QSettings &settings, const QString &key);

    static Qt::PenStyle penStyle(const QString &text);
};
