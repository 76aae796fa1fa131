#include "tessaryprocess.h"
#include "tracefiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString Program = QStringLiteral(TESSARY_EXECUTABLE);
const QByteArray UsageHint = "Try 'Tessary --help' for more information.\n";
const QByteArray SizeUsage = "Usage: Tessary --snapshot OUT.png [--log] [--internal-header] [--size WxH] TRACE...\n";

// Beyond any system's limit on a path (4096 bytes on Linux).
constexpr int OverlongPathBytes = 5000;

// A piece far longer than a trace holds, with a byte that is no XML after
// it: a loader that read on to the piece's end would report that byte
// instead of the piece's length.
QByteArray overlongPiece(const QByteArray &opening)
{
    return "<?xml version=\"1.0\"?>\n<node id=\"1\" name=\"n\">\n" + opening + QByteArray(1 << 20, 'x')
           + QByteArray(1, '\0') + "\"/></node>\n";
}

}

class TestMessages : public QObject
{
    Q_OBJECT

private slots:
    void eachMistakeToldAsItIs_data();
    void eachMistakeToldAsItIs();
};

void TestMessages::eachMistakeToldAsItIs_data()
{
    // script: a shell command run in a folder holding Fennic_Node1.trace
    // (and big.trace when content is given), "$0" standing for Tessary.
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("standardError");

    const auto usage = [](const QByteArray &reason) { return "Tessary: " + reason + '\n' + UsageHint; };
    const QByteArray notUtf8 = "is not valid UTF-8, the encoding Tessary reads file names in.";

    // Names that are not UTF-8: said so, never taken for another name.
    QTest::newRow("trace name not UTF-8")
        << QByteArray("f=$(printf 'a\\377.trace'); cp Fennic_Node1.trace \"$f\"; \"$0\" --export - \"$f\"")
        << QByteArray() << 2 << usage("'a\\xFF.trace' " + notUtf8);
    QTest::newRow("output name not UTF-8")
        << QByteArray("\"$0\" --export \"$(printf 'out\\351.json')\" Fennic_Node1.trace; r=$?; ls | grep out; exit $r")
        << QByteArray() << 2 << usage("'out\\xE9.json' " + notUtf8);
    QTest::newRow("current folder not UTF-8")
        << QByteArray("d=$(printf 'dir\\377'); mkdir \"$d\"; cp Fennic_Node1.trace \"$d\"; cd \"$d\"; "
                      "\"$0\" --export - Fennic_Node1.trace")
        << QByteArray() << 2 << usage("The current folder '@DIR@/dir\\xFF' " + notUtf8);

    // Paths that name no file to read.
    QTest::newRow("FIFO with a writer")
        << QByteArray("mkfifo pipe.trace; exec 3<>pipe.trace; \"$0\" --export - pipe.trace >/dev/null") << QByteArray()
        << 1 << QByteArray("Tracefile 'pipe.trace' is not a regular file.\n");
    QTest::newRow("endless random device") << QByteArray("\"$0\" --export - /dev/urandom >/dev/null") << QByteArray()
                                           << 1 << QByteArray("Tracefile 'urandom' is not a regular file.\n");
    QTest::newRow("endless zero device") << QByteArray("\"$0\" --export-csv - /dev/zero >/dev/null") << QByteArray()
                                         << 1 << QByteArray("Tracefile 'zero' is not a regular file.\n");
    QTest::newRow("folder") << QByteArray("mkdir d.trace; \"$0\" --export - d.trace >/dev/null") << QByteArray() << 1
                            << QByteArray("Tracefile 'd.trace' is not a regular file.\n");
    QTest::newRow("path too long")
        << "\"$0\" --export - " + QByteArray(OverlongPathBytes, 'p') + " >/dev/null" << QByteArray() << 1
        << "The path of tracefile '" + QByteArray(OverlongPathBytes, 'p') + "' is too long.\n";

    // Image sizes: the reason, and the bounds.
    const QByteArray notASize = " is not WIDTHxHEIGHT in pixels, such as 1280x800.\n";
    const QByteArray outOfBounds = ": width and height must be from 1 to 8192 pixels.\n";
    const QByteArray snapshot = "\"$0\" --snapshot s.png Fennic_Node1.trace --size ";
    QTest::newRow("size 0x0") << snapshot + "0x0" << QByteArray() << 2
                              << "Tessary: --size 0x0" + outOfBounds + SizeUsage;
    QTest::newRow("negative size") << snapshot + "-5x10" << QByteArray() << 2
                                   << "Tessary: --size '-5x10'" + notASize + SizeUsage;
    QTest::newRow("size not a number") << snapshot + "axb" << QByteArray() << 2
                                       << "Tessary: --size 'axb'" + notASize + SizeUsage;
    QTest::newRow("size too large") << snapshot + "100000x100000" << QByteArray() << 2
                                    << "Tessary: --size 100000x100000" + outOfBounds + SizeUsage;

    // Empty names.
    QTest::newRow("empty trace") << QByteArray("\"$0\" ''") << QByteArray() << 2
                                 << usage("An empty TRACE names no file.");
    QTest::newRow("empty output") << QByteArray("\"$0\" --export '' Fennic_Node1.trace") << QByteArray() << 2
                                  << usage("--export needs a name for OUT, not an empty one.");

    // Pieces too long for a trace: refused before their end is read (the
    // byte there would give another message), the limit named.
    const QByteArray tooLong = "Tracefile 'big.trace' can't be read: a tag, text or comment is longer than 65536 bytes";
    const QByteArray exportBig = "\"$0\" --export - big.trace >/dev/null";
    QTest::newRow("long attribute value") << exportBig << overlongPiece("<task id=\"1\" name=\"") << 1
                                          << tooLong + "\nLine: 3, column: 1\n";
    QTest::newRow("long comment") << exportBig << overlongPiece("<!--") << 1 << tooLong + "\nLine: 3, column: 1\n";
    // A text is read in blocks: refused at the end of the first one.
    QTest::newRow("long text") << exportBig << overlongPiece("text") << 1 << tooLong + "\nLine: 3, column: 131028\n";
}

void TestMessages::eachMistakeToldAsItIs()
{
    QFETCH(QByteArray, script);
    QFETCH(QByteArray, content);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, standardError);

    QTemporaryDir dir;
    QVERIFY(QFile::copy(TraceFiles::fixture(QStringLiteral("Fennic_Node1.trace")),
                        dir.filePath(QStringLiteral("Fennic_Node1.trace"))));
    if (!content.isEmpty())
        TraceFiles::write(dir, QStringLiteral("big.trace"), content);

    QProcess shell;
    shell.setWorkingDirectory(dir.path());
    shell.setProcessEnvironment(TessaryProcess::environment(dir.path()));
    shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QString::fromLatin1(script), Program});
    const QByteArray folder = QFile::encodeName(QDir(dir.path()).canonicalPath());
    QVERIFY(shell.waitForFinished(TessaryProcess::FinishLimitMs));
    // Names that are not UTF-8 are beyond QDir: removed by rm.
    QProcess::execute(QStringLiteral("/bin/rm"), {QStringLiteral("-rf"), dir.path()});

    QCOMPARE(shell.exitStatus(), QProcess::NormalExit);
    QCOMPARE(shell.readAllStandardError(), QByteArray(standardError).replace("@DIR@", folder));
    // Nothing written: not the export, and not an output under another name.
    QCOMPARE(shell.readAllStandardOutput(), QByteArray());
    QCOMPARE(shell.exitCode(), exitCode);
}

QTEST_MAIN(TestMessages)
#include "tst_messages.moc"
