/*
 * Provides a one-line find bar: a query field, previous and next buttons, a note label and a close
 * button. It does no searching itself. Return, Enter and the two buttons emit findRequested with a
 * direction, and the receiver answers through setNote. Editing the query clears the note.
 */
#include "findbar.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace {

// Shown as the query field's tool tip, so the syntax is one hover away.
const char *const QueryHelp =
    "Words find task, hub, service and event type names.\n"
    "task:X  hub:X  service:X  type:X  (a name or an id)\n"
    "marker:N (a user marker's value)  arg:N  arg1:N  arg2:N\n"
    "-term leaves out what the term finds; \"quotes\" keep blanks.";

}

FindBar::FindBar(QWidget *parent)
    : QWidget(parent), m_query(new QLineEdit), m_previous(new QToolButton), m_next(new QToolButton),
      m_close(new QToolButton), m_note(new QLabel)
{
    m_query->setPlaceholderText(QStringLiteral("Find events: task:Worker type:switch marker:7 ..."));
    m_query->setToolTip(QString::fromLatin1(QueryHelp));
    m_query->setClearButtonEnabled(true);
    m_previous->setIcon(QIcon(QStringLiteral(":/interface/resources/find_previous_24.png")));
    m_previous->setToolTip(QStringLiteral("Find Previous (Shift+F3)"));
    m_previous->setAutoRaise(true);
    m_next->setIcon(QIcon(QStringLiteral(":/interface/resources/find_next_24.png")));
    m_next->setToolTip(QStringLiteral("Find Next (F3)"));
    m_next->setAutoRaise(true);
    m_close->setIcon(QIcon(QStringLiteral(":/interface/resources/close_16.png")));
    m_close->setToolTip(QStringLiteral("Close the find bar (Esc)"));
    m_close->setAutoRaise(true);
    // The minimum width is measured on a long sample note, so the query field does not change
    // width as notes come and go.
    m_note->setMinimumWidth(m_note->fontMetrics().horizontalAdvance(QStringLiteral("Wrapped to the top; #00000000")));

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    layout->addWidget(new QLabel(QStringLiteral("Find:")));
    layout->addWidget(m_query, 1);
    layout->addWidget(m_previous);
    layout->addWidget(m_next);
    layout->addWidget(m_note);
    layout->addWidget(m_close);

    // textEdited fires only for the user's edits, not for setText, so a note about the previous
    // query disappears as soon as the user types.
    connect(m_query, &QLineEdit::textEdited, this, [this] { setNote(QString()); });
    connect(m_previous, &QToolButton::clicked, this, [this] { emit findRequested(FindDirection::Previous); });
    connect(m_next, &QToolButton::clicked, this, [this] { emit findRequested(FindDirection::Next); });
    connect(m_close, &QToolButton::clicked, this, &QWidget::hide);
}

QString FindBar::query() const
{
    return m_query->text();
}

QString FindBar::note() const
{
    return m_note->text();
}

void FindBar::setNote(const QString &note, bool problem)
{
    m_note->setText(note);
    // Problem notes are shown in red; otherwise the style sheet is cleared back to the default
    // colour.
    m_note->setStyleSheet(problem ? QStringLiteral("color: #b00000;") : QString());
}

void FindBar::activate()
{
    show();
    m_query->setFocus(Qt::ShortcutFocusReason);
    // Selecting all the text lets typing replace the previous query.
    m_query->selectAll();
}

void FindBar::keyPressEvent(QKeyEvent *event)
{
    // Keys the query field leaves unhandled reach this handler; Shift with Return or Enter
    // searches backwards.
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        emit findRequested(event->modifiers().testFlag(Qt::ShiftModifier) ? FindDirection::Previous
                                                                          : FindDirection::Next);
        return;
    case Qt::Key_Escape:
        hide();
        return;
    default:
        // Any other key goes to the base class.
        QWidget::keyPressEvent(event);
    }
}
