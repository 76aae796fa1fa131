#pragma once

#include "eventquery.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QToolButton;

// The find bar under a node view: the query, Previous and Next, and a note
// saying what the last search did. Enter finds the next event, Shift+Enter
// the previous one, Escape closes the bar. The view does the searching.
class FindBar : public QWidget
{
    Q_OBJECT

public:
    explicit FindBar(QWidget *parent = nullptr);

    QString query() const;
    QLineEdit *queryEdit() const { return m_query; }
    QString note() const;
    void setNote(const QString &note, bool problem = false);
    // Shows the bar with the query selected, ready to be typed over.
    void activate();

signals:
    void findRequested(FindDirection direction);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QLineEdit *m_query;
    QToolButton *m_previous;
    QToolButton *m_next;
    QToolButton *m_close;
    QLabel *m_note;
};
