#include "warningbox.h"

#include <QMessageBox>
#include <QStringList>

namespace {

// Warnings listed in an open box's details. Beyond this they are only
// counted, so that a flood of failures costs no more than this list.
constexpr qsizetype MaxListedWarnings = 1000;

class OpenBox
{
public:
    explicit OpenBox(const QString &message)
        : m_box(QMessageBox::Warning, QStringLiteral("Tessary"), message, QMessageBox::Ok)
    {
    }

    void exec() { m_box.exec(); }

    void add(const QString &message)
    {
        ++m_further;
        if (m_listed.size() < MaxListedWarnings) {
            m_listed.append(message);
            m_box.setDetailedText(m_listed.join(QLatin1Char('\n')));
        }
        m_box.setInformativeText(
            m_further == m_listed.size()
                ? QStringLiteral("Further warnings: %1 (see Show Details).").arg(m_further)
                : QStringLiteral("Further warnings: %1 (the first %2 in Show Details).").arg(m_further).arg(m_listed.size()));
    }

private:
    QMessageBox m_box;
    QStringList m_listed;
    qsizetype m_further = 0;
};

OpenBox *openBox = nullptr;

}

void showWarningBox(const QString &message)
{
    if (openBox) {
        openBox->add(message);
        return;
    }
    OpenBox box(message);
    openBox = &box;
    box.exec();
    openBox = nullptr;
}
