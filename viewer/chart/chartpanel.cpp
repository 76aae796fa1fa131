/*
 * ChartPanel stacks the overview strip and the time ruler above the chart. It repaints both
 * whenever the chart's state, scroll position, time cursors or current node change. An event
 * filter on the chart's canvas passes the mouse position to the ruler.
 */
#include "chartpanel.h"

#include "eventchart.h"
#include "eventchartcanvas.h"
#include "node.h"
#include "overviewstrip.h"
#include "timeruler.h"
#include "viewroot.h"

#include <QMouseEvent>
#include <QScrollBar>
#include <QVBoxLayout>

ChartPanel::ChartPanel(EventChart *chart, QWidget *parent)
    : QWidget(parent), m_chart(chart), m_overview(new OverviewStrip(chart)), m_ruler(new TimeRuler(chart))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_overview, 0);
    layout->addWidget(m_ruler, 0);
    // Only the chart stretches; the strips keep their hinted heights.
    layout->addWidget(m_chart, 1);

    connect(m_chart, &EventChart::eventChartStateChanged, this, &ChartPanel::chartChanged);
    connect(m_chart->horizontalScrollBar(), &QScrollBar::valueChanged, this, &ChartPanel::chartChanged);
    connect(m_chart, &EventChart::timeCursorsChanged, this, &ChartPanel::chartChanged);
    connect(m_chart->root(), &ViewRoot::currentNodeWasChanged, this, &ChartPanel::chartChanged);
    m_chart->canvas()->installEventFilter(this);
}

// updateGeometry is called only when the hinted height has changed, so the layout is redone only
// then; the strips are repainted every time.
void ChartPanel::chartChanged()
{
    // The overview has a lane per node.
    if (m_overview->height() != m_overview->sizeHint().height())
        m_overview->updateGeometry();
    m_overview->update();
    m_ruler->update();
}

bool ChartPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_chart->canvas()) {
        if (event->type() == QEvent::MouseMove)
            m_ruler->setPointer(int(static_cast<QMouseEvent *>(event)->position().x()));
        else if (event->type() == QEvent::Leave)
            m_ruler->setPointer(std::nullopt);
    }
    // The filter never consumes an event, so the canvas still receives every one.
    return QWidget::eventFilter(watched, event);
}
