#include "csvtext.h"

namespace CsvText {

// Walks the decoded text once with index i, building each field and appending a row at every CR
// LF.
Table parse(const QByteArray &bytes)
{
    const QString text = QString::fromUtf8(bytes);
    Table table;
    QStringList row;
    QString field;
    qsizetype i = 0;
    // On failure the table keeps the rows already completed, and error gives the problem with the
    // character index i.
    auto fail = [&table, &i](const char *what) {
        table.error = QStringLiteral("%1 at %2").arg(QLatin1String(what)).arg(i);
        return table;
    };
    while (i < text.size()) {
        if (text.at(i) == QLatin1Char('"')) {
            for (++i;; ++i) {
                if (i >= text.size())
                    return fail("unclosed quote");
                if (text.at(i) == QLatin1Char('"')) {
                    // Inside quotes, a doubled quote adds one literal quote and a single quote
                    // closes the field.
                    if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"')) {
                        field += QLatin1Char('"');
                        ++i;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += text.at(i);
            }
        } else {
            while (i < text.size() && text.at(i) != QLatin1Char(',') && text.at(i) != QLatin1Char('\r')) {
                if (text.at(i) == QLatin1Char('"') || text.at(i) == QLatin1Char('\n'))
                    return fail("quote or line feed in a bare field");
                field += text.at(i++);
            }
        }
        row.append(field);
        field.clear();
        // The last row must end in CR LF; for "a,b" with no line end the row is dropped and
        // parsing fails here.
        if (i >= text.size())
            return fail("row without CR LF");
        if (text.at(i) == QLatin1Char(',')) {
            ++i;
            continue;
        }
        // After a field only a comma or CR LF may follow, so "\"a\"b" or a lone CR fails.
        if (text.mid(i, 2) != QLatin1String("\r\n"))
            return fail("text after a field");
        i += 2;
        table.rows.append(row);
        row.clear();
    }
    // Empty input yields no rows and no error.
    return table;
}

}
