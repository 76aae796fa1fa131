/*
 * Checks the JSON export in two ways. JsonWriter output is compared byte for byte with
 * QJsonDocument's compact output. JsonDocumentExport::run is run on trace fixtures into QBuffer
 * devices, and its output is parsed back and read field by field. Each export test builds a fresh
 * Workspace, opens an output and an error buffer for writing, and passes a list of trace paths;
 * the returned Outcome is false if any file fails to open or any write fails. Timing figures are
 * checked against a Node loaded separately from the same fixture and against values worked out by
 * hand.
 */
#include "jsonwriter.h"
#include "node.h"
#include "timingstats.h"
#include "jsondocumentexport.h"
#include "tracefiles.h"
#include "workspace.h"

#include <QBuffer>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <limits>

namespace {

// Parses the export's text and aborts the whole test run with the parser's message if it is not
// valid JSON, so later checks never read a partial tree; a document whose root is an array would
// come back as an empty object.
QJsonObject parse(const QByteArray &text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError)
        qFatal("export is not JSON: %s", qPrintable(error.errorString()));
    return document.object();
}

}

class TestJsonDocumentExport : public QObject
{
    Q_OBJECT

private slots:
    // Test mode makes QStandardPaths return test locations, so anything the code under test stores
    // there stays apart from the user's own directories.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void writerWritesWhatQJsonDocumentWrites_data();
    void writerWritesWhatQJsonDocumentWrites();
    void writerNestsAndSeparates();
    void document();
    void timingStatistics();
    void sameOutputEveryRun();
    void failedWriteIsReported();
};

void TestJsonDocumentExport::writerWritesWhatQJsonDocumentWrites_data()
{
    // Each row holds one scalar value, and the expected text is whatever QJsonDocument writes for
    // it, so no row states its own output.
    QTest::addColumn<QJsonValue>("value");

    QTest::newRow("plain string") << QJsonValue(QStringLiteral("Station2"));
    QTest::newRow("quote, backslash, slash") << QJsonValue(QStringLiteral("a\"b\\c/d"));
    QTest::newRow("named control characters") << QJsonValue(QStringLiteral("\b\f\n\r\t"));
    QTest::newRow("other control characters") << QJsonValue(QString(QChar(1)) + QChar(0x1f) + QChar(0x7f));
    QTest::newRow("two- and three-byte UTF-8") << QJsonValue(QStringLiteral("\u00e9\u00df\u4e2d\u20ac"));
    // A character outside the Basic Multilingual Plane is held in QString as a surrogate pair and
    // must come out as the same bytes QJsonDocument writes.
    QTest::newRow("surrogate pair") << QJsonValue(QString::fromUcs4(U"\U0001F600"));
    // Unpaired surrogates at the start, alone and at the end check that the writer matches
    // QJsonDocument even for text that is not well-formed UTF-16.
    QTest::newRow("lone high surrogate") << QJsonValue(QString(QChar(0xd800)) + QLatin1Char('x'));
    QTest::newRow("lone low surrogate") << QJsonValue(QString(QChar(0xdc00)));
    QTest::newRow("high surrogate at the end") << QJsonValue(QStringLiteral("x") + QChar(0xdbff));
    QTest::newRow("empty string") << QJsonValue(QString());
    QTest::newRow("zero") << QJsonValue(qint64(0));
    QTest::newRow("negative") << QJsonValue(qint64(-42));
    // The qint64 extremes go through integer(); a double could not hold them exactly, so these
    // rows show that no digits are lost.
    QTest::newRow("largest integer") << QJsonValue(std::numeric_limits<qint64>::max());
    QTest::newRow("smallest integer") << QJsonValue(std::numeric_limits<qint64>::min());
    QTest::newRow("fraction") << QJsonValue(0.1);
    QTest::newRow("whole double") << QJsonValue(25.0);
    QTest::newRow("large double") << QJsonValue(1e20);
    QTest::newRow("small double") << QJsonValue(1.5e-7);
    // Negative zero and NaN go through number() and must match QJsonDocument's text for them.
    QTest::newRow("negative zero") << QJsonValue(-0.0);
    QTest::newRow("not a number") << QJsonValue(std::nan(""));
    QTest::newRow("true") << QJsonValue(true);
    QTest::newRow("false") << QJsonValue(false);
}

// Every kind of value as a document tree writes it.
void TestJsonDocumentExport::writerWritesWhatQJsonDocumentWrites()
{
    QFETCH(QJsonValue, value);
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    {
        // The writers live in an inner scope, so they are destroyed before out.data() is compared,
        // and anything their destructors write is included.
        StreamWriter stream(out);
        JsonWriter json(stream);
        json.beginArray();
        switch (value.type()) {
        case QJsonValue::String:
            json.string(value.toString());
            break;
        case QJsonValue::Bool:
            json.boolean(value.toBool());
            break;
        default:
            // Strings and booleans have their own calls. A number that QJsonValue holds as qint64
            // (its variant is LongLong) is written with integer(), and every other number, NaN
            // included, with number().
            if (value.toVariant().typeId() == QMetaType::LongLong)
                json.integer(value.toInteger());
            else
                json.number(value.toDouble());
        }
        json.endArray();
    }
    // Both sides wrap the value in a one-element array because a JSON document needs an array or
    // object at its root; compact output has no whitespace, so escaping, number text and brackets
    // are compared byte for byte.
    QCOMPARE(out.data(), QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact));
}

// Runs the writer through empty and nested containers, so commas and colons may appear only
// between members, and checks floatNumber and raw against the same compact QJsonDocument text.
void TestJsonDocumentExport::writerNestsAndSeparates()
{
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    {
        StreamWriter stream(out);
        JsonWriter json(stream);
        json.beginObject();
        json.key(QLatin1StringView("a"));
        json.beginArray();
        json.endArray();
        json.key(QLatin1StringView("b"));
        json.beginObject();
        json.endObject();
        json.key(QLatin1StringView("c"));
        json.beginArray();
        json.floatNumber(std::log(50.0f));
        json.beginArray();
        json.integer(1);
        json.integer(2);
        json.endArray();
        json.beginObject();
        json.key(QLatin1StringView("d"));
        // escapedString returns the quoted, escaped JSON text of a string that itself holds
        // quotes, and raw writes it unchanged; the result must parse back to the value with both
        // quotes.
        json.raw(JsonWriter::escapedString(u"\"e\""));
        json.endObject();
        json.endArray();
        json.endObject();
    }
    const QJsonObject expected{{"a", QJsonArray()},
                               {"b", QJsonObject()},
                               // 3.912023: the shortest text of the float log(50)
                               {"c", QJsonArray{3.912023, QJsonArray{1, 2},
                                                QJsonObject{{"d", "\"e\""}}}}};
    QCOMPARE(out.data(), QJsonDocument(expected).toJson(QJsonDocument::Compact));
}

void TestJsonDocumentExport::document()
{
    // A second directory gets a file named like Station2's fixture but holding one event line,
    // which makes a second project; the absent path in that directory is never created.
    QTemporaryDir other;
    const QString copy = TraceFiles::write(other, QStringLiteral("Fennic_Node1.trace"),
                                           TraceFiles::document(TraceFiles::eventLine(0, 100, 1, 0x102)));
    const QString absent = other.filePath(QStringLiteral("absent.trace"));

    Workspace workspace;
    QBuffer out;
    QBuffer errors;
    out.open(QIODevice::WriteOnly);
    errors.open(QIODevice::WriteOnly);
    // One path that does not exist sits among three readable ones. The other files are still
    // exported and the run reports failure, and the message goes to the error device with a
    // newline and into the document's errors array without one.
    const QStringList traces{TraceFiles::fixture(QStringLiteral("Fennic_Node1.trace")), copy, absent,
                             TraceFiles::fixture(QStringLiteral("Fennic_Node0.trace"))};
    QVERIFY(!JsonDocumentExport::run(workspace, traces, out, errors));
    QCOMPARE(errors.data(), QByteArray("Tracefile 'absent.trace' is not exist.\n"));
    // The export leaves the workspace it was given without projects.
    QVERIFY(workspace.projects().isEmpty());

    const QJsonObject root = parse(out.data());
    QCOMPARE(root.value("format").toString(), QStringLiteral("tessary-export"));
    QCOMPARE(root.value("version").toInt(), 2);
    QCOMPARE(root.value("errors").toArray(), QJsonArray{QStringLiteral("Tracefile 'absent.trace' is not exist.")});

    // Projects in the order created, nodes in file-name order.
    const QJsonArray projects = root.value("projects").toArray();
    QCOMPARE(projects.size(), 2);
    // The fixture directory comes first because its file is listed first, and both project paths
    // are absolute.
    QCOMPARE(projects.at(0).toObject().value("path").toString(), QDir(TraceFiles::fixture(QString())).absolutePath());
    QCOMPARE(projects.at(1).toObject().value("path").toString(), QDir(other.path()).absolutePath());
    const QJsonArray nodes = projects.at(0).toObject().value("nodes").toArray();
    QCOMPARE(nodes.size(), 2);
    QCOMPARE(nodes.at(0).toObject().value("file").toString(), QStringLiteral("Fennic_Node0.trace"));

    const QJsonObject station2 = nodes.at(1).toObject();
    QCOMPARE(station2.value("title").toString(), QStringLiteral("[1] Station2"));
    QCOMPARE(station2.value("source").toInt(), 1);
    QCOMPARE(station2.value("highCounterHz").toInteger(), 10000000);
    QCOMPARE(station2.value("packetKeys").toArray(), QJsonArray{0x10005});
    QCOMPARE(station2.value("packetIndexSize").toInt(), 2);
    QCOMPARE(station2.value("remoteHubs").toArray().at(0).toObject().value("key").toInt(), 3);
    QCOMPARE(station2.value("services").toArray().size(), 13);
    const QJsonObject service = station2.value("services").toArray().at(8).toObject();
    QCOMPARE(service, (QJsonObject{{"id", 8}, {"name", "L1_SID_SEND_TO_HUB"}, {"catalogKey", 7}, {"targetsTask", false}}));
    const QJsonObject kernel = station2.value("tasks").toArray().at(0).toObject();
    QCOMPARE(kernel.value("role").toString(), QStringLiteral("KERNEL"));
    QCOMPARE(kernel.value("colour").toString(), QStringLiteral("#ffffff"));

    const QJsonArray fields = station2.value("eventFields").toArray();
    QCOMPARE(fields.size(), 14);
    const QJsonArray events = station2.value("events").toArray();
    // 18 events: the 17 in the file plus the task switch inserted while loading.
    QCOMPARE(events.size(), 18);
    // Each event is an array with one entry per name in eventFields, in the same order, which is
    // why indexes such as 0 and 2 pick fields.
    const QJsonArray second = events.at(1).toArray();
    QCOMPARE(second.size(), fields.size());
    QCOMPARE(second.at(0).toInteger(), 150);   // timestamp
    QCOMPARE(float(second.at(2).toDouble()), std::log(50.0f));   // logPos reads back as the same float
    QCOMPARE(second.at(12), QJsonValue(true));
    QCOMPARE(events.at(15).toArray().at(5).toInt(), 16);   // user marker
    QCOMPARE(events.at(15).toArray().at(11).toInt(), 1);
}

// Each node's statistics as the analysis computed them, by task and by
// kind of request, with the event where the longest one begins.
void TestJsonDocumentExport::timingStatistics()
{
    const QString path = TraceFiles::fixture(QStringLiteral("Fennic_Node1.trace"));
    Workspace workspace;
    QBuffer out;
    QBuffer errors;
    out.open(QIODevice::WriteOnly);
    errors.open(QIODevice::WriteOnly);
    // With a single readable file, the run succeeds.
    QVERIFY(JsonDocumentExport::run(workspace, {path}, out, errors));
    const QJsonObject timing = parse(out.data())
                                   .value("projects").toArray().at(0).toObject()
                                   .value("nodes").toArray().at(0).toObject()
                                   .value("timing").toObject();

    // Every field as the analysis has it.
    Workspace reference;
    // The reference node is read from the same fixture with its own Workspace, so the export's
    // figures are compared with a separate analysis rather than with themselves.
    const Node node(path, nullptr, Workspace::FROM_CMDLINE, reference.loadContext());
    const TimingStats &stats = node.timingStats();
    QCOMPARE(timing.value("traceEnd").toInteger(), stats.timeline().traceEnd());
    QCOMPARE(timing.value("load").toDouble(), stats.timeline().load(0, stats.timeline().traceEnd()));

    const QJsonArray tasks = timing.value("tasks").toArray();
    QCOMPARE(tasks.size(), qsizetype(stats.tasks().size()));
    for (qsizetype i = 0; i < tasks.size(); ++i) {
        // Tasks line up by position in the JSON array and in the analysis, and maxEvent must be
        // the first event of the timeline slice at index slices.maxItem.
        const TaskTiming &expected = stats.tasks()[std::size_t(i)];
        const QJsonObject task = tasks.at(i).toObject();
        const QJsonObject slices = task.value("slices").toObject();
        QCOMPARE(task.value("task").toInt(), expected.task);
        QCOMPARE(task.value("runTime").toInteger(), expected.runTime);
        QCOMPARE(task.value("cutSlices").toInteger(), expected.cutSlices);
        QCOMPARE(slices.value("count").toInteger(), expected.slices.count);
        QCOMPARE(slices.value("min").toInteger(), expected.slices.min);
        QCOMPARE(slices.value("max").toInteger(), expected.slices.max);
        QCOMPARE(slices.value("median").toInteger(), expected.slices.median);
        QCOMPARE(slices.value("p95").toInteger(), expected.slices.p95);
        QCOMPARE(slices.value("total").toInteger(), expected.slices.total);
        QCOMPARE(slices.value("average").toDouble(), expected.slices.average);
        QCOMPARE(slices.value("maxEvent").toInt(),
                 stats.timeline().slices()[std::size_t(expected.slices.maxItem)].firstEvent);
    }
    // Worked out by hand on Station2's fixture (µs from the first event):
    // task 2 runs 0-100, 830-860 and 900-910 (cut by the end), the kernel
    // 100-200, 800-830 and 860-900, the idle task 200-800.
    QCOMPARE(timing.value("traceEnd").toInteger(), 910);
    // Load is the busy share: task 2's 140 µs plus the kernel's 100 + 30 + 40 = 170 gives 310 of
    // 910, with the idle task's 600 not counted.
    QCOMPARE(timing.value("load").toDouble(), 310.0 / 910.0);
    const QJsonObject worker = tasks.at(2).toObject();
    QCOMPARE(worker.value("task").toInt(), 2);
    QCOMPARE(worker.value("runTime").toInteger(), 140);
    QCOMPARE(worker.value("cutSlices").toInteger(), 1);
    // The cut slice 900-910 counts in runTime and cutSlices but not among the slices. Only 0-100
    // and 830-860 remain, giving count 2, min and median 30, max and p95 100, total 130 and
    // average 65, and the longest slice begins at event 0.
    QCOMPARE(worker.value("slices").toObject(),
             (QJsonObject{{"count", 2}, {"min", 30}, {"max", 100}, {"maxEvent", 0}, {"median", 30}, {"p95", 100},
                          {"total", 130}, {"average", 65}}));
    // Median 40 is the middle of the kernel's slices 30, 40 and 100.
    QCOMPARE(tasks.at(0).toObject().value("slices").toObject().value("median").toInteger(), 40);

    const QJsonArray kinds = timing.value("requestKinds").toArray();
    QCOMPARE(kinds.size(), 2);
    // The second request kind is task 2's L1_SID_RECEIVE_FROM_HUB aimed at 3 on node 0. It has one
    // request, answered, whose longest answer of 790 µs begins at event 1, and none are left open,
    // timed out or begun before the trace.
    const QJsonObject remote = kinds.at(1).toObject();
    QCOMPARE(remote.value("task").toInt(), 2);
    QCOMPARE(remote.value("serviceName").toString(), QStringLiteral("L1_SID_RECEIVE_FROM_HUB"));
    QCOMPARE(remote.value("targetNode").toInt(), 0);
    QCOMPARE(remote.value("target").toInt(), 3);
    QCOMPARE(remote.value("timeOutsVisible").toBool(), false);
    QCOMPARE(remote.value("requests").toInt(), 1);
    QCOMPARE(remote.value("answered").toObject().value("max").toInteger(), 790);
    QCOMPARE(remote.value("answered").toObject().value("maxEvent").toInt(), 1);
    QCOMPARE(remote.value("open").toInt(), 0);
    QCOMPARE(remote.value("timedOut").toInt(), 0);
    QCOMPARE(remote.value("begunBeforeTrace").toInt(), 0);
}

// Two runs over the same files, each with a fresh Workspace, must give identical bytes, so nothing
// in the output may depend on state that differs between runs.
void TestJsonDocumentExport::sameOutputEveryRun()
{
    const QStringList traces{TraceFiles::fixture(QStringLiteral("Fennic_Node1.trace")),
                             TraceFiles::fixture(QStringLiteral("Fennic_Node0.trace"))};
    QByteArray outputs[2];
    for (QByteArray &output : outputs) {
        Workspace workspace;
        // The buffer writes straight into the array element, which outlives it for the comparison
        // after the loop.
        QBuffer out(&output);
        QBuffer errors;
        out.open(QIODevice::WriteOnly);
        errors.open(QIODevice::WriteOnly);
        QVERIFY(JsonDocumentExport::run(workspace, traces, out, errors));
    }
    QCOMPARE(outputs[0], outputs[1]);
}

// A device that takes nothing: the export says that its output is
// incomplete and stops writing.
void TestJsonDocumentExport::failedWriteIsReported()
{
    Workspace workspace;
    QBuffer readOnly;
    readOnly.open(QIODevice::ReadOnly);
    QBuffer errors;
    errors.open(QIODevice::WriteOnly);
    // Writing to a read-only QBuffer makes Qt print this warning; ignoreMessage both hides it and
    // makes the test fail if it is not printed.
    QTest::ignoreMessage(QtWarningMsg, "QIODevice::write (QBuffer): ReadOnly device");
    const Exports::Outcome outcome =
        JsonDocumentExport::run(workspace, {TraceFiles::fixture(QStringLiteral("Fennic_Node1.trace"))}, readOnly, errors);
    // The file opened and only the writing failed, and that alone is enough to make the whole
    // outcome false.
    QVERIFY(outcome.allOpened);
    QVERIFY(!outcome.written);
    QVERIFY(!outcome);
}

QTEST_MAIN(TestJsonDocumentExport)
#include "tst_jsondocumentexport.moc"
