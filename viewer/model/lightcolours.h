#pragma once

#include <QColor>
#include <QtGlobal>

// Colours for the tasks and hubs whose colour the viewer chooses: light ones,
// every component from 191 to 255, from a generator that is never reseeded,
// so the same files get the same colours in every run. One sequence serves
// every file opened in a run.
class LightColours
{
public:
    // The generator's next value, 0 to 32767: the same sequence on every
    // platform.
    int nextRandom();

    // Three values, for blue, green and red in that order.
    QColor next();

private:
    quint32 m_state = 1;
};
