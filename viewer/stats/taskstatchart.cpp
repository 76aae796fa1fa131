/*
 * Draws one horizontal bar per task of the followed node, each filled to the task's share of 100%.
 * showNode and forgetNode keep three connections: the project's removal signals make the chart
 * drop the node, and appended events repaint it. paintEvent first finds the widest label to place
 * the bars, then lays tasks out in fixed-height rows from the top.
 */
#include "taskstatchart.h"

#include "node.h"
#include "project.h"

#include <QPaintEvent>
#include <QPainter>
#include <QStyle>

#include <algorithm>

namespace {

constexpr int BarLeft = 100;
constexpr int LabelLeft = 5;
constexpr int LabelGap = 10;
constexpr int RightMargin = 8;
constexpr int FirstRowTop = 6;
constexpr int RowHeight = 18;
constexpr int BarHeight = 16;

}

TaskStatChart::TaskStatChart(QWidget *parent)
    : QWidget(parent)
{
}

void TaskStatChart::on_curTracerItem_Changed(TracerItem *tracerItem, int category, int, int)
{
    if (category == TracerItem::NODE)
        showNode(static_cast<Node *>(tracerItem));
}

void TaskStatChart::on_curNode_Changed(Node *node, NodeViewWindow *)
{
    // A null node keeps the one shown, and the node already shown isn't connected again.
    if (node && node != m_node)
        showNode(node);
}

void TaskStatChart::showNode(Node *node)
{
    // The old connections go first, so a switch never leaves the chart listening to two nodes.
    forgetNode();
    m_node = node;
    if (node && node->project()) {
        m_nodeRemoving = connect(node->project(), &Project::nodeUnderRemoving, this, [this](Node *removed) {
            if (removed == m_node)
                forgetNode();
        });
        m_projectRemoving = connect(node->project(), &Project::projectUnderRemoving, this, &TaskStatChart::forgetNode);
        m_nodeGrew = connect(node, &Node::eventsAppended, this, qOverload<>(&TaskStatChart::update));
    }
    update();
}

void TaskStatChart::forgetNode()
{
    // Disconnecting an empty or broken connection does nothing, so forgetNode may run any number
    // of times.
    disconnect(m_nodeRemoving);
    disconnect(m_projectRemoving);
    disconnect(m_nodeGrew);
    if (m_node) {
        m_node = nullptr;
        update();
    }
}

void TaskStatChart::paintEvent(QPaintEvent *event)
{
    // With no node nothing is painted, not even the background.
    if (!m_node)
        return;

    QPainter painter(this);
    painter.fillRect(event->rect(), style()->standardPalette().color(QPalette::Window));
    painter.setBrush(Qt::NoBrush);

    // The bars start right of the longest label, never left of BarLeft.
    const auto label = [](const Task &task) {
        return QLatin1Char('[') + QString::number(task.id()) + QLatin1String("] ") + task.name();
    };
    int labelWidth = 0;
    for (const QSharedPointer<Task> &task : m_node->tasks())
        labelWidth = std::max(labelWidth, painter.fontMetrics().horizontalAdvance(label(*task)));
    // A 150-pixel label puts the bars at 165; a 40-pixel one leaves them at 100.
    const int barLeft = std::max(BarLeft, LabelLeft + labelWidth + LabelGap);
    const int scale = std::max(0, width() - barLeft - RightMargin);
    int row = 0;
    for (const QSharedPointer<Task> &task : m_node->tasks()) {
        const int y = FirstRowTop + RowHeight * row++;
        // The share is a percentage, truncated to pixels: 25 on a 400-pixel scale gives 100.
        const int length = int(double(scale) * double(task->share()) / 100.0);

        painter.setPen(Qt::lightGray);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(barLeft, y, scale, BarHeight);

        painter.setPen(Qt::black);
        painter.setBrush(QBrush(task->colour(), Qt::SolidPattern));
        painter.drawRect(barLeft, y, length, BarHeight);
        painter.setBrush(Qt::NoBrush);

        painter.drawText(QRect(LabelLeft, y, labelWidth, RowHeight), Qt::AlignLeft, label(*task));
        painter.drawText(QRect(barLeft + 5, y + 1, std::max(0, scale - 8), RowHeight), Qt::AlignRight,
                         QString::number(double(task->share()), 'f', 2) + QLatin1Char('%'));
    }
}
