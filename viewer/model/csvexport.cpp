/*
 * Writes item-model tables as CSV through a StreamWriter. CsvWriter puts a comma before every
 * field except a row's first, which m_rowStarted tracks; endRow writes CR LF and resets that flag.
 * A field is written bare unless it holds a comma, a quote or a line end, in which case it is
 * quoted and each quote inside is doubled. CsvExport writes a header row, then one row per model
 * row, each row led by the same leading fields.
 */
#include "csvexport.h"

#include "streamwriter.h"

#include <QAbstractItemModel>

namespace {

bool needsQuotes(QStringView text)
{
    for (const QChar c : text) {
        if (c == QLatin1Char(',') || c == QLatin1Char('"') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            return true;
    }
    return false;
}

bool isAscii(QStringView text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

// Numbers and names of the trace are plain ASCII: written without a copy.
void writeText(StreamWriter &out, QStringView text)
{
    // ASCII text goes out one byte per code unit, since each code unit below 0x80 is already its
    // own UTF-8 byte; any other text is converted to UTF-8 as a whole.
    if (isAscii(text)) {
        for (const QChar c : text)
            out.put(char(c.unicode()));
    } else {
        out.write(text.toUtf8());
    }
}

}

void CsvWriter::field(QStringView text)
{
    if (m_rowStarted)
        m_out.put(',');
    m_rowStarted = true;
    if (!needsQuotes(text)) {
        writeText(m_out, text);
        return;
    }
    m_out.put('"');
    qsizetype from = 0;
    // Each slice ends with the quote it found, and one more quote is put after it, which doubles
    // it. Example: a"b gives the slice a" plus a quote, then b, so the output is "a""b".
    for (qsizetype at = text.indexOf(QLatin1Char('"')); at >= 0; at = text.indexOf(QLatin1Char('"'), from)) {
        writeText(m_out, text.sliced(from, at + 1 - from));
        m_out.put('"');
        from = at + 1;
    }
    writeText(m_out, text.sliced(from));
    m_out.put('"');
}

void CsvWriter::fields(const QStringList &texts)
{
    for (const QString &text : texts)
        field(text);
}

void CsvWriter::endRow()
{
    m_out.write("\r\n");
    m_rowStarted = false;
}

namespace CsvExport {

QString cellText(const QModelIndex &index)
{
    const QString text = index.data(Qt::DisplayRole).toString();
    // A cell with text, or a cell with no decoration, gives its display text even when that text
    // is empty; only an empty cell that has a decoration falls back to the tool tip.
    if (!text.isEmpty() || !index.data(Qt::DecorationRole).isValid())
        return text;
    return index.data(Qt::ToolTipRole).toString();
}

void writeHeader(CsvWriter &csv, const QAbstractItemModel &model, const QStringList &leading)
{
    csv.fields(leading);
    for (int column = 0; column < model.columnCount(); ++column)
        csv.field(model.headerData(column, Qt::Horizontal, Qt::DisplayRole).toString());
    csv.endRow();
}

bool writeRows(CsvWriter &csv, StreamWriter &out, const QAbstractItemModel &model, const QStringList &leading)
{
    const int rows = model.rowCount();
    const int columns = model.columnCount();
    // out.ok() is checked before each row, so a failure ends the export at the next row boundary
    // and the row in progress is still finished.
    for (int row = 0; row < rows && out.ok(); ++row) {
        csv.fields(leading);
        for (int column = 0; column < columns; ++column)
            csv.field(cellText(model.index(row, column)));
        csv.endRow();
    }
    return out.ok();
}

}
