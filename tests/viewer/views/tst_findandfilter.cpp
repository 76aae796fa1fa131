#include "eventlistmodel.h"
#include "findbar.h"
#include "node.h"
#include "nodeviewwindow.h"
#include "project.h"
#include "tracefiles.h"
#include "viewtestsupport.h"
#include "viewmenus.h"
#include "workspace.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QSettings>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

#include <memory>

namespace {

int selectedEvent(NodeViewWindow &view)
{
    const QModelIndexList rows = view.eventList()->selectionModel()->selectedRows();
    if (rows.size() != 1)
        return -1;
    const auto *model = static_cast<const EventListModel *>(view.eventList()->model());
    return model->rows().eventAt(rows.first().row());
}

EventListModel *listModel(NodeViewWindow &view)
{
    return static_cast<EventListModel *>(view.eventList()->model());
}

void triggerListMenu(NodeViewWindow &view, int row, const QString &text)
{
    std::unique_ptr<QMenu> menu(ViewMenus::eventListMenu(*listModel(view), row, [] {}, nullptr));
    QVERIFY(menu);
    for (QAction *action : menu->actions()) {
        if (action->text() == text) {
            action->trigger();
            return;
        }
    }
    QFAIL(qPrintable(QStringLiteral("no menu entry ") + text));
}

}

class TestFindAndFilter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void findSelectsInListAndChart();
    void findWrapsWithANote();
    void negatedTermsLeaveOutWhatTheyMatch_data();
    void negatedTermsLeaveOutWhatTheyMatch();
    void refusedQueryIsExplained();
    void goToEventAndTime();
    void listFiltersAreKeptPerView();
    void chartSelectionOfHiddenEventsStays();
    void listAndChartMeetThroughTheFilter();
    void eventRangeShowsFromItsFirstRow_data();
    void eventRangeShowsFromItsFirstRow();

private:
    int find(NodeViewWindow &view, const QString &query, FindDirection direction = FindDirection::Next);

    QTemporaryDir m_dir;
    std::unique_ptr<Workspace> m_workspace;
    Node *m_a = nullptr;
    Node *m_b = nullptr;
};

void TestFindAndFilter::initTestCase()
{
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.filePath(QStringLiteral("settings")));
}

void TestFindAndFilter::init()
{
    m_workspace = std::make_unique<Workspace>();
    m_workspace->setMessageSink([](const QString &message) { QFAIL(qPrintable(message)); });
    m_a = m_workspace->openNode(TraceFiles::write(m_dir, QStringLiteral("p/a.trace"), TraceFiles::twoTaskNode(1)),
                                Workspace::FROM_TRACER);
    m_b = m_workspace->openNode(TraceFiles::write(m_dir, QStringLiteral("p/b.trace"), TraceFiles::twoTaskNode(2)),
                                Workspace::FROM_TRACER);
    QVERIFY(m_a && m_b);
}

void TestFindAndFilter::cleanup()
{
    m_workspace.reset();
}

int TestFindAndFilter::find(NodeViewWindow &view, const QString &query, FindDirection direction)
{
    view.findBar()->queryEdit()->setText(query);
    return view.find(direction);
}

void TestFindAndFilter::findSelectsInListAndChart()
{
    auto view = showView(m_a);
    QCOMPARE(find(*view, QStringLiteral("type:switch")), 0);
    QCOMPARE(find(*view, QStringLiteral("type:switch")), 10);
    QCOMPARE(selectedEvent(*view), 10);
    QCOMPARE(view->nodeStates().value(QStringLiteral("a.trace")).selFirst, 10);
    QCOMPARE(find(*view, QStringLiteral("type:switch"), FindDirection::Previous), 0);

    // Far down the list: the list scrolls to it and the chart follows.
    QCOMPARE(find(*view, QStringLiteral("task:Logger type:switch")), 10);
    view->goToEvent(180);
    QCOMPARE(find(*view, QStringLiteral("task:Logger type:switch")), 190);
    const QModelIndex found = view->eventList()->model()->index(190, 0);
    QVERIFY(view->eventList()->viewport()->rect().intersects(view->eventList()->visualRect(found)));
    QVERIFY(view->eventList()->verticalScrollBar()->value() > 0);
    QVERIFY(view->chart()->horizontalScrollBar()->value() > 0);
    QCOMPARE(view->findBar()->note(), QStringLiteral("#191"));
}

void TestFindAndFilter::findWrapsWithANote()
{
    auto view = showView(m_a);
    view->goToEvent(195);
    QCOMPARE(find(*view, QStringLiteral("type:switch")), 0);
    QCOMPARE(view->findBar()->note(), QStringLiteral("Wrapped to the top; #1"));
    QCOMPARE(find(*view, QStringLiteral("type:switch"), FindDirection::Previous), 190);
    QCOMPARE(view->findBar()->note(), QStringLiteral("Wrapped to the bottom; #191"));
    QCOMPARE(find(*view, QStringLiteral("task:nobody")), -1);
    QCOMPARE(view->findBar()->note(), QStringLiteral("Not found"));
    // Nothing found leaves the selection where it was.
    QCOMPARE(selectedEvent(*view), 190);
}

void TestFindAndFilter::negatedTermsLeaveOutWhatTheyMatch_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<int>("from");   // the event selected first; -1: none
    QTest::addColumn<bool>("next");
    QTest::addColumn<int>("found");
    QTest::addColumn<QString>("note");

    // Node a: a switch every ten events, to Worker at 0, 20, ... and to
    // Logger at 10, 30, ...; the events between are requests.
    QTest::newRow("the first event that is no switch") << "-type:switch" << -1 << true << 1 << "#2";
    QTest::newRow("backwards, the last that is no switch") << "-type:switch" << -1 << false << 199 << "#200";
    QTest::newRow("a switch to anyone but Worker") << "type:switch -task:Worker" << -1 << true << 10 << "#11";
    QTest::newRow("a negated word") << "-worker type:switch" << 15 << true << 30 << "#31";
    QTest::newRow("past a run of excluded events")
        << "-task:Logger" << 9 << true << 20 << "#21";
    QTest::newRow("wrapping past the excluded end") << "-task:Logger type:switch" << 185 << true << 0
                                                    << "Wrapped to the top; #1";
    QTest::newRow("everything left out") << "-task:Worker -task:Logger" << -1 << true << -1 << "Not found";
}

// The find bar follows a term's minus sign, in the list, not only in the
// query it reads.
void TestFindAndFilter::negatedTermsLeaveOutWhatTheyMatch()
{
    QFETCH(QString, query);
    QFETCH(int, from);
    QFETCH(bool, next);
    QFETCH(int, found);
    QFETCH(QString, note);

    auto view = showView(m_a);
    if (from >= 0)
        view->goToEvent(from);
    QCOMPARE(find(*view, query, next ? FindDirection::Next : FindDirection::Previous), found);
    QCOMPARE(view->findBar()->note(), note);
    QCOMPARE(selectedEvent(*view), found >= 0 ? found : from);
}

void TestFindAndFilter::refusedQueryIsExplained()
{
    auto view = showView(m_a);
    QCOMPARE(find(*view, QStringLiteral("colour:red")), -1);
    QVERIFY(view->findBar()->isVisible());
    QVERIFY(view->findBar()->note().startsWith(QLatin1String("Unknown field \"colour:\"")));
    QCOMPARE(selectedEvent(*view), -1);
}

void TestFindAndFilter::goToEventAndTime()
{
    auto view = showView(m_a);
    view->goToTime(1005);
    QCOMPARE(selectedEvent(*view), 100);
    view->goToTime(-5);
    QCOMPARE(selectedEvent(*view), 0);
    view->goToEvent(199);
    QCOMPARE(selectedEvent(*view), 199);
}

// Each view keeps its own list filter, also while another of its nodes is
// current; find and go to work on the rows the list shows.
void TestFindAndFilter::listFiltersAreKeptPerView()
{
    auto first = showView(m_a);
    auto second = showView(m_a);
    first->viewNode(m_b);
    first->viewNode(m_a);

    triggerListMenu(*first, 0, QStringLiteral("Hide Events of Task [2] Worker"));
    QCOMPARE(listModel(*first)->rowCount(), 100);
    QCOMPARE(listModel(*second)->rowCount(), 200);
    // The first shown row is event 10, listed under its own number.
    QCOMPARE(listModel(*first)->index(0, 0).data().toString(), QStringLiteral("11"));

    first->nodeCombo()->setCurrentIndex(first->nodeCombo()->findData(QStringLiteral("b.trace")));
    QCOMPARE(listModel(*first)->rowCount(), 200);
    first->nodeCombo()->setCurrentIndex(first->nodeCombo()->findData(QStringLiteral("a.trace")));
    QCOMPARE(listModel(*first)->rowCount(), 100);

    QCOMPARE(find(*first, QStringLiteral("task:Worker")), -1);
    QCOMPARE(find(*first, QStringLiteral("type:switch")), 10);
    // Go to an event the list hides: the next one it shows.
    first->goToEvent(25);
    QCOMPARE(selectedEvent(*first), 30);

    triggerListMenu(*first, 0, QStringLiteral("Hide Events of Type L1_TASK_SWITCH"));
    QCOMPARE(listModel(*first)->rowCount(), 90);
    triggerListMenu(*first, -1, QStringLiteral("Show All Events"));
    QCOMPARE(listModel(*first)->rowCount(), 200);
}

// The chart may select events the list hides; the list then shows no
// selection, and the chart keeps its own.
void TestFindAndFilter::chartSelectionOfHiddenEventsStays()
{
    auto view = showView(m_a);
    triggerListMenu(*view, 10, QStringLiteral("Show Only Events of Task [3] Logger"));
    QCOMPARE(listModel(*view)->rowCount(), 100);
    // As a click in the chart does: the chart's state first, then the view.
    view->chart()->on_selectionWasChangedOutside(5, 5);
    emit view->chart()->selectionWasChanged(5, 5);
    QVERIFY(view->eventList()->selectionModel()->selection().isEmpty());
    QCOMPARE(view->nodeStates().value(QStringLiteral("a.trace")).selFirst, 5);
    // A range reaching into shown events selects those.
    view->chart()->on_selectionWasChangedOutside(5, 12);
    emit view->chart()->selectionWasChanged(5, 12);
    const QItemSelection selection = view->eventList()->selectionModel()->selection();
    QCOMPARE(selection.first().top(), 0);
    QCOMPARE(selection.first().bottom(), 2);
}

// With task 2 hidden the list's rows are events 10-19, 30-39 ...: row r
// is event 10 + r + 10 * (r / 10). The chart shows a µs a pixel (event e at
// x 10 e), far more than its width, so every move is visible.
void TestFindAndFilter::listAndChartMeetThroughTheFilter()
{
    auto view = showView(m_a);
    triggerListMenu(*view, 0, QStringLiteral("Hide Events of Task [2] Worker"));
    EventChart &chart = *view->chart();
    AxisFrame frame = chart.axisFrame();
    frame.scale = 1.0;
    frame.scroll = 0;
    chart.showFrame(frame);
    QScrollBar *list = view->eventList()->verticalScrollBar();
    QScrollBar *axis = chart.horizontalScrollBar();
    const auto state = [&] { return view->nodeStates().value(QStringLiteral("a.trace")); };
    const auto eventOfRow = [&](int row) { return listModel(*view)->rows().eventAt(row); };

    // List to chart: row 50 is event 110, and the chart starts there.
    list->setValue(50);
    QCOMPARE(state().listFirst, 110);
    QCOMPARE(axis->value(), 1100);

    // The rows the list shows are the events left unhatched, also after
    // the list changed its height.
    view->resize(view->width(), view->height() - 90);
    QTRY_VERIFY(view->eventList()->viewport()->height() < 400);
    const int lastShown = view->eventList()->rowAt(view->eventList()->viewport()->height() - 1);
    QVERIFY(lastShown > 50);
    QVERIFY2(state().listLast >= eventOfRow(lastShown), qPrintable(QString::number(state().listLast)));
    QVERIFY(state().listLast <= eventOfRow(std::min(lastShown + 1, listModel(*view)->rowCount() - 1)));

    // Chart to list: the chart's left edge at event 150 puts row 70 on top.
    axis->setValue(1500);
    QCOMPARE(list->value(), 70);
    QCOMPARE(state().listFirst, 150);

    // Selecting a row the chart does not show brings the chart to it and
    // leaves the list where it is.
    axis->setValue(0);
    QCOMPARE(list->value(), 0);
    const int row = 15;
    view->eventList()->selectRow(row);
    QCOMPARE(state().selFirst, eventOfRow(row));
    const int x = 10 * eventOfRow(row);
    const int visible = chart.viewport()->width() - chart.headerInLayout();
    QVERIFY2(x >= axis->value() && x < axis->value() + visible, qPrintable(QString::number(axis->value())));
    QCOMPARE(list->value(), 0);
}

void TestFindAndFilter::eventRangeShowsFromItsFirstRow_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::newRow("two events") << 100 << 101;
    QTest::newRow("more than fit") << 100 << 150;
    QTest::newRow("at the end") << 195 << 199;
}

// Show Longest and the statistics' other ways to a range of events: the
// range's first row is shown, and below it as many of its rows as fit.
void TestFindAndFilter::eventRangeShowsFromItsFirstRow()
{
    QFETCH(int, first);
    QFETCH(int, last);
    auto view = showView(m_a);
    QTableView &list = *view->eventList();
    view->showEventRange(first, last);
    const int height = list.viewport()->height();
    const int fit = height / list.rowHeight(0);
    QVERIFY(fit > 2);
    for (int row = first; row <= std::min(last, first + fit - 1); ++row) {
        const QRect shown = list.visualRect(listModel(*view)->index(row, 0));
        QVERIFY2(shown.top() >= 0 && shown.bottom() < height, qPrintable(QString::number(row)));
    }
}

QTEST_MAIN(TestFindAndFilter)
#include "tst_findandfilter.moc"
