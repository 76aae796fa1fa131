#include "snapshotcommand.h"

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
#include <QTreeWidgetItem>

#include <cstdio>

namespace {

struct SnapshotOptions
{
    QString output;
    bool logMode = false;
    bool internalHeader = false;
    QSize size{1280, 800};
    QStringList traces;
};

bool parseSize(const QString &text, QSize &size)
{
    static const QRegularExpression pattern(QStringLiteral("^([0-9]{1,5})x([0-9]{1,5})$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return false;
    size = QSize(match.captured(1).toInt(), match.captured(2).toInt());
    return size.width() > 0 && size.height() > 0;
}

bool parseArguments(const QStringList &arguments, SnapshotOptions &options)
{
    if (arguments.size() < 3)
        return false;
    options.output = arguments.at(2);
    for (int i = 3; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (argument == QLatin1String("--log")) {
            options.logMode = true;
        } else if (argument == QLatin1String("--internal-header")) {
            options.internalHeader = true;
        } else if (argument == QLatin1String("--size")) {
            if (++i >= arguments.size() || !parseSize(arguments.at(i), options.size))
                return false;
        } else if (argument.startsWith(QLatin1String("--"))) {
            return false;
        } else {
            options.traces.append(argument);
        }
    }
    return !options.output.isEmpty() && !options.traces.isEmpty();
}

void writeError(const QString &message)
{
    std::fprintf(stderr, "%s\n", qPrintable(message));
}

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
    if (!parseArguments(arguments, options)) {
        std::fputs("Usage: Tessary --snapshot OUT.png [--log] [--internal-header] [--size WxH] TRACE...\n", stderr);
        return 2;
    }

    // The projects' tree items hang under treeRoot: it outlives the workspace.
    QTreeWidgetItem treeRoot;
    Workspace workspace;
    workspace.setMessageSink(&writeError);
    bool allOpened = true;
    QList<Project *> projects;
    QList<Node *> opened;
    for (const QString &trace : std::as_const(options.traces)) {
        Node *node = workspace.openNode(QDir::current().absoluteFilePath(trace), &treeRoot, Workspace::FROM_CMDLINE);
        if (!node) {
            allOpened = false;
            continue;
        }
        opened.append(node);
        if (!projects.contains(node->project()))
            projects.append(node->project());
    }

    bool written = false;
    if (!projects.isEmpty()) {
        QImage image(options.size, QImage::Format_ARGB32_Premultiplied);
        image.fill(QApplication::palette().color(QPalette::Window));
        QPainter painter(&image);
        const int height = options.size.height() / int(projects.size());
        int top = 0;
        for (int p = 0; p < projects.size(); ++p) {
            const int viewHeight = p + 1 == projects.size() ? options.size.height() - top : height;
            NodeViewWindow view(projects.at(p), 0);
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
        written = image.save(options.output, "PNG");
        if (!written)
            std::fprintf(stderr, "Can't write '%s'.\n", qPrintable(options.output));
    }

    return allOpened && written ? 0 : 1;
}
