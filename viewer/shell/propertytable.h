#pragma once

#include "traceritem.h"

class QTableWidget;

// The property browser's rows, made from an item's property list: the label
// in grey, the value with its icon and background; nothing can be edited or
// selected. Does nothing when the table is null or the item has no list for
// the category, and leaves the column headings as they are.
void showProperties(QTableWidget *table, TracerItem &item, int category, int data1, int data2);

// Replaces the table's rows with the list's.
void fillPropertyTable(QTableWidget &table, const PropertyList &rows);
