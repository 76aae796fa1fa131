#pragma once

#include <QStringList>
#include <QStringView>

class QAbstractItemModel;
class QModelIndex;
class StreamWriter;

// Comma-separated values as RFC 4180 has them, written as they are made:
// UTF-8, rows ended by CR LF, and a field that holds a comma, a quote or a
// line end in quotes, its quotes doubled.
class CsvWriter
{
public:
    explicit CsvWriter(StreamWriter &out) : m_out(out) {}

    void field(QStringView text);
    void fields(const QStringList &texts);
    void endRow();

private:
    StreamWriter &m_out;
    bool m_rowStarted = false;
};

// Tables of item models as CSV: exactly the rows and columns the model
// offers, so that a filtering model in front of another exports what it
// shows.
namespace CsvExport {

// The text a cell shows: its display text, or for a cell that shows an
// icon instead, the icon's tool tip (the name it stands for).
QString cellText(const QModelIndex &index);

// The horizontal header texts after the leading ones.
void writeHeader(CsvWriter &csv, const QAbstractItemModel &model, const QStringList &leading = {});
// Every row, each after the leading fields. Returns false as soon as the
// output fails.
bool writeRows(CsvWriter &csv, StreamWriter &out, const QAbstractItemModel &model, const QStringList &leading = {});

}
