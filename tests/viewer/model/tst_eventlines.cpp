/*
 * Holds the event-line scanner to the parser alone. Reading with TraceParsing::EventLines must
 * give the same recorded calls, the same failure message and the same finish() verdict as
 * TraceParsing::ExpatOnly. scanLine is first tried alone on single lines for its three verdicts.
 * Whole documents are then read both ways, loaded whole on one to three threads and fed in pieces:
 * corpus files, fixtures, document types, declared encodings and many variants of one event line.
 * record wraps every read in an Outcome, and compareOutcomes sets two Outcomes side by side.
 */
#include "eventlinescanner.h"
#include "traceload.h"
#include "tracefiles.h"
#include "tracegen.h"
#include "tracerecorder.h"
#include "tracereader.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using EventLineScanner::Verdict;

namespace {

// What a read gives: every call on the content in order, and how it ended.
struct Outcome
{
    QStringList lines;
    QString message;     // thrown, or empty
    bool whole = false;  // finish() said the file was whole
};

// Runs read on a fresh reader and records what it gives.
Outcome record(TraceParsing parsing, const std::function<void(TraceReader &)> &read)
{
    // Everything from building the reader to finish() sits inside the try, so a QString thrown at
    // any step ends up in message.
    Outcome outcome;
    TraceRecorder recorder;
    try {
        TraceReader reader(QStringLiteral("t.trace"), recorder, parsing);
        read(reader);
        // finish() runs only when reading threw nothing. After a throw, whole stays false.
        outcome.whole = reader.finish();
    } catch (const QString &message) {
        outcome.message = message;
    }
    // The calls are taken after the catch, so a failed read still compares what was handed over
    // before it failed.
    outcome.lines = recorder.lines;
    return outcome;
}

// Feeds the document in pieces of pieceSize bytes.
Outcome feedInPieces(const QByteArray &document, TraceParsing parsing, qsizetype pieceSize)
{
    return record(parsing, [&](TraceReader &reader) {
        // The last piece takes what is left: 10 bytes in pieces of 4 are fed as 4, 4 and 2.
        for (qsizetype at = 0; at < document.size(); at += pieceSize)
            reader.feed(document.constData() + at, std::size_t(std::min(pieceSize, document.size() - at)));
    });
}

// Reads the document as a whole file on `threads` threads.
Outcome loadWhole(const QByteArray &document, TraceParsing parsing, int threads)
{
    return record(parsing, [&](TraceReader &reader) {
        // The document sits in a QBuffer opened read-only, so readWhole reads it through a
        // QIODevice, as it reads a file.
        QBuffer file;
        file.setData(document);
        file.open(QIODevice::ReadOnly);
        TraceLoad::readWhole(file, reader, threads);
    });
}

// Fails the test where the two outcomes differ.
void compareOutcomes(const Outcome &scanned, const Outcome &parsed, const char *how)
{
    // Only the counts of calls go into the message, because the lists themselves can run to
    // thousands of lines.
    QVERIFY2(scanned.lines == parsed.lines,
             qPrintable(QStringLiteral("%1: %2 calls, the parser alone %3")
                            .arg(QLatin1String(how))
                            .arg(scanned.lines.size())
                            .arg(parsed.lines.size())));
    QVERIFY2(scanned.message == parsed.message,
             qPrintable(QLatin1String(how) + QStringLiteral(": '") + scanned.message
                        + QStringLiteral("' where the parser alone says '") + parsed.message + QLatin1Char('\'')));
    QCOMPARE(scanned.whole, parsed.whole);
}

// Documents up to 16 KiB are fed one byte at a time. Longer ones start at pieces of 1000 bytes.
constexpr qsizetype SmallDocument = 16 * 1024;

// The scanner, fed at once, in pieces and loaded on several threads, against
// the parser alone read the same way.
void compareWithParser(const QByteArray &document)
{
    // The reference is read once, on one thread. The scanner must match it at every thread count.
    const Outcome parsed = loadWhole(document, TraceParsing::ExpatOnly, 1);
    for (int threads : {1, 2, 3}) {
        compareOutcomes(loadWhole(document, TraceParsing::EventLines, threads), parsed, "whole file");
        // QVERIFY and QCOMPARE return only from compareOutcomes, so the caller checks for a
        // failure itself and stops at the first one.
        if (QTest::currentTestFailed())
            return;
    }
    // The parser takes time that grows with the square of a long comment
    // fed a byte at a time: long documents are fed in larger pieces.
    const bool small = document.size() <= SmallDocument;
    // Unlike the whole loads, here the parser is fed in the same pieces as the scanner. Because
    // 7919 is prime, its piece edges fall at shifting places within the lines.
    for (qsizetype pieceSize : {small ? qsizetype(1) : qsizetype(1000), qsizetype(7919), qsizetype(4096)}) {
        compareOutcomes(feedInPieces(document, TraceParsing::EventLines, pieceSize),
                        feedInPieces(document, TraceParsing::ExpatOnly, pieceSize), "pieces");
        if (QTest::currentTestFailed())
            return;
    }
}

QByteArray crlf(QByteArray text)
{
    // Every LF gains a CR, so the text must come with bare LF line ends: a CR LF already there
    // would become CR CR LF.
    return text.replace("\n", "\r\n");
}

// One event line in the writer's form, indented by eight spaces and without a line end. Scanned,
// it reads as type 1, counters 0 and 110, and parameters 0x208 = 520 and 0x103 = 259.
const QByteArray Canonical =
    R"(        <event type="1" lowCounter="0" highCounter="110" param1="0x208" param2="0x103" />)";

// A CR LF file whose events are event lines of the writer's form around
// `middle`, which stands as it is given.
QByteArray aroundLine(const QByteArray &middle)
{
    // Two writer-form event lines go before the middle and two after it, so the middle has
    // ordinary neighbours on both sides.
    const QByteArray before = crlf(TraceFiles::eventLine(0, 100, 1, 0x102, 7) + TraceFiles::eventLine(1, 105, 0x208, 0x103));
    const QByteArray after = crlf(TraceFiles::eventLine(6, 120, 0x205, 0xFFFFFFFF) + TraceFiles::eventLine(2, 130, 3, 4));
    const QByteArray document = crlf(TraceFiles::document("@"));
    // The "@" marks where the event lines go in the generated document.
    const qsizetype at = document.indexOf('@');
    return document.left(at) + before + middle + after + document.mid(at + 3);   // "@" and its CR LF
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // qFatal ends the whole run, not just the row, when a file cannot be opened.
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return file.readAll();
}

}

class TestEventLines : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void scanLine_data();
    void scanLine();
    void sameAsTheParser_data();
    void sameAsTheParser();
    void cutAtEveryByte();
    void acrossWindows_data();
    void acrossWindows();

private:
    // A generated file of about ten megabytes: more than one window.
    QByteArray m_generated;
};

void TestEventLines::initTestCase()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The files are written to a temporary directory that is removed when initTestCase returns, so
    // only Node 1's file is kept, in memory.
    const TraceGen::Result generated = TraceGen::writeNodePair(dir.path().toStdString(), 100000);
    QVERIFY2(generated.error.empty(), generated.error.c_str());
    m_generated = readFile(dir.filePath(QStringLiteral("Fennic_Node1.trace")));
}

void TestEventLines::scanLine_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<int>("verdict");
    QTest::addColumn<QString>("event");

    const int event = int(Verdict::Event);
    const int other = int(Verdict::Other);
    const int incomplete = int(Verdict::Incomplete);
    QTest::newRow("CR LF") << Canonical + "\r\n" << event << "1 0 110 520 259";
    // A type of -5 and a high counter of 4294967295 both read. param1 0xffffffff shows as -1, and
    // "010" shows as 8, read as octal. The event ends at the first LF, and the "<x" after it is
    // not part of the scanned length.
    QTest::newRow("LF, no indentation, then more")
        << QByteArray(R"(<event type="-5" lowCounter="7" highCounter="4294967295" param1="0xffffffff" param2="010" />)"
                      "\n<x")
        << event << "-5 7 4294967295 -1 8";
    // Incomplete means the bytes so far begin an event line and more bytes could finish it. Other
    // refuses the line and leaves it to the parser.
    QTest::newRow("cut in a value") << Canonical.left(40) << incomplete << "";
    QTest::newRow("cut in the indentation") << QByteArray("    ") << incomplete << "";
    // A whole element followed by a lone CR is refused rather than held back for more bytes.
    QTest::newRow("element whole, line end missing") << Canonical + "\r" << other << "";
    // Each form here is refused even though it is well-formed XML: a tab, an empty value, an
    // entity, indentation deeper than the writer's, and another element.
    QTest::newRow("tab between attributes") << QByteArray(Canonical).replace("\" low", "\"\tlow") + "\n" << other << "";
    QTest::newRow("empty value") << QByteArray(Canonical).replace("\"0x103\"", "\"\"") + "\n" << other << "";
    QTest::newRow("entity in a value") << QByteArray(Canonical).replace("\"1\"", "\"&#49;\"") + "\n" << other << "";
    QTest::newRow("deeper indentation than any writer's") << QByteArray(70, ' ') + Canonical.trimmed() + "\n" << other
                                                          << "";
    QTest::newRow("other element") << QByteArray("        <other/>\r\n") << other << "";
}

// An event line is read, anything else is refused, and a prefix waits.
void TestEventLines::scanLine()
{
    QFETCH(QByteArray, line);
    QFETCH(int, verdict);
    QFETCH(QString, event);

    const EventLineScanner::Line scanned = EventLineScanner::scanLine(line.constData(), std::size_t(line.size()));
    QCOMPARE(int(scanned.verdict), verdict);
    // Only an Event verdict carries an event and a length to check.
    if (scanned.verdict != Verdict::Event)
        return;
    const RawEvent &e = scanned.event;
    // The fields print in decimal, with the parameters as signed numbers.
    QCOMPARE(QStringLiteral("%1 %2 %3 %4 %5").arg(e.type).arg(e.lowCounter).arg(e.highCounter).arg(e.param1).arg(e.param2),
             event);
    // The length covers the line through its LF: for the CR LF row, that is Canonical plus two
    // bytes.
    QCOMPARE(qsizetype(scanned.length), line.indexOf('\n') + 1);
}

void TestEventLines::sameAsTheParser_data()
{
    QTest::addColumn<QByteArray>("document");

    const QDir corpus(QStringLiteral(TRACE_LOADER_CORPUS_DIR));
    // Each file in the corpus directory named at build time becomes a row of its own.
    for (const QString &name : corpus.entryList(QDir::Files))
        QTest::addRow("corpus %s", qPrintable(name)) << readFile(corpus.filePath(name));
    for (const char *name : {"Fennic_Node0.trace", "Fennic_Node1.trace"})
        QTest::addRow("fixture %s", name) << readFile(TraceFiles::fixture(QLatin1String(name)));

    // Hidden input: what the parser refuses or does not fetch stays so.
    QByteArray laughs = "<?xml version=\"1.0\"?>\n<!DOCTYPE node [\n<!ENTITY e0 \"laughlaughlaugh\">\n";
    // Each entity refers ten times to the one below it, so e10 expanded in full would hold 10^10
    // copies of e0.
    for (int level = 1; level <= 10; ++level)
        laughs += "<!ENTITY e" + QByteArray::number(level) + " \"" + QByteArray("&e").append(QByteArray::number(level - 1)).append(';').repeated(10) + "\">\n";
    QTest::newRow("nested entities")
        << laughs + "]>\n<node id=\"1\" name=\"&e10;\"><tasks/><hubs/>\n" + crlf(TraceFiles::document(Canonical + "\n")).mid(40);
    // An external entity is declared and used in the middle of the events, while the event lines
    // around it are ordinary.
    QTest::newRow("external entity in the events")
        << aroundLine("<!DOCTYPE x [<!ENTITY x SYSTEM \"file:///nonexistent\">]>&x;\r\n" + Canonical + "\r\n");
    // Adds an attribute-list default for event and an entity used in one line's type, so lines in
    // the writer's form can mean more than their text shows. The two readings must still agree.
    QTest::newRow("document type with defaults and an entity")
        << crlf(TraceFiles::document(Canonical + "\n" + QByteArray(Canonical).replace("\"1\"", "\"&t;\"") + "\n"
                                     + Canonical + "\n"))
               .replace("?>\r\n", "?>\r\n<!DOCTYPE node [<!ENTITY t \"7\"><!ATTLIST event extra CDATA \"x\" "
                                  "type CDATA \"9\">]>\r\n");
    // Only the name in the declaration changes; the bytes stay plain ASCII.
    for (const char *encoding : {"ISO-8859-1", "us-ascii", "UTF-16"})
        QTest::addRow("declared %s", encoding) << aroundLine(Canonical + "\r\n").replace("utf-8", encoding);
    const QByteArray utf16 = aroundLine(Canonical + "\r\n").replace("utf-8", "UTF-16");
    QStringEncoder toUtf16(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
    // fromLatin1 maps each byte to the character of the same value, so the whole ASCII document
    // becomes UTF-16LE with a byte order mark in front.
    QTest::newRow("UTF-16 with a byte order mark") << QByteArray(toUtf16(QString::fromLatin1(utf16)));

    // Variants of one event line among lines of the writer's form.
    const auto replaced = [](const char *from, const char *to) { return QByteArray(Canonical).replace(from, to); };
    // Each variant becomes the middle of aroundLine. They cover line ends, spacing, quoting,
    // number forms and ranges, entities, comments, CDATA, other markup, runs longer than
    // TraceReader::MaxPieceBytes, a byte invalid in UTF-8, and events outside the trace element.
    // Whether the result is an event, a refusal or an error, it must be the parser's.
    const struct
    {
        const char *name;
        QByteArray middle;
    } lines[] = {
        {"writer's form", Canonical + "\r\n"},
        {"LF among CR LF", Canonical + "\n"},
        {"CR alone", Canonical + "\r"},
        {"CR CR LF", Canonical + "\r\r\n"},
        {"two events on one line", Canonical + Canonical + "\r\n"},
        {"attribute order", replaced(R"(param1="0x208" param2="0x103")", R"(param2="0x103" param1="0x208")") + "\r\n"},
        {"two spaces", replaced("\" low", "\"  low") + "\r\n"},
        {"tab", replaced("\" high", "\"\thigh") + "\r\n"},
        {"tab indentation", "\t" + Canonical.trimmed() + "\r\n"},
        {"no space before the end", replaced(" />", "/>") + "\r\n"},
        {"end tag", replaced(" />", "></event>") + "\r\n"},
        {"spaces around =", replaced("type=", "type = ") + "\r\n"},
        {"single quotes", replaced("\"0x208\"", "'0x208'") + "\r\n"},
        {"character reference", replaced("\"1\"", "\"&#49;\"") + "\r\n"},
        {"entity in a value", replaced("\"0x208\"", "\"0x2&amp;08\"") + "\r\n"},
        {"blank in a value", replaced("\"0x208\"", "\" 0x208 \"") + "\r\n"},
        {"plus sign", replaced("\"110\"", "\"+110\"") + "\r\n"},
        {"minus zero", replaced("\"1\"", "\"-0\"") + "\r\n"},
        {"leading zeros (octal)", replaced("\"110\"", "\"0110\"") + "\r\n"},
        {"hexadecimal leading zeros", replaced("0x208", "0x00000208") + "\r\n"},
        {"upper case prefix", replaced("0x208", "0X2aB") + "\r\n"},
        {"counter out of range", replaced("\"110\"", "\"4294967296\"") + "\r\n"},
        {"type out of range", replaced("\"1\"", "\"-2147483649\"") + "\r\n"},
        {"parameter out of range", replaced("0x208", "0x100000000") + "\r\n"},
        {"negative counter", replaced("\"110\"", "\"-1\"") + "\r\n"},
        {"prefix alone", replaced("0x208", "0x") + "\r\n"},
        {"not a number", replaced("\"1\"", "\"1-1\"") + "\r\n"},
        {"longest value", replaced("0x208", QByteArray(38, '0') + "1") + "\r\n"},
        {"value past the longest", replaced("0x208", QByteArray(60, '0') + "1") + "\r\n"},
        {"empty value", replaced("\"0x103\"", "\"\"") + "\r\n"},
        {"attribute missing", replaced(R"( param1="0x208")", "") + "\r\n"},
        {"duplicate attribute", replaced(" />", R"( type="2" />)") + "\r\n"},
        {"comment line", "<!-- between -->\r\n" + Canonical + "\r\n"},
        {"comment before it", "<!-- c -->" + Canonical + "\r\n"},
        {"inside a comment", "<!--\r\n" + Canonical + "\r\n" + Canonical + "\r\n-->\r\n"},
        {"inside CDATA", "<![CDATA[\r\n" + Canonical + "\r\n]]>\r\n" + Canonical + "\r\n"},
        {"blank line before it", "\r\n" + Canonical + "\r\n"},
        {"other element", "<other/>\r\n" + Canonical + "\r\n"},
        {"unclosed element", replaced(" />", " >") + "\r\n"},
        {"processing instruction", "<?pi x?>\r\n" + Canonical + "\r\n"},
        {"deep indentation", QByteArray(65, ' ') + Canonical.trimmed() + "\r\n"},
        {"long text before it", QByteArray(TraceReader::MaxPieceBytes + 10, ' ') + Canonical.trimmed() + "\r\n"},
        {"long blank lines before it", crlf(QByteArray(40000, ' ') + "\n" + QByteArray(40000, ' ') + "\n") + Canonical + "\r\n"},
        {"long comment", "<!--" + QByteArray(TraceReader::MaxPieceBytes, 'c') + "-->\r\n" + Canonical + "\r\n"},
        {"invalid byte", replaced("\"1\"", "\"1\xff\"") + "\r\n"},
        {"after the trace element", "    </trace>\r\n" + Canonical + "\r\n    <trace lowCounterHz=\"0\" highCounterHz=\"1\">\r\n"},
        {"after the root element", "    </trace>\r\n</node>\r\n" + Canonical + "\r\n"},
    };
    for (const auto &line : lines)
        QTest::addRow("line: %s", line.name) << aroundLine(line.middle);
    // The event line goes just before the trace element's start tag.
    QTest::newRow("event line before the trace element")
        << crlf(TraceFiles::document("")).replace("    <trace ", Canonical + "\r\n    <trace ");
    // No crlf here: every line ends in a bare LF.
    QTest::newRow("LF file") << TraceFiles::document(Canonical + "\n" + Canonical + "\n");
    QTest::newRow("LF file, inside a comment")
        << TraceFiles::document(Canonical + "\n<!--\n" + Canonical + "\n-->\n" + Canonical + "\n");
    QTest::newRow("LF file, long blank lines")
        << TraceFiles::document(Canonical + "\n" + QByteArray(40000, ' ') + "\n" + QByteArray(40000, ' ') + "\n"
                                + Canonical + "\n");
}

// Every input reads as the parser alone reads it: the same calls in the same
// order, the same message with its line and column, the same ending.
void TestEventLines::sameAsTheParser()
{
    QFETCH(QByteArray, document);
    compareWithParser(document);
}

// A file cut anywhere, and a file that grows in two pieces cut anywhere: what
// each feed hands over, and what the end says, are the parser's.
void TestEventLines::cutAtEveryByte()
{
    const QByteArray document = aroundLine(Canonical + "\r\n" + Canonical + "\r\n");
    // The cuts start 20 bytes before the first event line and run to the end of the document; the
    // last cut leaves the document whole.
    const qsizetype firstEvent = document.indexOf("<event") - 20;
    for (qsizetype cut = firstEvent; cut <= document.size(); ++cut) {
        const QByteArray head = document.left(cut);
        // The scanner loads each cut file on two threads, while the reference stays on one.
        compareOutcomes(loadWhole(head, TraceParsing::EventLines, 2), loadWhole(head, TraceParsing::ExpatOnly, 1),
                        qPrintable(QStringLiteral("cut at %1").arg(cut)));
        if (QTest::currentTestFailed())
            return;

        TraceRecorder scanned, parsed;
        // The scanning reader keeps its default parsing; only the reference names ExpatOnly.
        TraceReader scanning(QStringLiteral("t.trace"), scanned), parsing(QStringLiteral("t.trace"), parsed, TraceParsing::ExpatOnly);
        scanning.feed(document.constData(), std::size_t(cut));
        parsing.feed(document.constData(), std::size_t(cut));
        // After the first piece, the scanner must have handed over the same calls and the same
        // count of events as the parser, no more and no fewer.
        QVERIFY2(scanned.lines == parsed.lines, qPrintable(QStringLiteral("first piece up to %1").arg(cut)));
        QCOMPARE(scanning.eventsRead(), parsing.eventsRead());
        scanning.feed(document.constData() + cut, std::size_t(document.size() - cut));
        parsing.feed(document.constData() + cut, std::size_t(document.size() - cut));
        // With both pieces in, the document is complete, so each finish() must call it whole.
        QVERIFY(scanning.finish());
        QVERIFY(parsing.finish());
        QVERIFY2(scanned.lines == parsed.lines, qPrintable(QStringLiteral("second piece from %1").arg(cut)));
    }
}

void TestEventLines::acrossWindows_data()
{
    QTest::addColumn<QByteArray>("odd");
    // fails says whether the parser alone reports an error for the document with these lines
    // planted in it.
    QTest::addColumn<bool>("fails");

    QTest::newRow("comment") << QByteArray("<!-- a note -->\r\n") << false;
    QTest::newRow("tab-indented event") << "\t" + Canonical.trimmed() + "\r\n" << false;
    // An element left open and an end tag with no start break the document; the two rows above are
    // well formed.
    QTest::newRow("unclosed element") << QByteArray(Canonical).replace(" />", " >") + "\r\n" << true;
    QTest::newRow("stray end tag") << QByteArray("</event>\r\n") << true;
}

// A generated file of several windows with odd lines in many places, among
// them the edges of windows and of the pieces scanned at once: the same
// content, and a failure's line and column counted over every line read
// before it.
void TestEventLines::acrossWindows()
{
    QFETCH(QByteArray, odd);
    QFETCH(bool, fails);

    QByteArray document = m_generated;

    // Offsets are measured against 64 blocks. The file must reach well past that point so the
    // planted lines land on both sides of it.
    const qsizetype window = 64 * qsizetype(TraceReader::BlockSize);
    QVERIFY(document.size() > window + 100000);
    for (qsizetype near : {window / 3, window / 2, window - 40, window, document.size() - 5000}) {
        // Each odd line goes after the first CR LF at or after the offset, so it starts a line.
        // The offsets are all taken before any insertion, so the later ones move by the text
        // already planted.
        const qsizetype lineStart = document.indexOf("\r\n", near) + 2;
        document.insert(lineStart, odd);
    }
    const Outcome parsed = loadWhole(document, TraceParsing::ExpatOnly, 1);
    // The fails column is first checked against the parser itself.
    QCOMPARE(parsed.message.isEmpty(), !fails);
    QVERIFY(parsed.lines.size() > 1000);
    // The scanner runs on two threads, then on one, and each run is checked against the same
    // reference.
    compareOutcomes(loadWhole(document, TraceParsing::EventLines, 2), parsed, "two threads");
    compareOutcomes(loadWhole(document, TraceParsing::EventLines, 1), parsed, "one thread");
}

QTEST_GUILESS_MAIN(TestEventLines)
#include "tst_eventlines.moc"
