#pragma once

#include <QList>

// The numbers of one project's node views, in the order the views were
// created: a lone view has no number (0), several are numbered 1, 2, 3 ...
// The numbers show in the views' titles.
class ViewNumbering
{
public:
    explicit ViewNumbering(const QList<int> &numbers) : m_numbers(numbers) {}

    const QList<int> &numbers() const { return m_numbers; }

    // A further view is opened apart: a lone view becomes 1. Returns the new
    // view's number, 0 when it is the project's first view.
    int openApart();

    // The view numbered closed has gone (it is not among the numbers): the
    // views after it move up, and a lone view left loses its number.
    void close(int closed);

private:
    QList<int> m_numbers;
};
