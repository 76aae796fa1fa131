#include "exportaxis.h"
#include "snapshotcommand.h"
#include "traceexport.h"
#include "tracefilereceiver.h"
#include "tracer.h"

#include <QApplication>
#include <QFile>
#include <QStringList>

#include <cstdio>
#include <cstring>

namespace {

bool isExport(int argc, char **argv)
{
    return argc > 1 && std::strcmp(argv[1], "--export") == 0;
}

bool isSnapshot(int argc, char **argv)
{
    return argc > 1 && std::strcmp(argv[1], "--snapshot") == 0;
}

int runExport(const QStringList &arguments)
{
    if (arguments.size() < 3) {
        std::fputs("Usage: Tessary --export OUT TRACE...\n", stderr);
        return 2;
    }
    const QString outName = arguments.at(2);
    QFile out;
    const bool opened = outName == QLatin1String("-") ? out.open(stdout, QIODevice::WriteOnly)
                                                      : (out.setFileName(outName), out.open(QIODevice::WriteOnly));
    if (!opened) {
        std::fprintf(stderr, "Can't write '%s'.\n", qPrintable(outName));
        return 1;
    }
    QFile errorOutput;
    errorOutput.open(stderr, QIODevice::WriteOnly);

    Tracer tracer;
    return TraceExport::run(tracer, arguments.mid(3), out, errorOutput, &chartAxisForExport) ? 0 : 1;
}

}

int main(int argc, char **argv)
{
    // Exporting and snapshots need no display.
    if (isExport(argc, argv) || isSnapshot(argc, argv))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Valdane"));
    QApplication::setApplicationName(QStringLiteral("Tessary"));

    if (isExport(argc, argv))
        return runExport(QApplication::arguments());
    if (isSnapshot(argc, argv))
        return runSnapshotCommand(QApplication::arguments());

    if (TraceFileReceiver::forwardToRunningInstance(argc, argv))
        return 0;

    Tracer tracer;
    if (!tracer.start(&application))
        return 1;
    return QApplication::exec();
}
