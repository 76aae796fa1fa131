/*
 * Writes CSV into an in-memory QBuffer and reads it back with CsvText::parse to check round trips,
 * the exact quoting, and how model cells turn into text. The bytes come either from plain rows of
 * strings or from a model's header and rows. Each helper wraps the buffer in a StreamWriter with a
 * CsvWriter on top, inside an inner scope that ends before the buffer's bytes are taken.
 */
#include "csvexport.h"
#include "csvtext.h"
#include "streamwriter.h"

#include <QBuffer>
#include <QPixmap>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTest>

namespace {

QByteArray csvOf(const QList<QStringList> &rows)
{
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    {
        StreamWriter stream(out);
        CsvWriter csv(stream);
        for (const QStringList &row : rows) {
            // Each row is its fields followed by endRow. The exact bytes in quotingAsWritten show
            // that each row ends with CR LF.
            csv.fields(row);
            csv.endRow();
        }
    }
    return out.data();
}

QByteArray csvOf(const QAbstractItemModel &model, const QStringList &leadingHeaders, const QStringList &leading)
{
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    {
        StreamWriter stream(out);
        CsvWriter csv(stream);
        // The header starts with leadingHeaders and then lists the model's column labels, as row 0
        // of cellsShowTextOrTheirIconsName shows.
        CsvExport::writeHeader(csv, model, leadingHeaders);
        // Each model row is written after the values in leading, which gives it one extra column
        // per leading value.
        CsvExport::writeRows(csv, stream, model, leading);
    }
    return out.data();
}

// A model of three columns: text; an icon with its name as tool tip (the
// text empty); a tool tip without icon (the text empty).
QStandardItemModel *iconModel(QObject *parent)
{
    auto *model = new QStandardItemModel(0, 3, parent);
    model->setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Type, kind"), QStringLiteral("Note")});
    // A filled pixmap gives the type cell a non-null decoration, so the export has to fall back to
    // the tool tip for that cell.
    QPixmap icon(4, 4);
    icon.fill(Qt::red);
    for (int row = 0; row < 4; ++row) {
        auto *type = new QStandardItem;
        type->setData(icon, Qt::DecorationRole);
        type->setToolTip(QStringLiteral("TYPE_%1").arg(row));
        auto *note = new QStandardItem;
        // A tool tip without an icon is not used, so the note column comes out as an empty field.
        note->setToolTip(QStringLiteral("only a tool tip"));
        model->appendRow({new QStandardItem(QStringLiteral("row %1").arg(row)), type, note});
    }
    return model;
}

}

class TestCsvExport : public QObject
{
    Q_OBJECT

private slots:
    void fieldsReadBack_data();
    void fieldsReadBack();
    void quotingAsWritten();
    void cellsShowTextOrTheirIconsName();
    void rowsOfAFilteringModel();
};

void TestCsvExport::fieldsReadBack_data()
{
    QTest::addColumn<QStringList>("row");

    QTest::newRow("plain") << QStringList{"1", "Ts (usec)", "L1_TASK_SWITCH"};
    QTest::newRow("comma") << QStringList{"a,b", ",", "x"};
    QTest::newRow("quotes") << QStringList{"\"", "say \"hi\"", "\"\"\""};
    QTest::newRow("line ends inside") << QStringList{"one\r\ntwo", "lf\nonly", "cr\ronly"};
    QTest::newRow("empty fields") << QStringList{"", "", ""};
    QTest::newRow("blanks kept") << QStringList{" lead", "trail ", " "};
    // These include a non-ASCII Latin letter, a CJK character next to a comma and quotes, and a
    // character outside the BMP, which QString holds as a surrogate pair.
    QTest::newRow("not ASCII") << QStringList{"5 \u00b5s", "\u4e2d, \"\u00e9\"", QString::fromUcs4(U"\U0001F600")};
    QTest::newRow("one field") << QStringList{"[1] A \"quoted\", node"};
}

void TestCsvExport::fieldsReadBack()
{
    QFETCH(QStringList, row);
    // A second row follows, so the parser must find the correct end of the first row even when a
    // field holds line ends.
    const QList<QStringList> rows{row, {"next", "row"}};
    const CsvText::Table table = CsvText::parse(csvOf(rows));
    QCOMPARE(table.error, QString());
    QCOMPARE(table.rows, rows);
}

void TestCsvExport::quotingAsWritten()
{
    // In this example, "b,c" is quoted for its comma, d"e is quoted with its quote doubled, the
    // empty last field leaves a trailing comma, and every row ends with CR LF.
    QCOMPARE(csvOf({{"a", "b,c", "d\"e", ""}, {"x"}}), QByteArray("a,\"b,c\",\"d\"\"e\",\r\nx\r\n"));
}

void TestCsvExport::cellsShowTextOrTheirIconsName()
{
    QObject owner;
    QStandardItemModel *model = iconModel(&owner);
    const CsvText::Table table = CsvText::parse(csvOf(*model, {"Node"}, {"[1] N"}));
    QCOMPARE(table.error, QString());
    // Five rows: the header and the model's four rows.
    QCOMPARE(table.rows.size(), 5);
    QCOMPARE(table.rows.at(0), (QStringList{"Node", "Name", "Type, kind", "Note"}));
    // Table row 2 is model row 1. The icon cell gives its tool tip TYPE_1, and the note cell is
    // empty.
    QCOMPARE(table.rows.at(2), (QStringList{"[1] N", "row 1", "TYPE_1", ""}));
}

// Exactly the rows a model in front of the table shows.
void TestCsvExport::rowsOfAFilteringModel()
{
    QObject owner;
    QSortFilterProxyModel filter;
    filter.setSourceModel(iconModel(&owner));
    filter.setFilterKeyColumn(0);
    // The pattern keeps "row 1" and "row 3" out of the four rows, so the export must go through
    // the proxy and not its source model.
    filter.setFilterRegularExpression(QStringLiteral("row [13]"));
    // Empty lists add no leading column to either the header or the rows.
    const CsvText::Table table = CsvText::parse(csvOf(filter, {}, {}));
    QCOMPARE(table.error, QString());
    QCOMPARE(table.rows, (QList<QStringList>{{"Name", "Type, kind", "Note"}, {"row 1", "TYPE_1", ""},
                                             {"row 3", "TYPE_3", ""}}));
}

QTEST_MAIN(TestCsvExport)
#include "tst_csvexport.moc"
