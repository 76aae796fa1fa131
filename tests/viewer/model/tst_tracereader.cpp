/*
 * Tests TraceReader, which takes a trace document in byte pieces through feed(), hands each
 * element to a TraceRecorder once its tag is complete, and ends with finish(). The checks show
 * several things. Cutting the input anywhere gives the same lines and error text. Half-read tags
 * are held back. Malformed or foreign XML throws a QString at finish(). A recording cut short
 * makes finish() return false, with a count of its complete events.
 */
#include "tracereader.h"
#include "tracefiles.h"
#include "tracerecorder.h"

#include <QTest>

#include <algorithm>

using TraceFiles::eventLine;

namespace {

using Recorder = TraceRecorder;

// Three events; the recorder writes the hexadecimal values in decimal, 0x102 as 258 and 0xFFFFFFFF
// as -1.
const QByteArray events = eventLine(0, 100, 1, 0x102, 7) + eventLine(1, 110, 0x208, 0x103)
                          + eventLine(6, 120, 0x205, 0xFFFFFFFF);

// Feeds the document in pieces of the given size; returns the message thrown,
// or an empty text.
QString readInPieces(const QByteArray &document, qsizetype pieceSize, Recorder &recorder)
{
    // The reader is built inside the try, so a throw from construction, feed() or finish() is
    // caught alike.
    try {
        TraceReader reader(QStringLiteral("t.trace"), recorder);
        // Each piece is at most pieceSize bytes; 10 bytes in pieces of 7 are fed as 7 then 3.
        for (qsizetype at = 0; at < document.size(); at += pieceSize)
            reader.feed(document.constData() + at, std::size_t(std::min(pieceSize, document.size() - at)));
        reader.finish();
    } catch (const QString &message) {
        return message;
    }
    return QString();
}

}

class TestTraceReader : public QObject
{
    Q_OBJECT

private slots:
    void piecesReadAsTheWhole_data();
    void piecesReadAsTheWhole();
    void elementsArriveAsTheyComplete();
    void failuresAtFinish_data();
    void failuresAtFinish();
    void endedEarly_data();
    void endedEarly();
};

void TestTraceReader::piecesReadAsTheWhole_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<qsizetype>("pieceSize");
    QTest::addColumn<QString>("message");

    const QByteArray whole = TraceFiles::document(events);
    // An event without highCounter is appended after the good ones.
    const QByteArray refused = TraceFiles::document(events + "<event type=\"1\" lowCounter=\"0\"/>\n");
    const QString missing = QStringLiteral("Attribute 'highCounter' is not found in the <event> tag. Parsing has "
                                           "been stopped.\nLine: 31, column: 1");
    // Sizes run from one byte up to three times TraceReader::BlockSize, so tags are cut at every
    // offset.
    for (qsizetype size : {qsizetype(1), qsizetype(7), qsizetype(4096), qsizetype(TraceReader::BlockSize) * 3}) {
        QTest::addRow("document, pieces of %lld", qlonglong(size)) << whole << size << QString();
        QTest::addRow("refused element, pieces of %lld", qlonglong(size)) << refused << size << missing;
    }
}

// However the bytes are cut, the content, its order and any message with its
// line and column are those of the whole file read at once.
void TestTraceReader::piecesReadAsTheWhole()
{
    QFETCH(QByteArray, document);
    QFETCH(qsizetype, pieceSize);
    QFETCH(QString, message);

    Recorder whole;
    // The single-piece read is the reference; both reads must throw the same message, or none, and
    // record the same lines.
    QCOMPARE(readInPieces(document, document.size(), whole), message);
    Recorder pieces;
    QCOMPARE(readInPieces(document, pieceSize, pieces), message);
    QCOMPARE(pieces.lines, whole.lines);
    // These checks also hold for the refused rows, because the elements before the bad event are
    // recorded before the throw.
    QVERIFY(whole.lines.contains(QStringLiteral("task 2 Worker")));
    QVERIFY(whole.lines.contains(QStringLiteral("event 6 0 120 517 -1")));
}

// What a file being written has so far is there before the rest comes: an
// element is handed over once its tag is complete, never half.
void TestTraceReader::elementsArriveAsTheyComplete()
{
    const QByteArray document = TraceFiles::document(events);
    // Searching again from one past the first match finds the second event; ten bytes into it, its
    // tag is still incomplete.
    const qsizetype secondEvent = document.indexOf("<event", document.indexOf("<event") + 1);
    const qsizetype cutInsideIt = secondEvent + 10;

    Recorder recorder;
    TraceReader reader(QStringLiteral("t.trace"), recorder);
    reader.feed(document.constData(), std::size_t(cutInsideIt));
    QCOMPARE(recorder.lines.last(), QStringLiteral("event 0 7 100 1 258"));
    QVERIFY(recorder.lines.contains(QStringLiteral("counters 0 1000000")));

    const qsizetype afterThird = document.indexOf("</trace>");
    reader.feed(document.constData() + cutInsideIt, std::size_t(afterThird - cutInsideIt));
    // Feeding up to </trace> adds exactly two lines, for the second and third events.
    QCOMPARE(recorder.lines.count(), recorder.lines.indexOf(QStringLiteral("event 0 7 100 1 258")) + 3);

    reader.feed(document.constData() + afterThird, std::size_t(document.size() - afterThird));
    reader.finish();
}

void TestTraceReader::failuresAtFinish_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QString>("message");

    // feed() accepts the truncated input, and only finish() reports it.
    QTest::newRow("cut before the end")
        << TraceFiles::document(events).left(200)
        << QStringLiteral("Tracefile 't.trace' can't be read: no element found\nLine: 6, column: 37");
    QTest::newRow("other XML")
        << QByteArray("<other><nested/></other>")
        << QStringLiteral("Tracefile 't.trace' is not a trace: it has neither a <node> nor a <trace> element.");
}

// An incomplete file is only known to be one when finish() says it is whole.
void TestTraceReader::failuresAtFinish()
{
    QFETCH(QByteArray, document);
    QFETCH(QString, message);

    Recorder recorder;
    TraceReader reader(QStringLiteral("t.trace"), recorder);
    // feed() must not throw here; the failure belongs to finish().
    reader.feed(document.constData(), std::size_t(document.size()));
    try {
        reader.finish();
        QFAIL("finish() accepted the document");
    } catch (const QString &thrown) {
        QCOMPARE(thrown, message);
    }
}

void TestTraceReader::endedEarly_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<qint64>("events");

    const QByteArray whole = TraceFiles::document(events);
    // The search for the closing tag includes its indentation, so left(closing) keeps the newline
    // after the last event and left(closing - 1) drops it.
    const qsizetype closing = whole.indexOf("    </trace>");
    const qsizetype lastEvent = whole.lastIndexOf("<event");
    QTest::newRow("no closing lines") << whole.left(closing) << qint64(3);
    QTest::newRow("no line break after the last event") << whole.left(closing - 1) << qint64(3);
    // Twenty bytes into the last event, or just its six-byte name, that event is incomplete and
    // only two count.
    QTest::newRow("cut inside an event line") << whole.left(lastEvent + 20) << qint64(2);
    QTest::newRow("cut just after an event's name") << whole.left(lastEvent + 6) << qint64(2);
    QTest::newRow("trace closed, node not") << whole.left(whole.indexOf("</node>")) << qint64(3);
    QTest::newRow("no event yet") << whole.left(whole.indexOf("<event")) << qint64(0);
}

// A recording whose writer stopped before the closing lines reads up to its
// last complete event; finish() tells it apart from a whole file.
void TestTraceReader::endedEarly()
{
    QFETCH(QByteArray, document);
    QFETCH(qint64, events);

    Recorder recorder;
    TraceReader reader(QStringLiteral("t.trace"), recorder);
    reader.feed(document.constData(), std::size_t(document.size()));
    QVERIFY(!reader.documentClosed());
    // In these cases finish() returns false instead of throwing.
    QVERIFY(!reader.finish());
    QCOMPARE(reader.eventsRead(), events);
    QCOMPARE(recorder.lines.filter(QStringLiteral("event ")).size(), events);
    QCOMPARE(TraceReader::endedEarly(QStringLiteral("t.trace"), events),
             QStringLiteral("Tracefile 't.trace': the recording ended early, after %1 events; the file has no closing "
                            "lines.")
                 .arg(events));

    Recorder complete;
    TraceReader wholeReader(QStringLiteral("t.trace"), complete);
    // The global events needs :: because the fetched column of the same name hides it.
    const QByteArray whole = TraceFiles::document(::events);
    wholeReader.feed(whole.constData(), std::size_t(whole.size()));
    QVERIFY(wholeReader.documentClosed());
    QVERIFY(wholeReader.finish());
}

QTEST_MAIN(TestTraceReader)
#include "tst_tracereader.moc"
