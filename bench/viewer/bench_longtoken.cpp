// Times the refusal of a well-formed trace whose node name is one attribute
// of SIZE megabytes, for each size given (default 12 25 50 100): the file is
// written to OUT_DIR, opened through Workspace::openNode (which must refuse
// it, naming the file and the line), and removed. Prints per size the
// median time of RUNS rounds (default 3), the time per megabyte (flat when
// the cost is linear) and the process's peak resident memory so far. The
// floor is a plain read of the same file's bytes.
//
//   tessary_bench_longtoken OUT_DIR [SIZE_MB...] [--runs RUNS]

#include "measure.h"
#include "workspace.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTreeWidgetItem>

#include <cstdio>

namespace {

using Measure::median;
using Measure::statusValue;
using Measure::Stopwatch;

constexpr qint64 MegaByte = 1 << 20;

bool writeTrace(const QString &path, qint64 nameBytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<node id=\"1\" name=\"");
    const QByteArray block(MegaByte, 'n');
    for (qint64 written = 0; written < nameBytes; written += MegaByte)
        file.write(block.constData(), std::min(MegaByte, nameBytes - written));
    file.write("\">\n<trace>\n</trace>\n</node>\n");
    return file.error() == QFileDevice::NoError;
}

}

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QStringList arguments = application.arguments().mid(1);
    const int runs = Measure::takeRuns(arguments, 3);
    if (arguments.isEmpty() || runs < 1) {
        std::fputs("usage: tessary_bench_longtoken OUT_DIR [SIZE_MB...] [--runs RUNS]\n", stderr);
        return 2;
    }
    const QDir outDir(arguments.takeFirst());
    if (arguments.isEmpty())
        arguments = QStringList{"12", "25", "50", "100"};

    const QString path = outDir.filePath(QStringLiteral("Fennic_Node1.trace"));
    for (const QString &size : std::as_const(arguments)) {
        const qint64 megabytes = size.toLongLong();
        if (megabytes < 1 || !writeTrace(path, megabytes * MegaByte))
            return 1;
        std::vector<double> refusing, reading;
        QString message;
        for (int run = 0; run < runs; ++run) {
            Stopwatch readWatch;
            QFile file(path);
            file.open(QIODevice::ReadOnly);
            const qint64 bytes = file.readAll().size();
            reading.push_back(readWatch.elapsed().wall + (bytes < 0 ? 1 : 0));

            QTreeWidgetItem root;
            Workspace workspace;
            workspace.setMessageSink([&message](const QString &text) { message = text; });
            Stopwatch watch;
            if (workspace.openNode(path, &root, Workspace::FROM_CMDLINE))
                return 1;   // must be refused
            refusing.push_back(watch.elapsed().wall);
        }
        QFile::remove(path);
        std::printf("%4lld MB name: refused in %.3f s (%.1f ms per MB; reading the file %.3f s); peak resident "
                    "%.0f MB\n",
                    megabytes, median(refusing), median(refusing) * 1e3 / double(megabytes), median(reading),
                    double(statusValue("VmHWM:")) / 1e6);
        std::printf("     message: %s\n", qPrintable(message.section(QLatin1Char('\n'), 0, 1).replace('\n', ' ')));
    }
    return 0;
}
