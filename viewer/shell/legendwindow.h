#pragma once

#include <QWidget>

class QTreeWidget;

// The legend: what each bar colour, hatching, marker and arrow of the event
// charts means under the settings in force. One window, kept up to date as
// the settings change.
class LegendWindow : public QWidget
{
    Q_OBJECT

public:
    explicit LegendWindow(QWidget *parent = nullptr);

    QTreeWidget *entries() const { return m_entries; }

public slots:
    // Rereads the chart settings and rebuilds the entries.
    void refresh();

private:
    void fitTexts();

    QTreeWidget *m_entries;
};
