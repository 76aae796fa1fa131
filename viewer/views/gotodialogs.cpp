/*
 * Asks the user for a time or an event number on the view's current node, then hands the answer to
 * the view, which moves its list and chart there.
 */
#include "gotodialogs.h"

#include "eventlocate.h"
#include "node.h"
#include "nodeviewwindow.h"

#include <QInputDialog>
#include <QMessageBox>

namespace GoToDialogs {

void goToTime(QWidget *parent, NodeViewWindow &view)
{
    if (!view.currentNode())
        return;
    bool ok = false;
    const QString text = QInputDialog::getText(
        parent, QStringLiteral("Go to Time"),
        QStringLiteral("Time since the first event of %1 (ns, us, ms or s; us without a unit):")
            .arg(view.currentNode()->title()),
        QLineEdit::Normal, QString(), &ok);
    if (!ok)
        return;
    QString error;
    // When parsing yields no value, the box shows the message parseTraceTime wrote into error, and
    // nothing moves.
    const std::optional<qint64> time = parseTraceTime(text, &error);
    if (!time) {
        QMessageBox::warning(parent, QStringLiteral("Tessary"), error);
        return;
    }
    view.goToTime(*time);
}

void goToEvent(QWidget *parent, NodeViewWindow &view)
{
    if (!view.currentNode() || view.currentNode()->events().empty())
        return;
    const int count = int(view.currentNode()->events().size());
    bool ok = false;
    // The dialog counts events from 1 and bounds the entry to 1..count, so number - 1 is a valid
    // index: with 250 events, entering 250 goes to index 249.
    const int number = QInputDialog::getInt(parent, QStringLiteral("Go to Event"),
                                            QStringLiteral("Event number (#, 1 to %1):").arg(count), 1, 1, count, 1,
                                            &ok);
    if (ok)
        view.goToEvent(number - 1);
}

}
