#pragma once

#include "histogram.h"
#include "statsplot.h"

#include <QString>

#include <vector>

// A histogram of lengths, painted: a bar per bin, scaled to the fullest,
// and a mark at the longest. Clicking a bar chooses its items one after the
// other, each click the next; clicking the mark chooses the longest. What a
// chosen item means (a run slice, a request) is the owner's.
class HistogramView : public StatsPlot
{
    Q_OBJECT

public:
    explicit HistogramView(QWidget *parent = nullptr);

    // noun: what one length is, for the texts ("slice").
    void setLengths(std::vector<TimedItem> lengths, const QString &noun);
    const Histogram &histogram() const { return m_histogram; }
    // The item of the longest length, or -1 without lengths.
    qint32 longestItem() const { return m_longest.item; }

    QSize sizeHint() const override;

    // What a click at pos chooses, as the widget answers it: the next item
    // of a bar, the longest at the mark, or -1.
    qint32 itemAt(const QPoint &pos);

signals:
    void itemChosen(qint32 item);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // The mark at the longest answers clicks this far to either side.
    static constexpr int MarkReach = 4;
    static constexpr int MinimumHeight = 120;

    void rebuild();
    bool onLongestMark(const QPoint &pos) const;
    QString toolTipAt(const QPoint &pos) const override;

    std::vector<TimedItem> m_lengths;
    TimedItem m_longest;
    QString m_noun;
    Histogram m_histogram;
    int m_maxBins = 0;   // what the histogram was made for
    std::vector<qint32> m_nextInBin;   // per bin: the member the next click chooses
};
