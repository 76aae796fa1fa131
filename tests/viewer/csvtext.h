#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>

// Reads CSV as RFC 4180 has it (UTF-8, CR LF between rows, quoted fields
// with doubled quotes), strictly: a bare LF, a quote inside an unquoted
// field or text after a closing quote makes it fail.
namespace CsvText {

struct Table
{
    QList<QStringList> rows;
    QString error;   // empty when the text was read whole
};

Table parse(const QByteArray &text);

}
