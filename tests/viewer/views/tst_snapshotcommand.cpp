/*
 * Calls runSnapshotCommand directly with argument lists shaped like the program's own, starting
 * with the program name and --snapshot, then checks the exit code and any PNG left behind.
 * Malformed command lines must give exit code 2 and write no file. A successful render must give
 * 0, and its image size and colours are then inspected. A trace that cannot be opened, or an
 * output that cannot be written, must give 1. Every output file and the settings path share one
 * temporary directory, which lives as long as the test object.
 */
#include "snapshotcommand.h"
#include "tracefiles.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString Program = QStringLiteral("Tessary");
const QString Command = QStringLiteral("--snapshot");

// Scans row by row and returns at the first exact match, so a missing colour costs one full pass
// over the image; a blended edge pixel of a nearby shade does not count.
bool anyPixel(const QImage &image, const QColor &colour)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y) == colour)
                return true;
        }
    }
    return false;
}

}

class TestSnapshotCommand : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void usageErrors_data();
    void usageErrors();
    void twoNodes_data();
    void twoNodes();
    void missingFile();
    void unwritableOutput();

private:
    QString output(const QString &name) const { return m_dir.filePath(name); }
    QStringList fixtures() const;

    // Holds every output image and the settings file for the whole test object, so paths from
    // output() stay valid across all test functions.
    QTemporaryDir m_dir;
};

void TestSnapshotCommand::initTestCase()
{
    // Runs once before the first test function, so every snapshot run in this object sees
    // user-scope native settings redirected into the temporary directory.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.filePath(QStringLiteral("settings")));
}

QStringList TestSnapshotCommand::fixtures() const
{
    return {TraceFiles::fixture(QStringLiteral("Fennic_Node0.trace")),
            TraceFiles::fixture(QStringLiteral("Fennic_Node1.trace"))};
}

void TestSnapshotCommand::usageErrors_data()
{
    // Each row is what follows --snapshot. The placeholder out.png stands for the output path. The
    // cases cover no output, no trace, a --size whose value is absent, malformed (640*480 rather
    // than WxH) or zero, and an option the command does not know.
    QTest::addColumn<QStringList>("rest");
    QTest::newRow("nothing") << QStringList{};
    QTest::newRow("no trace") << QStringList{"out.png"};
    QTest::newRow("options only") << QStringList{"out.png", "--log"};
    QTest::newRow("size without value") << QStringList{"out.png", "a.trace", "--size"};
    QTest::newRow("malformed size") << QStringList{"out.png", "--size", "640*480", "a.trace"};
    QTest::newRow("zero size") << QStringList{"out.png", "--size", "0x480", "a.trace"};
    QTest::newRow("unknown option") << QStringList{"out.png", "--fast", "a.trace"};
}

void TestSnapshotCommand::usageErrors()
{
    QFETCH(QStringList, rest);
    QStringList arguments{Program, Command};
    // rest is edited in place through the reference, so the output path replaces the placeholder
    // before rest is appended to arguments.
    for (QString &argument : rest) {
        if (argument == QLatin1String("out.png"))
            argument = output(QStringLiteral("usage.png"));
    }
    // All rows share usage.png, so each must fail with the usage code before anything is rendered,
    // or the file check below would see an earlier row's output.
    QCOMPARE(runSnapshotCommand(arguments + rest), 2);
    QVERIFY(!QFile::exists(output(QStringLiteral("usage.png"))));
}

void TestSnapshotCommand::twoNodes_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QSize>("size");

    // Without --size the image must come out 1280x800; the data tag names the output file, so each
    // row writes a PNG of its own.
    QTest::newRow("default") << QStringList{} << QSize(1280, 800);
    QTest::newRow("internal header, sized") << QStringList{"--internal-header", "--size", "800x600"} << QSize(800, 600);
    QTest::newRow("logarithmic") << QStringList{"--log"} << QSize(1280, 800);
}

void TestSnapshotCommand::twoNodes()
{
    QFETCH(QStringList, options);
    QFETCH(QSize, size);
    const QString out = output(QString::fromLatin1(QTest::currentDataTag()) + QStringLiteral(".png"));
    QCOMPARE(runSnapshotCommand(QStringList{Program, Command, out} + options + fixtures()), 0);

    QImage image(out);
    QVERIFY(!image.isNull());
    QCOMPARE(image.size(), size);
    // Markers and packet arrows in the sync marker colour, task switch bars
    // in flat green, other bars in their classes' red or blue.
    QVERIFY(anyPixel(image, QColor(0xff, 0x00, 0x80)));
    QVERIFY(anyPixel(image, QColor(0x80, 0xff, 0x80)));
    // Either of the two class colours is enough, rather than both.
    QVERIFY(anyPixel(image, QColor(0x80, 0x80, 0xff)) || anyPixel(image, QColor(0xff, 0x80, 0x80)));
}

void TestSnapshotCommand::missingFile()
{
    const QString out = output(QStringLiteral("missing.png"));
    const QStringList arguments{Program, Command, out, TraceFiles::fixture(QStringLiteral("Fennic_Node0.trace")),
                                m_dir.filePath(QStringLiteral("nothing.trace"))};
    // One trace opens and one does not: the exit code is 1, yet an image is still written.
    QCOMPARE(runSnapshotCommand(arguments), 1);
    // What did open is still shown.
    QVERIFY(!QImage(out).isNull());

    // With no trace opening at all the code is again 1, and this time no image may be written.
    QCOMPARE(runSnapshotCommand({Program, Command, output(QStringLiteral("none.png")),
                                 m_dir.filePath(QStringLiteral("nothing.trace"))}),
             1);
    QVERIFY(!QFile::exists(output(QStringLiteral("none.png"))));
}

void TestSnapshotCommand::unwritableOutput()
{
    // The directory chain under the output does not exist, so the write fails and the command
    // returns 1 even though both traces load.
    const QString out = m_dir.filePath(QStringLiteral("no/such/dir/out.png"));
    QCOMPARE(runSnapshotCommand(QStringList{Program, Command, out} + fixtures()), 1);
}

QTEST_MAIN(TestSnapshotCommand)
#include "tst_snapshotcommand.moc"
