// Times the refusal of a well-formed trace with one piece of SIZE megabytes
// (the node name's value, a comment, a text), for each size given (default
// 12 25 50 100 200): the file is written to OUT_DIR, opened through
// Workspace::openNode (which must refuse it, naming the file and the line),
// and removed. Prints per size and piece the median time of RUNS rounds
// (default 3), the time per megabyte and the process's peak resident memory
// so far. The floor is a plain read of the same file's bytes.
//
//   tessary_bench_longtoken OUT_DIR [SIZE_MB...] [--runs RUNS]

#include "measure.h"
#include "workspace.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include <cstdio>

namespace {

using Measure::median;
using Measure::statusValue;
using Measure::Stopwatch;

constexpr qint64 MegaByte = 1 << 20;

// The long piece stands between opening and closing.
struct Piece
{
    const char *name;
    const char *opening;
    const char *closing;
};
constexpr Piece Pieces[] = {
    {"name value", "<node id=\"1\" name=\"", "\">\n"},
    {"comment", "<node id=\"1\">\n<!--", "-->\n"},
    {"text", "<node id=\"1\">\n", "\n"},
};

bool writeTrace(const QString &path, const Piece &piece, qint64 pieceBytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n") + piece.opening);
    const QByteArray block(MegaByte, 'n');
    for (qint64 written = 0; written < pieceBytes; written += MegaByte)
        file.write(block.constData(), std::min(MegaByte, pieceBytes - written));
    file.write(QByteArray(piece.closing) + "<trace>\n</trace>\n</node>\n");
    return file.error() == QFileDevice::NoError;
}
}

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    QStringList arguments = application.arguments().mid(1);
    const int runs = Measure::takeRuns(arguments, 3);
    if (arguments.isEmpty() || runs < 1) {
        std::fputs("usage: tessary_bench_longtoken OUT_DIR [SIZE_MB...] [--runs RUNS]\n", stderr);
        return 2;
    }
    const QDir outDir(arguments.takeFirst());
    if (arguments.isEmpty())
        arguments = QStringList{"12", "25", "50", "100", "200"};

    const QString path = outDir.filePath(QStringLiteral("Fennic_Node1.trace"));
    for (const QString &size : std::as_const(arguments)) {
        const qint64 megabytes = size.toLongLong();
        for (const Piece &piece : Pieces) {
            if (megabytes < 1 || !writeTrace(path, piece, megabytes * MegaByte))
                return 1;
            std::vector<double> refusing, reading;
            QString message;
            for (int run = 0; run < runs; ++run) {
                // In blocks, so that the floor adds nothing to the peak.
                Stopwatch readWatch;
                QFile file(path);
                file.open(QIODevice::ReadOnly);
                QByteArray block(MegaByte, '\0');
                while (file.read(block.data(), MegaByte) > 0) {
                }
                reading.push_back(readWatch.elapsed().wall);

                Workspace workspace;
                workspace.setMessageSink([&message](const QString &text) { message = text; });
                Stopwatch watch;
                if (workspace.openNode(path, Workspace::FROM_CMDLINE))
                    return 1;   // must be refused
                refusing.push_back(watch.elapsed().wall);
            }
            QFile::remove(path);
            std::printf("%4lld MB %s: refused in %.4f s (reading the file %.3f s); peak resident %.0f MB\n",
                        megabytes, piece.name, median(refusing), median(reading),
                        double(statusValue("VmHWM:")) / 1e6);
            std::printf("     message: %s\n", qPrintable(message.section(QLatin1Char('\n'), 0, 1).replace('\n', ' ')));
        }
    }
    return 0;
}
