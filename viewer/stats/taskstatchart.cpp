#include "taskstatchart.h"

#include "node.h"
#include "project.h"

#include <QPainter>
#include <QPaintEvent>
#include <QStyle>

namespace {

constexpr int BarLeft = 100;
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
    if (node && node != m_node)
        showNode(node);
}

void TaskStatChart::showNode(Node *node)
{
    forgetNode();
    m_node = node;
    if (node && node->project()) {
        m_nodeRemoving = connect(node->project(), &Project::nodeUnderRemoving, this, [this](Node *removed) {
            if (removed == m_node)
                forgetNode();
        });
        m_projectRemoving = connect(node->project(), &Project::projectUnderRemoving, this, &TaskStatChart::forgetNode);
    }
    update();
}

void TaskStatChart::forgetNode()
{
    disconnect(m_nodeRemoving);
    disconnect(m_projectRemoving);
    if (m_node) {
        m_node = nullptr;
        update();
    }
}

void TaskStatChart::paintEvent(QPaintEvent *event)
{
    if (!m_node)
        return;

    QPainter painter(this);
    painter.fillRect(event->rect(), style()->standardPalette().color(QPalette::Window));
    painter.setBrush(Qt::NoBrush);

    const int scale = width() - BarLeft - RightMargin;
    int row = 0;
    for (const QSharedPointer<Task> &task : m_node->tasks()) {
        const int y = FirstRowTop + RowHeight * row++;
        const int length = int(double(scale) * double(task->share()) / 100.0);

        painter.setPen(Qt::lightGray);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(BarLeft, y, scale, BarHeight);

        painter.setPen(Qt::black);
        painter.setBrush(QBrush(task->colour(), Qt::SolidPattern));
        painter.drawRect(BarLeft, y, length, BarHeight);
        painter.setBrush(Qt::NoBrush);

        painter.drawText(QRect(5, y, 90, RowHeight), Qt::AlignLeft,
                         QLatin1Char('[') + QString::number(task->id()) + QLatin1String("] ") + task->name());
        painter.drawText(QRect(105, y + 1, width() - 116, RowHeight), Qt::AlignRight,
                         QString::number(double(task->share()), 'f', 2) + QLatin1Char('%'));
    }
}
