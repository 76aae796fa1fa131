/*
 * Tests how Node reads a trace file. Documents are written into temporary directories and loaded
 * with a Workspace's load context. Then either the node's events, tasks, hubs and services are
 * checked, or the QString the constructor throws on refusal is compared with an expected message.
 * Data-driven rows cover refused elements, the 64 KiB bound on tags, texts and comments, number
 * formats in attributes, and the task-switch events added while loading. Each test function gets a
 * fresh m_workspace from init(), and the load helper keeps each node's Workspace and directory
 * alive in one struct.
 */
#include "node.h"
#include "tracefiles.h"
#include "workspace.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using TraceFiles::eventLine;

namespace {

// Loads a document and returns the thrown message, or an empty text.
QString loadError(const QByteArray &content)
{
    // The directory and the file in it are removed when the helper returns.
    QTemporaryDir dir;
    const QString path = TraceFiles::write(dir, QStringLiteral("t.trace"), content);
    Workspace workspace;
    try {
        // The node is built only for its exception; a load that succeeds is dropped at once and
        // yields an empty message.
        Node node(path, nullptr, Workspace::FROM_TRACER, workspace.loadContext());
    } catch (const QString &message) {
        return message;
    }
    return QString();
}

// Members are destroyed in reverse order, so node goes first, then the workspace, then the
// directory with its file.
struct Loaded
{
    QTemporaryDir dir;
    Workspace workspace;   // what the node is read with: outlives it
    std::unique_ptr<Node> node;
};

// The node is loaded from t.trace in the struct's own directory with the struct's own workspace;
// an exception from the Node constructor reaches the caller.
std::unique_ptr<Loaded> load(const QByteArray &content)
{
    auto loaded = std::make_unique<Loaded>();
    const QString path = TraceFiles::write(loaded->dir, QStringLiteral("t.trace"), content);
    loaded->node = std::make_unique<Node>(path, nullptr, Workspace::FROM_TRACER, loaded->workspace.loadContext());
    return loaded;
}

// Event types in load order, inserted ones included.
QList<qint32> types(const Node &node)
{
    QList<qint32> result;
    for (const NodeEvent &e : node.events())
        result.append(e.type);
    return result;
}

// XML declaration put in front of the documents built in the rows.
const QByteArray decl = "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n";
// The longest tag, text or comment a trace may hold, in bytes.
constexpr int MaxPieceBytes = 64 * 1024;

}

class TestNodeLoading : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    // Each test function gets a new Workspace and drops it afterwards, so one test's loads leave
    // nothing for the next.
    void init() { m_workspace = std::make_unique<Workspace>(); }
    void cleanup() { m_workspace.reset(); }

    void refusedElements_data();
    void refusedElements();
    void longestPiecesLoad();
    void unreadableFile();
    void fixturesLoad();
    void declarations();
    void nodeWithoutNameOrElement();
    void numbersInAttributes_data();
    void numbersInAttributes();
    void syntheticTaskSwitch_data();
    void syntheticTaskSwitch();
    void runningTaskStartsAtZeroInEveryFile();
    void lineEndingsDoNotMatter();

private:
    std::unique_ptr<Workspace> m_workspace;
};

void TestNodeLoading::refusedElements_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("message");

    // Every offending element stands on line 3, indented by 4 (column 5).
    const QByteArray node = "<node id=\"1\">\n";
    const QByteArray trace = "<node id=\"1\"><trace lowCounterHz=\"0\" highCounterHz=\"1000\">\n";
    const QByteArray ev = "    <event type=\"0\" lowCounter=\"0\" highCounter=\"1\" param1=\"0x1\" param2=\"0x1\"";
    // Returns the event line with one attribute removed, closed with a slash; for example,
    // without("type") drops ' type="0"'. start finds the space before the name, and end is the
    // second quote after it, the one closing the value.
    auto without = [&](const char *attribute) {
        QByteArray line = ev;
        const int start = line.indexOf(QByteArray(" ") + attribute + "=");
        const int end = line.indexOf('"', line.indexOf('"', start) + 1);
        return line.remove(start, end - start + 1) + "/>";
    };
    // Refusals from the loader's own checks end with this sentence and the line and column where
    // the offending tag starts.
    const QString stop = QStringLiteral(" Parsing has been stopped.\nLine: 3, column: 5");

    QTest::newRow("task before tasks") << decl + node + "    <task id=\"1\" name=\"A\"/>"
                                       << "<tasks> tag is not found." + stop;
    QTest::newRow("task without id") << decl + "<node id=\"1\"><tasks/>\n    <task name=\"A\"/>"
                                     << "Attribute 'id' is not found in the <task> tag." + stop;
    QTest::newRow("task without name") << decl + "<node id=\"1\"><tasks/>\n    <task id=\"1\"/>"
                                       << "Attribute 'name' is not found in the <task> tag." + stop;
    QTest::newRow("hub before hubs") << decl + node + "    <hub id=\"1\" name=\"A\"/>"
                                     << "<hubs> tag is not found." + stop;
    QTest::newRow("hub with empty id") << decl + "<node id=\"1\"><hubs/>\n    <hub id=\"\" name=\"A\"/>"
                                       << "Attribute 'id' is not found in the <hub> tag." + stop;
    QTest::newRow("hub without name") << decl + "<node id=\"1\"><hubs/>\n    <hub id=\"1\"/>"
                                      << "Attribute 'name' is not found in the <hub> tag." + stop;
    QTest::newRow("service before services") << decl + node + "    <service id=\"1\" name=\"A\"/>"
                                             << "<services> tag is not found." + stop;
    QTest::newRow("service without id") << decl + "<node id=\"1\"><services/>\n    <service name=\"A\"/>"
                                        << "Attribute 'id' is not found in the <service> tag." + stop;
    QTest::newRow("service without name") << decl + "<node id=\"1\"><services/>\n    <service id=\"1\"/>"
                                          << "Attribute 'name' is not found in the <service> tag." + stop;
    QTest::newRow("node without id") << decl + "\n    <node name=\"A\">"
                                     << "NodeID is not found in the <node> tag." + stop;
    QTest::newRow("trace without lowCounterHz") << decl + node + "    <trace highCounterHz=\"1\">"
                                                << "Attribute 'lowCounterHz' is not found in the <trace> tag." + stop;
    QTest::newRow("trace without highCounterHz") << decl + node + "    <trace lowCounterHz=\"1\">"
                                                 << "Attribute 'highCounterHz' is not found in the <trace> tag." + stop;
    QTest::newRow("event before trace") << decl + node + ev + "/>"
                                        << "<trace> tag is not found." + stop;
    // An empty value counts as missing, so the trace tag is refused before any event is read.
    QTest::newRow("event after refused trace attributes")
        << decl + node + "    <trace lowCounterHz=\"0\" highCounterHz=\"\">"
        << "Attribute 'highCounterHz' is not found in the <trace> tag." + stop;
    QTest::newRow("event without type") << decl + trace + without("type")
                                        << "Attribute 'type' is not found in the <event> tag." + stop;
    QTest::newRow("event without lowCounter") << decl + trace + without("lowCounter")
                                              << "Attribute 'lowCounter' is not found in the <event> tag." + stop;
    QTest::newRow("event without highCounter") << decl + trace + without("highCounter")
                                               << "Attribute 'highCounter' is not found in the <event> tag." + stop;
    QTest::newRow("event without param1") << decl + trace + without("param1")
                                          << "Attribute 'paramt1' is not found in the <event> tag." + stop;
    QTest::newRow("event with empty param2")
        << decl + trace + "    <event type=\"0\" lowCounter=\"0\" highCounter=\"1\" param1=\"0x1\" param2=\"\"/>"
        << "Attribute 'param2' is not found in the <event> tag." + stop;
    // What the parser cannot read names the file.
    const QString unreadable = QStringLiteral("Tracefile 't.trace' can't be read: ");
    QTest::newRow("mismatched end tag") << decl + node + "    </nodes>"
                                        << unreadable + "mismatched tag\nLine: 3, column: 7";
    QTest::newRow("missing end of document") << decl + node + "    <tasks>"
                                             << unreadable + "no element found\nLine: 3, column: 12";
    QTest::newRow("unclosed token") << decl + node + "    <tasks><task id=\"1"
                                    << unreadable + "unclosed token\nLine: 3, column: 12";
    QTest::newRow("only blanks") << QByteArray("   \n") << unreadable + "no element found\nLine: 2, column: 1";
    QTest::newRow("text before root") << QByteArray("hello") << unreadable + "syntax error\nLine: 1, column: 1";

    // Well-formed, but without anything of a trace.
    QTest::newRow("XML that is not a trace")
        << decl + "<html><body><p id=\"1\">text</p></body></html>\n"
        << QStringLiteral("Tracefile 't.trace' is not a trace: it has neither a <node> nor a <trace> element.");

    // A tag with its names and values, a text and a comment are bounded,
    // wherever they stand; the place named is the start of the tag, or
    // where the reading stopped in a text.
    const QByteArray megabyte(1 << 20, 'x');
    const QString tooLong = unreadable + "a tag, text or comment is longer than 65536 bytes\nLine: 3, column: 5";
    QTest::newRow("1 MB node name") << decl + "\n    <node id=\"1\" name=\"" + megabyte + "\">" << tooLong;
    QTest::newRow("1 MB task name") << decl + "<node id=\"1\"><tasks>\n    <task id=\"1\" name=\"" + megabyte + "\"/>"
                                    << tooLong;
    QTest::newRow("1 MB event parameter") << decl + trace + ev + " comment=\"" + megabyte + "\"/>" << tooLong;
    QTest::newRow("1 MB element name") << decl + node + "    <" + megabyte + "/>" << tooLong;
    QTest::newRow("1 MB attribute name") << decl + node + "    <task " + megabyte + "=\"1\"/>" << tooLong;
    QTest::newRow("1 MB comment") << decl + node + "    <!--" + megabyte + "-->" << tooLong;
    // The 18 bytes of '<comment text="' and '"/>' plus MaxPieceBytes + 1 - 18 x's make a tag of
    // 65537 bytes, one past the bound.
    QTest::newRow("tag one byte over the bound")
        << decl + node + "    <comment text=\"" + QByteArray(MaxPieceBytes + 1 - 18, 'x') + "\"/>" << tooLong;
    // '<!--' and '-->' take 7 bytes, so the comment is 65537 bytes.
    QTest::newRow("comment one byte over the bound")
        << decl + node + "    <!--" + QByteArray(MaxPieceBytes + 1 - 7, 'x') + "-->" << tooLong;
    QTest::newRow("text one byte over the bound")
        << decl + node + QByteArray(MaxPieceBytes, 't') + "<tasks/></node>"
        << unreadable + "a tag, text or comment is longer than 65536 bytes\nLine: 3, column: 65537";
}

void TestNodeLoading::refusedElements()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    // Each row must be refused with exactly its message; a load that succeeds gives an empty text
    // and fails the comparison.
    QCOMPARE(loadError(content), message);
}

void TestNodeLoading::longestPiecesLoad()
{
    // Each piece exactly at the bound: the node tag, a text, a comment.
    const QByteArray name(MaxPieceBytes - 21, 'n');
    // '<node id="1" name="' and '">' take 21 bytes, so the tag is exactly 65536 bytes; the blanks
    // form a 65536-byte text, and the comment, with its 7 delimiter bytes, is also 65536.
    const auto loaded = load(decl + "<node id=\"1\" name=\"" + name + "\">" + QByteArray(MaxPieceBytes, ' ') + "<!--"
                             + QByteArray(MaxPieceBytes - 7, 'c') + "--><tasks/></node>\n");
    // Loading at all shows that nothing at the bound is refused, and the name is kept whole.
    QCOMPARE(loaded->node->name().size(), name.size());
}

void TestNodeLoading::unreadableFile()
{
    QTemporaryDir dir;
    try {
        Node node(dir.filePath(QStringLiteral("absent.trace")), nullptr, Workspace::FROM_TRACER,
                  m_workspace->loadContext());
        // Reaching this line means the constructor returned instead of throwing.
        QFAIL("no exception");
    } catch (const QString &message) {
        // The message names the file without its directory.
        QCOMPARE(message, QStringLiteral("Can't open tracefile 'absent.trace'."));
    }
}

void TestNodeLoading::fixturesLoad()
{
    Node station2(TraceFiles::fixture(QStringLiteral("Fennic_Node1.trace")), nullptr, Workspace::FROM_CMDLINE,
                  m_workspace->loadContext());
    QCOMPARE(station2.id(), 1);
    QCOMPARE(station2.title(), QStringLiteral("[1] Station2"));
    // source() returns the origin passed to the constructor.
    QCOMPARE(station2.source(), int(Workspace::FROM_CMDLINE));
    QCOMPARE(station2.tasks().size(), 3);
    QCOMPARE(station2.services().size(), 13);
    QCOMPARE(station2.highCounterHz(), 10000000u);
    // 17 events in the file plus the switch to the kernel task before the
    // kernel serves the returned packet.
    QCOMPARE(station2.events().size(), std::size_t(18));
    QCOMPARE(station2.remoteHubs().size(), 1);
    QCOMPARE(station2.hubs().value(0)->sendRequests(), 1u);

    Node station1(TraceFiles::fixture(QStringLiteral("Fennic_Node0.trace")), nullptr, Workspace::FROM_CMDLINE,
                  m_workspace->loadContext());
    QCOMPARE(station1.id(), 0);
    // The idle task runs when the packet arrives: a switch to the kernel task comes first.
    QCOMPARE(station1.events().size(), std::size_t(7));
    // The event at index 1 is the inserted switch, type 0.
    QCOMPARE(station1.events()[1].type, 0);
    QCOMPARE(station1.hubs().value(3)->kernelReceiveRequests(), 1u);
}

void TestNodeLoading::declarations()
{
    // Task 2 is declared twice, as are hubs 0x10 and 16, and a <comment> element stands among the
    // declarations.
    const QByteArray entities = "<node id=\"1\" name=\"N\">\n"
                                "<tasks><task id=\"2\" name=\"First\"/><task id=\"2\" name=\"Second\"/>"
                                "<task id=\"4\" name=\"my KERNEL\"/><task id=\"5\" name=\"Idle loop\"/></tasks>\n"
                                "<hubs><hub id=\"0x10\" name=\"H\"/><hub id=\"16\" name=\"Again\"/></hubs>\n"
                                "<comment anything=\"x\"/>\n";
    const QByteArray content = "<?xml version=\"1.0\"?>\n" + entities
                               + "<services><service id=\"7\" name=\"L1_SID_RETURN\"/>"
                                 "<service id=\"7\" name=\"L1_SID_SEND_TO_HUB\"/>"
                                 "<service id=\"65537\" name=\"L1_SID_SUSPEND_TASK\"/></services>\n"
                                 "<trace lowCounterHz=\"0\" highCounterHz=\"1000000\"></trace></node>\n";
    const auto loaded = load(content);
    Node &node = *loaded->node;

    // Of two tasks with one id, the first name is kept.
    QCOMPARE(node.tasks().value(2)->name(), QStringLiteral("First"));
    // 'my KERNEL' is taken as the kernel task and coloured white, 'Idle loop' as the idle task,
    // and 'First' as a user task.
    QCOMPARE(node.tasks().value(4)->role(), int(Task::KERNEL));
    QCOMPARE(node.tasks().value(4)->colour(), QColor(Qt::white));
    QCOMPARE(node.tasks().value(5)->role(), int(Task::IDLE));
    QCOMPARE(node.tasks().value(2)->role(), int(Task::USER_TASK));
    // 0x10 and 16 are the same id, so one hub is kept under 16 with the first name.
    QCOMPARE(node.hubs().size(), 1);
    QCOMPARE(node.hubs().value(16)->name(), QStringLiteral("H"));
    QCOMPARE(node.hubs().value(16)->hubNode(), 1);

    // For services the later declaration of id 7 is the one kept, and its name sets the catalog
    // key.
    QCOMPARE(node.services().value(7).name, QStringLiteral("L1_SID_SEND_TO_HUB"));
    QCOMPARE(node.services().value(7).catalogKey, ServiceKey::SendToHub);
    // The id 65537 (0x10001) is found under 1.
    QCOMPARE(node.services().value(1).name, QStringLiteral("L1_SID_SUSPEND_TASK"));
    // Asking for an undeclared id returns an entry with no name, the Other key and targetsTask
    // set, and adds that entry to services().
    const NodeService &undeclared = node.serviceInfo(200);
    QCOMPARE(undeclared.catalogKey, ServiceKey::Other);
    QVERIFY(undeclared.name.isEmpty());
    QVERIFY(undeclared.targetsTask);
    QVERIFY(node.services().contains(200));

    // Light colours from the generator for everything but the kernel task.
    for (const QColor &colour : {node.tasks().value(2)->colour(), node.hubs().value(16)->colour()}) {
        QVERIFY(colour.red() >= 191 && colour.green() >= 191 && colour.blue() >= 191);
        QCOMPARE(colour.alpha(), 255);
    }
}

void TestNodeLoading::nodeWithoutNameOrElement()
{
    // Without a name, the title is the id in brackets followed by a space.
    const auto unnamed = load("<node id=\"7\"><trace lowCounterHz=\"0\" highCounterHz=\"1\"/></node>");
    QCOMPARE(unnamed->node->title(), QStringLiteral("[7] "));

    // A document whose root is <trace> loads as node 0.
    const auto noNode = load("<trace lowCounterHz=\"0\" highCounterHz=\"1\"/>");
    QCOMPARE(noNode->node->id(), 0);
    QCOMPARE(noNode->node->title(), QStringLiteral("[0] "));
}

void TestNodeLoading::numbersInAttributes_data()
{
    QTest::addColumn<QByteArray>("param1");
    QTest::addColumn<QByteArray>("param2");
    QTest::addColumn<QByteArray>("highCounter");
    QTest::addColumn<qint32>("argument1");
    QTest::addColumn<qint32>("argument2");
    QTest::addColumn<quint32>("timestamp");

    // A user marker keeps param2 whole; highCounterHz is 1 MHz.
    QTest::newRow("hexadecimal and octal") << QByteArray("0x10") << QByteArray("010") << QByteArray("5") << 16 << 8 << 5u;
    QTest::newRow("decimal") << QByteArray("12") << QByteArray("-3") << QByteArray("0x20") << 12 << -3 << 32u;
    // 0xffffffff fills all 32 bits and reads as -1 in the signed argument, and 0x80000000 becomes
    // the smallest qint32.
    QTest::newRow("whole 32-bit word") << QByteArray("0x1") << QByteArray("0xffffffff") << QByteArray("1") << 1 << -1 << 1u;
    QTest::newRow("word 0x80000000") << QByteArray("0x1") << QByteArray("0x80000000") << QByteArray("1") << 1
                                     << qint32(0x80000000u) << 1u;
    // A value past 32 bits, non-numeric text and a negative counter each read as 0, and the event
    // is still kept.
    QTest::newRow("out of range reads 0") << QByteArray("0x100000000") << QByteArray("junk") << QByteArray("-1") << 0 << 0 << 0u;
    // The largest unsigned 32-bit counter is kept whole as the timestamp.
    QTest::newRow("largest high counter") << QByteArray("1") << QByteArray("1") << QByteArray("4294967295") << 1 << 1
                                          << 4294967295u;
}

void TestNodeLoading::numbersInAttributes()
{
    QFETCH(QByteArray, param1);
    QFETCH(QByteArray, param2);
    QFETCH(QByteArray, highCounter);
    QFETCH(qint32, argument1);
    QFETCH(qint32, argument2);
    QFETCH(quint32, timestamp);

    // One event of type 16 with lowCounter 0; at 1 MHz the expected timestamp equals the
    // highCounter value in every row.
    const QByteArray events = "<event type=\"16\" lowCounter=\"0\" highCounter=\"" + highCounter + "\" param1=\"" + param1
                              + "\" param2=\"" + param2 + "\"/>\n";
    const auto loaded = load(TraceFiles::document(events));
    QCOMPARE(loaded->node->events().size(), std::size_t(1));
    const NodeEvent &e = loaded->node->events().front();
    QCOMPARE(e.argument1, argument1);
    QCOMPARE(e.argument2, argument2);
    QCOMPARE(e.timestamp, timestamp);
}

void TestNodeLoading::syntheticTaskSwitch_data()
{
    QTest::addColumn<QByteArray>("events");
    QTest::addColumn<QList<qint32>>("expectedTypes");
    QTest::addColumn<qint32>("lastArgument4");

    // In rows that begin with this event, task 3 is running when the second event arrives.
    const QByteArray toTask3 = eventLine(0, 100, 1, 0x103);
    // A type-2 request while task 3 runs gets a type-0 switch inserted before it.
    QTest::newRow("kernel request while task 3 runs")
        << toTask3 + eventLine(2, 200, 0x208, 0x103) << QList<qint32>{0, 0, 2} << 0;
    // A packet while task 3 runs also gets the switch and keeps its own type 6.
    QTest::newRow("packet while task 3 runs") << toTask3 + eventLine(6, 200, 0x102, 5) << QList<qint32>{0, 0, 6} << 0;
    // With param2 0, the packet event itself is not kept, only the switch before it.
    QTest::newRow("packet with param2 0 leaves only the switch")
        << toTask3 + eventLine(6, 200, 0x102, 0) << QList<qint32>{0, 0} << 0;
    // Under the kernel task no switch is added, and a packet with param2 0 leaves no event at all.
    QTest::newRow("packet with param2 0 under the kernel task") << eventLine(-4, 200, 0x102, 0) << QList<qint32>{} << 0;
    // A type-1 request gets no switch, and its argument4 is 3, where every other row ends with 0.
    QTest::newRow("service request needs no switch")
        << toTask3 + eventLine(1, 200, 0x208, 0x103) << QList<qint32>{0, 1} << 3;
    QTest::newRow("kernel request under the kernel task") << eventLine(2, 200, 0x208, 0x103) << QList<qint32>{2} << 0;
}

void TestNodeLoading::syntheticTaskSwitch()
{
    QFETCH(QByteArray, events);
    QFETCH(QList<qint32>, expectedTypes);
    QFETCH(qint32, lastArgument4);

    const auto loaded = load(TraceFiles::document(events));
    const Node &node = *loaded->node;
    QCOMPARE(types(node), expectedTypes);
    // A row whose events are all dropped leaves nothing to check here.
    if (!node.events().empty()) {
        QCOMPARE(node.events().back().argument4, lastArgument4);
    }
    // A type 0 at index 1 can only be the inserted switch, since no row's own second event has
    // type 0; it carries argument1 1, argument2 0 and the timestamp 200 of the event that caused
    // it.
    if (expectedTypes.size() >= 2 && expectedTypes.at(1) == 0) {
        const NodeEvent &synthetic = node.events()[1];
        QCOMPARE(synthetic.argument1, 1);
        QCOMPARE(synthetic.argument2, 0);
        QCOMPARE(synthetic.timestamp, 200u);
    }
}

void TestNodeLoading::runningTaskStartsAtZeroInEveryFile()
{
    // The first file ends with task 3 running; the second starts with a
    // kernel request, which must not get a switch from task 3.
    const auto first = load(TraceFiles::document(eventLine(0, 100, 1, 0x103)));
    QCOMPARE(first->node->events().back().argument4, 3);

    // Events at 50 and 80 both fall under task 0, which gets the 30 µs between them; task 3 gets
    // none, and no switch is inserted.
    const auto second = load(TraceFiles::document(eventLine(2, 50, 0x208, 0x103) + eventLine(-2, 80, 0x208, 0x103)));
    QCOMPARE(types(*second->node), (QList<qint32>{2, -2}));
    QCOMPARE(second->node->events().front().argument4, 0);
    QCOMPARE(second->node->tasks().value(0)->total(), 30u);
    QCOMPARE(second->node->tasks().value(3)->total(), 0u);
}

void TestNodeLoading::lineEndingsDoNotMatter()
{
    // Two events 50 µs apart; the second copy differs only in its CRLF line ends.
    const QByteArray unix = TraceFiles::document(eventLine(0, 100, 1, 0x102) + eventLine(0, 150, 1, 0x100));
    QByteArray windows = unix;
    windows.replace("\n", "\r\n");
    const auto a = load(unix);
    const auto b = load(windows);
    // Both copies give the same events and total time, and task 2 runs the 50 µs from 100 to 150.
    QCOMPARE(a->node->events().size(), b->node->events().size());
    QCOMPARE(a->node->totalTime(), b->node->totalTime());
    QCOMPARE(b->node->tasks().value(2)->total(), 50u);
}

QTEST_MAIN(TestNodeLoading)
#include "tst_nodeloading.moc"
