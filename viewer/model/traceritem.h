#pragma once

#include <QColor>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

class TracerItem;

// One row of the property browser. The icon is a resource path, empty for
// none; the background is invalid where the row has none of its own. A row
// with no label and no value is a blank row.
struct PropertyRow
{
    QString label;
    QString value;
    QString iconPath;
    QColor background;
};

using PropertyList = QList<PropertyRow>;

// One entry of the item tree and the entries below it, in their order. The
// shell makes a tree item of each: the text and icon shown, the category and
// the item selected with it.
struct TreeEntry
{
    QString text;
    QString iconPath;
    int category = 0;
    TracerItem *item = nullptr;
    QList<TreeEntry> children;
};

// Base of everything the user can select in the item tree; describes itself
// as rows of label and value.
class TracerItem : public QObject
{
    Q_OBJECT

public:
    enum TracerItemCategory {
        PROJECT = 1,
        NODE = 2,
        TASKS = 3,
        HUBS = 4,
        TASK = 6,
        HUB = 7,
        REMOTE_HUB = 8,
        TASK_EVENT_RANGE = 9,
        TASK_EVENT = 10,
        NO_ITEM = 255
    };

    // Item tree entries carry the category and the item pointer in column 0.
    static constexpr int CategoryRole = 64;
    static constexpr int ItemRole = 65;

    explicit TracerItem(int category, QObject *parent = nullptr)
        : QObject(parent), m_category(category) {}

    int category() const { return m_category; }

    // The property list of the item shown as category, with the event
    // indices data1 and data2 where the category takes them; nothing for a
    // category the item has no list for (the browser then stays as it is).
    virtual std::optional<PropertyList> properties(int category, int data1, int data2) = 0;

private:
    int m_category;
};
