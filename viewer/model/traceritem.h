#pragma once

#include <QObject>

class QTableWidget;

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

    virtual void showProperties(int category, QTableWidget *table, int data1, int data2) = 0;

private:
    int m_category;
};
