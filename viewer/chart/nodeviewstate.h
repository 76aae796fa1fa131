#pragma once

#include <QMap>
#include <QSharedPointer>
#include <QString>

class EventListModel;
class Node;

// What one view shows of one of its nodes: the events in the list, the
// events last painted in the chart and the selection (-1: none).
struct NodeViewState
{
    int listFirst = 0;
    int listLast = 0;
    int chartFirst = -1;
    int chartLast = -1;
    int selFirst = -1;
    int selLast = -1;
    Node *node = nullptr;
    QSharedPointer<EventListModel> eventListModel;
};

// A view's states, keyed by the node's file name.
using NodeViewStates = QMap<QString, NodeViewState>;
