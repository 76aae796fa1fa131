/*
 * Changes one project's view numbers in place: openApart numbers a lone unnumbered view, close
 * shifts later numbers down.
 */
#include "viewnumbering.h"

int ViewNumbering::openApart()
{
    int next = 1;
    for (int &number : m_numbers) {
        if (number == 0) {
            number = next++;
            break;
        }
        ++next;
    }
    // [0] becomes [1] and returns 2; [1,2] returns 3; [] returns 0.
    return next > 1 ? next : 0;
}

void ViewNumbering::close(int closed)
{
    if (closed == 0)
        return;
    for (int &number : m_numbers) {
        if (number > closed)
            --number;
    }
    // Closing 2 turns [1,3] into [1,2]; a single remaining [1] becomes [0].
    if (m_numbers.size() == 1)
        m_numbers.first() = 0;
}
