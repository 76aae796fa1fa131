/*
 * Keeps the main window's geometry in the application's QSettings under five keys that restore and
 * save share. save writes the size and place only while the window isn't maximized, so the stored
 * values stay those of the last normal window; restore sets them first and then adds the maximized
 * flag on top.
 */
#include "windowgeometry.h"

#include <QSettings>
#include <QWidget>

namespace WindowGeometry {

namespace {

const char *const WidthKey = "application/main_window/width";
const char *const HeightKey = "application/main_window/height";
const char *const LeftKey = "application/main_window/left";
const char *const TopKey = "application/main_window/top";
const char *const MaximizedKey = "application/main_window/maximized";

const int DefaultWidth = 500;
const int DefaultHeight = 400;

}

void restore(QWidget &window)
{
    const QSettings settings;
    window.resize(settings.value(QLatin1String(WidthKey), DefaultWidth).toInt(),
                  settings.value(QLatin1String(HeightKey), DefaultHeight).toInt());
    // Size and place are set before the flag, and the flag is added to the present state rather
    // than replacing it.
    window.move(settings.value(QLatin1String(LeftKey), 0).toInt(), settings.value(QLatin1String(TopKey), 0).toInt());
    if (settings.value(QLatin1String(MaximizedKey), false).toBool())
        window.setWindowState(window.windowState() | Qt::WindowMaximized);
}

void save(const QWidget &window)
{
    QSettings settings;
    const bool maximized = window.windowState().testFlag(Qt::WindowMaximized);
    settings.setValue(QLatin1String(MaximizedKey), maximized);
    if (maximized)
        return;
    // Stored as text; restore turns each one back into a number with toInt.
    settings.setValue(QLatin1String(HeightKey), QString::number(window.height()));
    settings.setValue(QLatin1String(WidthKey), QString::number(window.width()));
    settings.setValue(QLatin1String(LeftKey), QString::number(window.pos().x()));
    settings.setValue(QLatin1String(TopKey), QString::number(window.pos().y()));
}

}
