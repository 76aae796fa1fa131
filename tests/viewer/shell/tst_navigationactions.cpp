/*
 * Checks the window's navigation actions: their texts, tool tips, single shortcuts, icons and View
 * group, the two keys of the open action, that no key belongs to two actions, and that the actions
 * drive the event chart of the active node view. longDocument builds a 100 ms trace, wide enough
 * at one pixel a microsecond to need zooming. Each test builds its own ShellFixture, and init
 * clears stored settings before each one so none carry over.
 */
#include "shellfixture.h"

#include "eventchart.h"
#include "nodeviewwindow.h"
#include "smartmenu.h"
#include "tracefiles.h"
#include "tracer.h"
#include "tracerwindow.h"

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <map>

namespace {

// Node 1 over 100 ms: tasks 2 and 3 take turns every 100 us.
QByteArray longDocument()
{
    QByteArray lines;
    // t runs 0, 100, ..., 100000, giving 1001 lines; (t / 100) % 2 alternates the code, so t = 0
    // gives 0x102 and t = 100 gives 0x103.
    for (quint32 t = 0; t <= 100000; t += 100)
        lines += TraceFiles::eventLine(0, t, 1, (t / 100) % 2 ? 0x103 : 0x102);
    return TraceFiles::document(lines, TraceFiles::standardEntities(1, "Node1"));
}

}

class TestNavigationActions : public QObject
{
    Q_OBJECT

private slots:
    void init() { ShellEnvironment::clearSettings(); }
    void actions_data();
    void actions();
    void openHasThePlatformsKeyToo();
    void noTwoActionsShareAKey();
    void actionsActOnTheActiveView();

private:
    ShellEnvironment m_environment;
};

void TestNavigationActions::actions_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("toolTip");
    QTest::addColumn<QKeySequence>("shortcut");
    QTest::newRow("fit") << "action_ZoomToFit" << "Zoom to Fit" << "Zoom to Fit (F)" << QKeySequence(Qt::Key_F);
    QTest::newRow("selection") << "action_ZoomToSelection" << "Zoom to Selection" << "Zoom to Selection (Z)"
                               << QKeySequence(Qt::Key_Z);
    QTest::newRow("cursor A") << "action_SetCursorA" << "Set Cursor A" << "Set Cursor A ([)"
                              << QKeySequence(Qt::Key_BracketLeft);
    QTest::newRow("cursor B") << "action_SetCursorB" << "Set Cursor B" << "Set Cursor B (])"
                              << QKeySequence(Qt::Key_BracketRight);
    QTest::newRow("clear cursors") << "action_ClearCursors" << "Clear Cursors" << "Clear Cursors (Del)"
                                   << QKeySequence(Qt::Key_Delete);
}

// Each in the View group, with an icon, a tool tip naming its key.
void TestNavigationActions::actions()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QString, toolTip);
    QFETCH(QKeySequence, shortcut);
    ShellFixture shell;
    const QAction *found = shell.window->findChild<QAction *>(name);
    QVERIFY(found);
    QCOMPARE(found->text(), text);
    QCOMPARE(found->toolTip(), toolTip);
    // The list must hold exactly this one key, so a second binding on the action also fails.
    QCOMPARE(found->shortcuts(), QList<QKeySequence>{shortcut});
    QVERIFY(!found->icon().isNull());
    QVERIFY(shell.window->smartMenu()->groupMenu(TracerWindow::ViewGroup)->actions().contains(found));
}

void TestNavigationActions::openHasThePlatformsKeyToo()
{
    ShellFixture shell;
    const QAction *open = shell.window->findChild<QAction *>(QStringLiteral("action_OpenNode"));
    // Ctrl+N comes first, so shortcut() returns it and the tool tip names it; Ctrl+O is the extra
    // key.
    QCOMPARE(open->shortcuts(), (QList<QKeySequence>{QKeySequence(QStringLiteral("Ctrl+N")),
                                                     QKeySequence(QStringLiteral("Ctrl+O"))}));
    QCOMPARE(open->shortcut(), QKeySequence(QStringLiteral("Ctrl+N")));
    QCOMPARE(open->toolTip(), QStringLiteral("Open Node Tracefile (Ctrl+N)"));
}

// A key does one thing: no two of the window's actions share a shortcut,
// and no action carries the same key twice.
void TestNavigationActions::noTwoActionsShareAKey()
{
    ShellFixture shell;
    std::map<QString, QString> owners;
    // findChildren searches recursively, so actions owned by nested children are checked too.
    for (const QAction *action : shell.window->findChildren<QAction *>()) {
        for (const QKeySequence &key : action->shortcuts()) {
            const QString text = key.toString();
            // emplace never replaces an existing key, so inserted is false when an earlier action,
            // or this one, already holds this key text; it->second then names that first owner.
            const auto [it, inserted] = owners.emplace(text, action->objectName());
            QVERIFY2(inserted, qPrintable(text + QStringLiteral(": ") + it->second + QStringLiteral(" and ")
                                          + action->objectName()));
        }
    }
    // Keeps the test from passing with next to no shortcuts to compare.
    QVERIFY(owners.size() > 10);
}

void TestNavigationActions::actionsActOnTheActiveView()
{
    ShellFixture shell;
    shell.window->resize(1200, 800);
    shell.window->show();
    // The chart's scale and axis frame depend on real widget widths, which exist only once the
    // window is exposed.
    QVERIFY(QTest::qWaitForWindowExposed(shell.window.get()));
    QTemporaryDir dir;
    shell.window->openAndView(TraceFiles::write(dir, QStringLiteral("n.trace"), longDocument()), Tracer::FROM_TRACER);
    QCOMPARE(shell.window->nodeViews().size(), 1);
    EventChart *chart = shell.window->nodeViews().first()->chart();
    const auto trigger = [&shell](const char *name) {
        shell.window->findChild<QAction *>(QLatin1String(name))->trigger();
    };
    QAction *zoomOut = shell.window->findChild<QAction *>(QStringLiteral("action_ZoomOut"));

    // A new view starts at a pixel a microsecond; one key shows it all.
    QCOMPARE(chart->scale(), 1.0f);
    // At 1 px/us the 100 ms trace is 100000 px wide, far more than the 1200 px window, so zooming
    // out is possible.
    QVERIFY(zoomOut->isEnabled());
    trigger("action_ZoomToFit");
    const AxisFrame fitted = chart->axisFrame();
    QCOMPARE(chart->horizontalScrollBar()->value(), 0);
    // After the fit the trace end maps inside the width, and with everything shown zoom out turns
    // off.
    QVERIFY(fitted.xOf(fitted.end) <= fitted.width);
    QVERIFY(!zoomOut->isEnabled());

    // The cursors go to the middle of the view while the mouse is elsewhere.
    QCursor::setPos(shell.window->mapToGlobal(QPoint(-500, -500)));
    trigger("action_SetCursorA");
    QVERIFY(chart->timeCursors().a);
    // A tolerance of 5 pixels, turned into time by dividing by the fitted scale.
    QVERIFY(std::abs(*chart->timeCursors().a - fitted.positionAt(fitted.hdr + fitted.contentWidth() / 2.0))
            <= 5 / fitted.scale);
    chart->setTimeCursor(TimeCursor::A, 20000);
    chart->setTimeCursor(TimeCursor::B, 30000);
    trigger("action_ZoomToSelection");
    // Zoom to Selection keeps a margin: cursors at 20000 and 30000 give a view starting between
    // 19000 and 20000 and ending between 30000 and 31000.
    QVERIFY(chart->axisFrame().visibleFrom() < 20000 && chart->axisFrame().visibleFrom() > 19000);
    QVERIFY(chart->axisFrame().visibleTo() > 30000 && chart->axisFrame().visibleTo() < 31000);
    // Zoomed in again, so zoom out turns back on.
    QVERIFY(zoomOut->isEnabled());
    trigger("action_ClearCursors");
    QVERIFY(!chart->timeCursors().a && !chart->timeCursors().b);
}

QTEST_MAIN(TestNavigationActions)
#include "tst_navigationactions.moc"
