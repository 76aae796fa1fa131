#include "colorbox.h"

#include <QColorDialog>
#include <QPainter>

ColorBox::ColorBox(const QColor &colour, QWidget *parent, Qt::WindowFlags flags)
    : QLabel(parent, flags), m_colour(colour)
{
    setFrameShape(QFrame::Box);
    setFrameShadow(QFrame::Sunken);
    setLineWidth(1);
    // Blanks give the box its natural size.
    setText(QStringLiteral("         "));
}

void ColorBox::setColour(const QColor &colour)
{
    m_colour = colour;
    update();
}

void ColorBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QBrush(m_colour, Qt::SolidPattern));
}

void ColorBox::mousePressEvent(QMouseEvent *)
{
    const QColor chosen = QColorDialog::getColor(m_colour, parentWidget(), QStringLiteral("Color Selection"));
    // A cancelled dialog returns an invalid colour: keep the one we have.
    if (chosen.isValid())
        setColour(chosen);
}
