#pragma once

#include <QColor>
#include <QLabel>

// A box filled with one colour; a click opens the colour dialog to change it.
class ColorBox : public QLabel
{
    Q_OBJECT

public:
    explicit ColorBox(const QColor &colour, QWidget *parent = nullptr, Qt::WindowFlags flags = {});

    QColor colour() const { return m_colour; }
    void setColour(const QColor &colour);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QColor m_colour;
};
