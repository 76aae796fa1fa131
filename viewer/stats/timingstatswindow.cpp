/*
 * Shows one node's timing statistics in its own window: a table sorted through a proxy, a
 * histogram of the selected row's lengths and a load graph of the node's timeline. The table's
 * current row, mapped back to model numbering, drives showRow. Choosing a histogram item, or the
 * longest one, turns row and item into a first and last event for eventsChosen. On the first show
 * the window is widened to fit every column, within the screen. CSV export reads the proxy, so the
 * file follows the order on screen.
 */
#include "timingstatswindow.h"

#include "atomicfile.h"
#include "csvexport.h"
#include "histogramview.h"
#include "loadgraph.h"
#include "node.h"
#include "project.h"
#include "streamwriter.h"
#include "timingstats.h"
#include "timingstatsmodel.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QSplitter>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int RowHeight = 18;
// The first size, and also the smallest width and the fixed height that startSize returns.
const QSize StartSize(900, 640);
constexpr int WindowMargin = 4;
// The header lays its sections out again once shown and may end a few
// pixels wider than measured; a little room keeps a scroll bar away.
constexpr int ColumnSlack = 8;

}

TimingStatsWindow::TimingStatsWindow(Node *node, QWidget *parent)
    : QWidget(parent, Qt::Window), m_node(node)
{
    // The widgets must exist before they are laid out and connected, and the table has a selection
    // model only once createWidgets has given it its model.
    createWidgets();
    layoutWidgets();
    connectSignals();
    // This comes after connectSignals so that currentRowChanged fills the histogram at once; the
    // proxy starts unsorted, so row 0 is the model's first row.
    if (m_model->rowCount() > 0)
        m_table->selectRow(0);
}

void TimingStatsWindow::createWidgets()
{
    setWindowTitle(QStringLiteral("Timing Statistics - %1").arg(m_node->title()));
    // Closing deletes the window, so the close() calls in connectSignals also free it.
    setAttribute(Qt::WA_DeleteOnClose);

    m_model = new TimingStatsModel(m_node, this);
    m_sorted = new QSortFilterProxyModel(this);
    m_sorted->setSourceModel(m_model);
    // Sorting on SortRole compares numbers rather than display text, so "9" comes before "10".
    m_sorted->setSortRole(TimingStatsModel::SortRole);

    m_table = new QTableView;
    m_table->setModel(m_sorted);
    m_table->setSortingEnabled(true);
    // Column -1 keeps the model's order until the user clicks a header.
    m_table->sortByColumn(-1, Qt::AscendingOrder);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setDefaultSectionSize(RowHeight);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->resizeColumnsToContents();

    m_histogramTitle = new QLabel;
    m_histogram = new HistogramView;
    m_longestButton = new QPushButton(QStringLiteral("Show Longest"));
    m_longestButton->setToolTip(QStringLiteral("Show the longest one of the selected row in the chart and list (Ctrl+M)"));
    m_longestButton->setShortcut(QKeySequence(QStringLiteral("Ctrl+M")));
    m_exportButton = new QPushButton(QStringLiteral("Export CSV..."));
    m_exportButton->setToolTip(QStringLiteral("Save this table as CSV, sorted as shown (Ctrl+S)"));
    m_exportButton->setShortcut(QKeySequence(QStringLiteral("Ctrl+S")));
    m_loadGraph = new LoadGraph;
    // The graph gets a pointer into the node's TimingStats, not a copy; connectSignals passes it
    // again whenever events are appended.
    m_loadGraph->setTimeline(&m_node->timingStats().timeline());
}

void TimingStatsWindow::layoutWidgets()
{
    auto *histogramPanel = new QWidget;
    auto *histogramLayout = new QVBoxLayout(histogramPanel);
    histogramLayout->setContentsMargins(0, 0, 0, 0);
    auto *titleBar = new QHBoxLayout;
    // The title takes the spare width and the two buttons keep their natural size at its right.
    titleBar->addWidget(m_histogramTitle, 1);
    titleBar->addWidget(m_longestButton, 0);
    titleBar->addWidget(m_exportButton, 0);
    histogramLayout->addLayout(titleBar);
    histogramLayout->addWidget(m_histogram, 1);

    m_splitter = new QSplitter(Qt::Vertical);
    m_splitter->addWidget(m_table);
    m_splitter->addWidget(histogramPanel);
    m_splitter->addWidget(m_loadGraph);
    // As the window grows, the table and the histogram each take two parts of the extra height for
    // every one part the load graph takes.
    m_splitter->setStretchFactor(0, 2);
    m_splitter->setStretchFactor(1, 2);
    m_splitter->setStretchFactor(2, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(WindowMargin, WindowMargin, WindowMargin, WindowMargin);
    layout->addWidget(m_splitter);
    resize(StartSize);
}

// The columns are measured once the table has its style's fonts, and the
// window, whose frame is known by then, is kept within the screen.
void TimingStatsWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Only the first show fits the window; after a hide and a later show, the user's size is kept.
    if (m_fittedToScreen)
        return;
    m_fittedToScreen = true;
    m_table->resizeColumnsToContents();
    // Room is the screen's free area less the frame's thickness. Example: a free area of 1280x1024
    // and a frame adding 16x39 leave 1264x985, so a start size of 1300x640 becomes 1264x640.
    const QSize room = screen()->availableGeometry().size() - (frameGeometry().size() - size());
    resize(startSize().boundedTo(room));
}

// Wide enough for every column of the table; never narrower than
// StartSize.
QSize TimingStatsWindow::startSize() const
{
    // The columns as resizeColumnsToContents left them; the last one
    // stretches, so its own measure (protected in the table view) counts.
    const QHeaderView &header = *m_table->horizontalHeader();
    const QAbstractItemView &view = *m_table;
    // With no columns, last is -1: the loop does nothing and the guard below skips the last
    // column.
    const int last = header.count() - 1;
    int columns = 0;
    for (int column = 0; column < last; ++column)
        columns += header.sectionSize(column);
    // The stretched last section may be wider or narrower than its content, so the largest of its
    // current size, its content's hint and its header's hint is used.
    if (last >= 0)
        columns += std::max({header.sectionSize(last), view.sizeHintForColumn(last), header.sectionSizeHint(last)});
    // The table's frame and vertical scroll bar as laid out on screen.
    const int scrollBar = m_table->verticalScrollBar()->isVisible()
        ? 0
        : m_table->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_table);
    const int table = columns + ColumnSlack + m_table->width() - m_table->viewport()->width() + scrollBar;
    // Example: columns 700 + slack 8 + frame 4 + scroll bar 17 = 729, plus two margins of 4 = 737,
    // which is below 900, so the width is 900; the height is always StartSize's.
    return QSize(std::max(StartSize.width(), table + 2 * WindowMargin), StartSize.height());
}

void TimingStatsWindow::connectSignals()
{
    connect(m_node, &Node::eventsAppended, this,
            [this] { m_loadGraph->setTimeline(&m_node->timingStats().timeline()); });
    connect(m_table->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) { showRow(current.isValid() ? m_sorted->mapToSource(current).row() : -1); });
    connect(m_histogram, &HistogramView::itemChosen, this, &TimingStatsWindow::chooseItem);
    connect(m_longestButton, &QPushButton::clicked, this, &TimingStatsWindow::chooseLongest);
    connect(m_exportButton, &QPushButton::clicked, this, &TimingStatsWindow::on_action_ExportCsv_triggered);
    // The window shows a node of a project: it goes with either.
    if (Project *project = m_node->project()) {
        connect(project, &Project::nodeUnderRemoving, this, [this](Node *node) {
            if (node == m_node)
                close();
        });
        connect(project, &Project::projectUnderRemoving, this, &QWidget::close);
    }
}

int TimingStatsWindow::currentRow() const
{
    const QModelIndex current = m_table->selectionModel()->currentIndex();
    // Proxy rows differ from model rows once the table is sorted; the model functions expect model
    // rows.
    return current.isValid() ? m_sorted->mapToSource(current).row() : -1;
}

void TimingStatsWindow::showRow(int row)
{
    // With no row, the title and histogram are emptied and Show Longest is disabled.
    if (row < 0) {
        m_histogramTitle->clear();
        m_histogram->setLengths({}, QString());
        m_longestButton->setEnabled(false);
        return;
    }
    const QString noun = m_model->itemNoun(row);
    // Task and measure texts are HTML-escaped because the title uses bold markup and the label may
    // read it as rich text.
    m_histogramTitle->setText(
        QStringLiteral("<b>%1</b>, %2: %3 %4s")
            .arg(m_model->index(row, TimingStatsModel::TaskColumn).data().toString().toHtmlEscaped(),
                 m_model->index(row, TimingStatsModel::MeasureColumn).data().toString().toHtmlEscaped())
            .arg(m_model->summary(row).count)
            .arg(noun));
    m_histogram->setLengths(m_model->lengths(row), noun);
    // This runs after setLengths, so the button follows the new lengths: it is enabled only when
    // the histogram has a longest item.
    m_longestButton->setEnabled(m_histogram->longestItem() >= 0);
}

void TimingStatsWindow::chooseItem(qint32 item)
{
    const int row = currentRow();
    // A histogram with no item gives -1, and nothing is emitted then, nor when no row is current.
    if (row < 0 || item < 0)
        return;
    const auto [first, last] = m_model->eventsOf(row, item);
    emit eventsChosen(m_node, first, last);
}

void TimingStatsWindow::chooseLongest()
{
    // When there is no longest item this is -1, which chooseItem ignores.
    chooseItem(m_histogram->longestItem());
}

// Written whole or not at all: a failed export leaves an older file as it was.
bool TimingStatsWindow::exportCsv(const QString &path) const
{
    return AtomicFile::write(path, [this](QIODevice &file) {
               StreamWriter stream(file);
               CsvWriter csv(stream);
               // An extra leading "Node" column carries the node's title on every row.
               CsvExport::writeHeader(csv, *m_sorted, {QStringLiteral("Node")});
               CsvExport::writeRows(csv, stream, *m_sorted, {m_node->title()});
               // The flush result is the callback's verdict on whether the stream was written.
               return stream.flush();
           })
        .written;
}

void TimingStatsWindow::on_action_ExportCsv_triggered()
{
    // Proposed name example: "run.tsy" in the node's directory gives "<directory>/run_timing.csv",
    // since completeBaseName drops only the last suffix.
    const QString path = QFileDialog::getSaveFileName(
        this, QStringLiteral("Export Timing Statistics"),
        m_node->directory() + QStringLiteral("/%1_timing.csv").arg(QFileInfo(m_node->fileName()).completeBaseName()),
        QStringLiteral("CSV files (*.csv)"));
    // A cancelled dialog returns an empty path, and nothing is written.
    if (path.isEmpty())
        return;
    if (!exportCsv(path))
        QMessageBox::warning(this, QStringLiteral("Tessary"), QStringLiteral("Can't write '%1'.").arg(path));
}
