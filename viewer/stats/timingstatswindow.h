#pragma once

#include <QWidget>

class HistogramView;
class LoadGraph;
class Node;
class QLabel;
class QPushButton;
class QSortFilterProxyModel;
class QSplitter;
class QTableView;
class TimingStatsModel;

// One node's timing statistics in a window of its own: the table of run
// slices and requests (sortable by any column), the histogram of the
// lengths of the selected row, and the processor load over the trace.
// Choosing a bar or the longest in the histogram asks, through
// eventsChosen, to show that slice or request. The window closes itself
// when its node goes.
class TimingStatsWindow : public QWidget
{
    Q_OBJECT

public:
    explicit TimingStatsWindow(Node *node, QWidget *parent = nullptr);

    Node *node() const { return m_node; }
    TimingStatsModel *model() const { return m_model; }
    QTableView *table() const { return m_table; }
    HistogramView *histogram() const { return m_histogram; }
    LoadGraph *loadGraph() const { return m_loadGraph; }

    // The table as CSV, in the order it is sorted, to path. Returns whether
    // it was written.
    bool exportCsv(const QString &path) const;

signals:
    // first and last: the events of the chosen slice or request, both included.
    void eventsChosen(Node *node, int first, int last);

public slots:
    void chooseLongest();
    void on_action_ExportCsv_triggered();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void createWidgets();
    void layoutWidgets();
    QSize startSize() const;
    bool m_fittedToScreen = false;
    void connectSignals();
    // The table's current row, in the model's numbering; -1 for none.
    int currentRow() const;
    void showRow(int row);
    void chooseItem(qint32 item);

    Node *m_node;
    TimingStatsModel *m_model = nullptr;
    QSortFilterProxyModel *m_sorted = nullptr;
    QTableView *m_table = nullptr;
    QLabel *m_histogramTitle = nullptr;
    HistogramView *m_histogram = nullptr;
    QPushButton *m_longestButton = nullptr;
    QPushButton *m_exportButton = nullptr;
    LoadGraph *m_loadGraph = nullptr;
    QSplitter *m_splitter = nullptr;
};
