/*
 * Fills the two-column property browser table from an item's property list, with the label in
 * column 0 and the value in column 1.
 */
#include "propertytable.h"

#include <QBrush>
#include <QIcon>
#include <QTableWidget>

void showProperties(QTableWidget *table, TracerItem &item, int category, int data1, int data2)
{
    if (!table)
        return;
    if (const std::optional<PropertyList> rows = item.properties(category, data1, data2))
        fillPropertyTable(*table, *rows);
}

void fillPropertyTable(QTableWidget &table, const PropertyList &rows)
{
    // clearContents keeps the headings; the row count then matches the list exactly, so rows left
    // from a longer earlier list go.
    table.clearContents();
    table.setRowCount(int(rows.size()));
    for (int row = 0; row < rows.size(); ++row) {
        const PropertyRow &property = rows.at(row);
        auto *labelItem = new QTableWidgetItem(property.label);
        labelItem->setForeground(QBrush(Qt::darkGray, Qt::SolidPattern));
        labelItem->setFlags(Qt::ItemIsEnabled);
        auto *valueItem = new QTableWidgetItem(QIcon(property.iconPath), property.value);
        valueItem->setFlags(Qt::ItemIsEnabled);
        // An invalid colour leaves the table's own background.
        if (property.background.isValid())
            valueItem->setBackground(property.background);
        table.setItem(row, 0, labelItem);
        table.setItem(row, 1, valueItem);
    }
    table.resizeRowsToContents();
    table.resizeColumnToContents(0);
}
