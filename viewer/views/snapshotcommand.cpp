/*
 * Runs the --snapshot command: parseArguments fills SnapshotOptions, then each trace opens into a
 * workspace of its own, the opened nodes are grouped by project in first-seen order, and one
 * NodeViewWindow per project is rendered into its own horizontal strip of one image. Each window
 * is sized, filled, shown and settled before it is grabbed, and the image is written through
 * AtomicFile.
 */
#include "snapshotcommand.h"

#include "atomicfile.h"
#include "node.h"
#include "nodeviewwindow.h"
#include "project.h"
#include "workspace.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QSize>

#include <cstdio>

namespace {

struct SnapshotOptions
{
    QString output;
    bool logMode = false;
    bool internalHeader = false;
    QSize size{1280, 800};
    // Every argument not starting with "--" is a trace path, kept in command-line order.
    QStringList traces;
};

// A side of at most this many pixels keeps the image within 256 MiB.
constexpr int MaxImageSide = 8192;

// Reads WxH into size; returns why it cannot, or an empty text.
QString parseSize(const QString &text, QSize &size)
{
    // At most nine digits per side keeps toInt below 1000000000, within int, so the range check
    // below sees the real number.
    static const QRegularExpression pattern(QStringLiteral("^([0-9]{1,9})x([0-9]{1,9})$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return QStringLiteral("--size '%1' is not WIDTHxHEIGHT in pixels, such as 1280x800.").arg(text);
    size = QSize(match.captured(1).toInt(), match.captured(2).toInt());
    // 0x600 passes the pattern and fails here, as does 9000x100.
    if (size.width() < 1 || size.height() < 1 || size.width() > MaxImageSide || size.height() > MaxImageSide)
        return QStringLiteral("--size %1: width and height must be from 1 to %2 pixels.").arg(text).arg(MaxImageSide);
    return {};
}

// Reads the arguments into options; returns why they cannot be run, or an
// empty text.
QString parseArguments(const QStringList &arguments, SnapshotOptions &options)
{
    const QString malformed = QStringLiteral("the command line is malformed.");
    if (arguments.size() < 3)
        return malformed;
    // Index 1 is taken to be "--snapshot" and is not checked, so the output path is at 2 and
    // options start at 3.
    options.output = arguments.at(2);
    for (int i = 3; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (argument == QLatin1String("--log")) {
            options.logMode = true;
        } else if (argument == QLatin1String("--internal-header")) {
            options.internalHeader = true;
        } else if (argument == QLatin1String("--size")) {
            // A --size with nothing after it is malformed.
            if (++i >= arguments.size())
                return malformed;
            const QString error = parseSize(arguments.at(i), options.size);
            if (!error.isEmpty())
                return error;
        } else if (argument.startsWith(QLatin1String("--"))) {
            return malformed;
        } else {
            options.traces.append(argument);
        }
    }
    // No traces, or an empty output path, is malformed even when every option parsed.
    return options.output.isEmpty() || options.traces.isEmpty() ? malformed : QString();
}

void writeError(const QString &message)
{
    std::fprintf(stderr, "%s\n", qPrintable(message));
}

// Three rounds let events posted while a window is shown, and those that handling them posts in
// turn, be delivered before the window is grabbed.
void settle()
{
    for (int round = 0; round < 3; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

}

int runSnapshotCommand(const QStringList &arguments)
{
    SnapshotOptions options;
    const QString error = parseArguments(arguments, options);
    if (!error.isEmpty()) {
        std::fprintf(stderr, "Tessary: %s\n", qPrintable(error));
        std::fputs("Usage: Tessary --snapshot OUT.png [--log] [--internal-header] [--size WxH] TRACE...\n", stderr);
        return 2;
    }

    Workspace workspace;
    workspace.setMessageSink(&writeError);
    bool allOpened = true;
    QList<Project *> projects;
    QList<Node *> opened;
    for (const QString &trace : std::as_const(options.traces)) {
        // A trace that fails to open is skipped but clears allOpened, so the exit code is 1 even
        // when the image is written.
        Node *node = workspace.openNode(QDir::current().absoluteFilePath(trace), Workspace::FROM_CMDLINE);
        if (!node) {
            allOpened = false;
            continue;
        }
        opened.append(node);
        if (!projects.contains(node->project()))
            projects.append(node->project());
    }

    bool written = false;
    // With no trace opened, nothing is written and written stays false.
    if (!projects.isEmpty()) {
        QImage image(options.size, QImage::Format_ARGB32_Premultiplied);
        image.fill(QApplication::palette().color(QPalette::Window));
        QPainter painter(&image);
        const int height = options.size.height() / int(projects.size());
        int top = 0;
        for (int p = 0; p < projects.size(); ++p) {
            // Strips get height / count pixels and the last takes the rest: 800 pixels over 3
            // projects gives 266, 266 and 268.
            const int viewHeight = p + 1 == projects.size() ? options.size.height() - top : height;
            NodeViewWindow view(projects.at(p), 0);
            // The window is a stack object destroyed at the end of each iteration, so Qt must not
            // delete it on close.
            view.setAttribute(Qt::WA_DeleteOnClose, false);
            view.resize(options.size.width(), viewHeight);
            view.setExternalHeader(!options.internalHeader);
            for (Node *node : std::as_const(opened)) {
                if (node->project() == projects.at(p))
                    view.viewNode(node);
            }
            view.setLinearMode(!options.logMode);
            view.show();
            settle();
            painter.drawPixmap(0, top, view.grab());
            top += viewHeight;
        }
        painter.end();
        const AtomicFile::Result result =
            AtomicFile::write(options.output, [&image](QIODevice &out) { return image.save(&out, "PNG"); });
        written = result.written;
        if (!written)
            std::fprintf(stderr, "Can't write '%s': %s.\n", qPrintable(options.output), qPrintable(result.reason));
    }

    return allOpened && written ? 0 : 1;
}
