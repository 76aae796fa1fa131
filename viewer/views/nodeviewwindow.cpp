/*
 * Builds a node view: a node combo and the current node's event list on the left, and an event
 * chart of every viewed node on the right, in a splitter above a hidden find bar. Each viewed node
 * keeps a NodeViewState keyed by file name, holding its list model, its first and last visible
 * event and its selection; switching nodes swaps the list's model and restores that state. List
 * and chart speak in event numbers, converted through the model's filter by rowOfEvent and
 * eventOfRow. Guard flags stop list-to-chart and chart-to-list signals from echoing back. The
 * constructor runs its steps in order, each using widgets the one before made.
 */
#include "nodeviewwindow.h"

#include "eventlistcolumns.h"
#include "chartpanel.h"
#include "eventlistmodel.h"
#include "eventlocate.h"
#include "findbar.h"
#include "node.h"
#include "project.h"
#include "viewmenus.h"
#include "resizewatch.h"
#include "viewroot.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QMdiArea>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

// The view's icons live in this static library; referencing them keeps the
// linker from dropping them. Must stay outside any namespace.
void initViewResources()
{
    Q_INIT_RESOURCE(views);
}

namespace {

// Height of every list row in pixels; rowsInList divides the viewport height by it, so it must
// match the header's default section size.
constexpr int ListRowHeight = 18;

}

NodeViewWindow::NodeViewWindow(Project *project, int viewNumber, QWidget *parent)
    : ViewWindow(NodeView, parent), m_project(project), m_root(new ViewRoot), m_viewNumber(viewNumber)
{
    // Called for every view, so the icons loaded in createWidgets resolve even for the first view.
    initViewResources();
    createWidgets();
    layoutWidgets();
    updateTitle();
    // Signals are connected last, so no slot runs before the widgets and the title exist.
    connectSignals();
}

NodeViewWindow::~NodeViewWindow()
{
    // Listeners hear of the close while the widgets and states still exist; disconnect then cuts
    // every signal of this view during teardown.
    emit viewClosing(this);
    disconnect();
    // The list and the chart go before the models and rows they show.
    delete widget();
}

void NodeViewWindow::createWidgets()
{
    // The action's text is filled in by updateTitle; triggering it activates this window in the
    // MDI area.
    m_viewAction = new QAction(QIcon(QStringLiteral(":/interface/resources/view_16.png")), QString(), this);

    m_nodeCombo = new QComboBox;

    m_closeNodeBtn = new QPushButton;
    m_closeNodeBtn->setIcon(QIcon(QStringLiteral(":/interface/resources/close_16.png")));
    m_closeNodeBtn->setFlat(true);
    m_closeNodeBtn->setFixedSize(24, 24);
    m_closeNodeBtn->setToolTip(QStringLiteral("Close Node"));

    m_nodeCountLabel = new QLabel(QStringLiteral("0"));
    m_nodeCountLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_nodeCountLabel->setMargin(6);
    m_nodeCountLabel->setScaledContents(true);
    m_nodeCountLabel->setToolTip(QStringLiteral("Number of open Nodes in the View"));

    m_eventList = new QTableView;
    m_eventList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_eventList->verticalHeader()->hide();
    // Fixed row sizing keeps every row ListRowHeight tall, which lets rowsInList count the visible
    // rows by division.
    m_eventList->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_eventList->verticalHeader()->setDefaultSectionSize(ListRowHeight);
    m_eventList->horizontalHeader()->setStretchLastSection(true);

    // Right clicks arrive as customContextMenuRequested, handled by on_eventListMenuRequested.
    m_eventList->setContextMenuPolicy(Qt::CustomContextMenu);

    // The chart reads the view's root and every node's state through pointers; both are members,
    // and the destructor deletes the widgets first, so they outlive the chart.
    m_chart = new EventChart(m_root.data(), &m_nodeStates, m_project->path());
    m_findBar = new FindBar;
    // Stays hidden until showFindBar or find opens it.
    m_findBar->hide();
}

void NodeViewWindow::layoutWidgets()
{
    auto *panel = new QWidget;
    auto *panelLayout = new QVBoxLayout(panel);
    panelLayout->setSpacing(2);
    panelLayout->setContentsMargins(2, 2, 2, 2);
    auto *nodeBar = new QHBoxLayout;
    nodeBar->addWidget(m_nodeCountLabel, 0);
    nodeBar->addWidget(m_nodeCombo, 1);
    nodeBar->addWidget(m_closeNodeBtn, 0);
    panelLayout->addLayout(nodeBar);
    panelLayout->addWidget(m_eventList, 1);
    // Starting size of the left panel; its stretch factor of 0 gives any extra width to the chart.
    panel->resize(310, 200);

    m_splitter = new QSplitter;
    m_splitter->addWidget(panel);
    m_splitter->addWidget(new ChartPanel(m_chart));
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    auto *content = new QWidget;
    auto *contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(0);
    contentLayout->addWidget(m_splitter, 1);
    contentLayout->addWidget(m_findBar, 0);
    setWidget(content);

    resize(700, 500);
    setWindowIcon(QIcon(QStringLiteral(":/interface/resources/node_view_16.png")));
    setWindowFlags(Qt::Tool | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint);
    // Closing deletes the view, which emits viewClosing from the destructor.
    setAttribute(Qt::WA_DeleteOnClose);
}

void NodeViewWindow::connectSignals()
{
    connect(m_project, &Project::nodeUnderRemoving, this, &NodeViewWindow::on_nodeUnderRemoving);
    connect(m_project, &Project::projectUnderRemoving, this, &NodeViewWindow::on_projectUnderRemoving);
    // The combo reports an index; the lambda turns it into the item's title, which
    // on_currentIndexChanged looks up again.
    connect(m_nodeCombo, &QComboBox::currentIndexChanged, this,
            [this](int index) { on_currentIndexChanged(m_nodeCombo->itemText(index)); });
    connect(m_closeNodeBtn, &QPushButton::clicked, this, &NodeViewWindow::on_closeNodeBtn_clicked);
    // Every change of the root's current node, including the re-emit in makeCurrent, arrives in
    // on_currentNodeWasChanged.
    connect(m_root.data(), &ViewRoot::currentNodeWasChanged, this, &NodeViewWindow::on_currentNodeWasChanged);
    connect(m_viewAction, &QAction::triggered, this, &NodeViewWindow::on_action_View_triggered);
    connect(m_chart, &EventChart::eventChartStateChanged, this, &NodeViewWindow::on_eventChartStateChanged);
    connect(m_chart, &EventChart::selectionWasChanged, this, &NodeViewWindow::on_selectionWasChangedOutside);
    // Selections go from the list to the chart and come back through
    // on_selectionWasChangedOutside; the flags set in those slots stop the round trip from
    // repeating.
    connect(this, &NodeViewWindow::selectionWasChanged, m_chart, &EventChart::on_selectionWasChangedOutside);
    // Scrolling also runs both ways: the list's scroll bar feeds on_eventListScrolled, the chart's
    // scroll feeds on_eventChartScrolled.
    connect(m_eventList->verticalScrollBar(), &QScrollBar::valueChanged, this, &NodeViewWindow::on_eventListScrolled);
    connect(this, &NodeViewWindow::eventListScrolled, m_chart, &EventChart::on_eventListScrolled);
    connect(m_chart, &EventChart::eventChartScrolled, this, &NodeViewWindow::on_eventChartScrolled);
    connect(m_chart, &EventChart::rowMenuRequested, this, &NodeViewWindow::on_rowMenuRequested);
    connect(m_eventList, &QTableView::customContextMenuRequested, this, &NodeViewWindow::on_eventListMenuRequested);
    connect(m_findBar, &FindBar::findRequested, this, &NodeViewWindow::find);
    // The layout gives the list its height after the window's own resize,
    // and a fresh view or tab only once it is shown: the rows the list shows,
    // which the chart leaves unhatched, are counted again at every change.
    watchResize(m_eventList->viewport(), [this] {
        // Example: scroll value 40 and a 180-pixel viewport give row 40 + 10 = 50, and listLast
        // becomes the event of row 50.
        if (NodeViewState *state = currentState()) {
            state->listLast = eventOfRow(m_eventList->verticalScrollBar()->value() + rowsInList());
            m_chart->viewport()->update();
        }
    });
}

void NodeViewWindow::updateTitle()
{
    QString title = m_project->path();
    // View 0 is titled with the bare project path; view 2 becomes "path (2)".
    if (m_viewNumber != 0)
        title += QStringLiteral(" (") + QString::number(m_viewNumber) + QLatin1Char(')');
    setWindowTitle(title);
    // The view's menu action shows the same text as the window.
    m_viewAction->setText(title);
}

void NodeViewWindow::setViewNumber(int viewNumber)
{
    m_viewNumber = viewNumber;
    updateTitle();
}

int NodeViewWindow::nodeCount() const
{
    return m_root->childCount();
}

void NodeViewWindow::updateNodeCount()
{
    m_nodeCountLabel->setText(QString::number(m_root->childCount()));
}

int NodeViewWindow::rowsInList() const
{
    // Counts only whole rows: a 190-pixel viewport holds 10 rows of 18 pixels, and the partial
    // eleventh is dropped.
    return m_eventList->viewport()->height() / ListRowHeight;
}

int NodeViewWindow::rowOfEvent(int event) const
{
    // Without an EventListModel, rows and events are taken to be the same numbers.
    const auto *model = qobject_cast<const EventListModel *>(m_eventList->model());
    return model ? model->rows().rowAtOrAfter(event) : event;
}

int NodeViewWindow::eventOfRow(int row) const
{
    const auto *model = qobject_cast<const EventListModel *>(m_eventList->model());
    // When the filter shows every event, row and event numbers coincide and no lookup is needed.
    if (!model || model->rows().showsEveryEvent())
        return row;
    const EventRows &rows = model->rows();
    // An out-of-range row is clamped, so a row past the end, such as value + rowsInList, maps to
    // the last shown event; an empty filtered list gives 0.
    return rows.count() == 0 ? 0 : rows.eventAt(std::clamp(row, 0, rows.count() - 1));
}

NodeViewState *NodeViewWindow::currentState()
{
    // Uses the root's current node, not m_currentNode; the result is null when there is no current
    // node or it has no state in this view.
    Node *node = m_root->currentNode();
    if (!node)
        return nullptr;
    const auto it = m_nodeStates.find(node->fileName());
    return it == m_nodeStates.end() ? nullptr : &*it;
}

void NodeViewWindow::makeCurrent(Node *node)
{
    // Re-emitting for the node that is already current makes on_currentNodeWasChanged run either
    // way, restoring its list position and selection.
    if (m_root->currentNode() != node)
        m_root->setCurrentNode(node);
    else
        emit m_root->currentNodeWasChanged(node);
}

void NodeViewWindow::viewNode(Node *node)
{
    if (!node)
        return;
    if (!m_project->hasNode(node->fileName()))
        throw QStringLiteral("Node '%1' doesn't belong to this Project and can't be viewed.").arg(node->fileName());

    // A node viewed already is only selected in the combo; the combo's index signal then makes it
    // current.
    if (m_nodeStates.contains(node->fileName())) {
        const int index = m_nodeCombo->findText(node->title(), Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (index >= 0)
            m_nodeCombo->setCurrentIndex(index);
    } else {
        // A new node gets its own list model, stored under its file name.
        NodeViewState state;
        state.node = node;
        state.eventListModel = QSharedPointer<EventListModel>::create(node);
        m_nodeStates.insert(node->fileName(), state);

        m_nodeCombo->addItem(QIcon(QStringLiteral(":/interface/resources/node_view_16.png")), node->title(),
                             node->fileName());
        // makeCurrent below makes the node current in any case, after the root holds it.
        m_nodeCombo->setCurrentIndex(m_nodeCombo->count() - 1);

        // From here the state is worked on through the map's own entry, not the local copy.
        NodeViewState &added = m_nodeStates[node->fileName()];
        showModelOf(added);
        // listLast starts at the number of rows that fit, as if the list were scrolled to the top.
        added.listLast = rowsInList();

        m_root->addNode(node);
        makeCurrent(node);
        // The chart gets a row for the new node and is repainted.
        m_chart->relayout();
        m_chart->viewport()->update();

        // Wide enough for the largest numbers of every node shown; the
        // first node sets the widths afresh.
        const QList<int> widths = eventListColumnWidths(eventListExtremes(*node), m_eventList->fontMetrics());
        for (int column = 0; column < widths.size(); ++column) {
            // For the first node the kept width is 0, so its own widths apply; later nodes only
            // widen columns: a kept 80 with a needed 60 stays 80.
            const int kept = m_nodeStates.size() == 1 ? 0 : m_eventList->columnWidth(column);
            m_eventList->setColumnWidth(column, std::max(kept, widths.at(column)));
        }
    }
    updateNodeCount();
    // Emitted for nodes viewed already too, although their count did not change.
    emit viewedNodesWasRecounted(this);
}

void NodeViewWindow::showModelOf(const NodeViewState &state)
{
    EventListModel *model = state.eventListModel.data();
    // Returning early when the list already shows this model also keeps its live selection model
    // from being deleted below.
    if (m_eventList->model() == model)
        return;
    // setModel gives the list a new selection model without deleting the old one, so the old one
    // is deleted after the swap.
    QItemSelectionModel *previous = m_eventList->selectionModel();
    m_switchingModel = true;
    m_eventList->setModel(model);
    m_switchingModel = false;
    delete previous;
    // The new selection model needs its own connection to on_selectionChanged; the old one's went
    // with it.
    if (m_eventList->selectionModel()) {
        connect(m_eventList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                &NodeViewWindow::on_selectionChanged, Qt::UniqueConnection);
    }
}

void NodeViewWindow::on_currentIndexChanged(const QString &text)
{
    // An index of -1, as when the combo has just been emptied, gives empty text.
    if (text.isEmpty())
        return;
    const int index = m_nodeCombo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index < 0)
        return;
    // The item's data holds the node's file name, the key in the project and in m_nodeStates.
    const QString fileName = m_nodeCombo->itemData(index).toString();
    Node *current = m_root->currentNode();
    // Stops at the node already current, which also ends the loop when on_currentNodeWasChanged
    // sets the combo.
    if (current && current->fileName() == fileName)
        return;
    Node *node = m_project->nodes().value(fileName).data();
    if (!node)
        return;
    makeCurrent(node);
}

void NodeViewWindow::on_currentNodeWasChanged(Node *node)
{
    if (!node)
        return;
    const auto it = m_nodeStates.find(node->fileName());
    if (it == m_nodeStates.end())
        return;
    // m_currentNode, returned by currentNode(), follows the root only through this slot.
    m_currentNode = node;
    // listFirst is read before showModelOf, whose model switch scrolls the list; the saved event
    // is restored below.
    const int listFirst = it->listFirst;
    showModelOf(*it);

    // Keeps the combo on the node when the change came from elsewhere; if the title is missing,
    // the slot returns before scrolling or selecting.
    if (m_nodeCombo->currentText() != node->title()) {
        const int index = m_nodeCombo->findText(node->title(), Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (index < 0)
            return;
        m_nodeCombo->setCurrentIndex(index);
    }

    // The list lays its rows out lazily; the scroll range must know the new
    // model before the position can be restored.
    m_eventList->doItemsLayout();
    QScrollBar *scrollBar = m_eventList->verticalScrollBar();
    // The saved event becomes a row under the current filter; if the bar already sits there no
    // valueChanged comes, so the scroll handler is called directly to record the range and tell
    // the chart.
    const int firstRow = rowOfEvent(listFirst);
    if (scrollBar->value() != firstRow)
        scrollBar->setValue(firstRow);
    else
        on_eventListScrolled(firstRow);

    const NodeViewState &state = m_nodeStates[node->fileName()];
    // The node's saved selection, kept in events, is put back into the list.
    on_selectionWasChangedOutside(state.selFirst, state.selLast);
    emit curNode_Changed(node, this);
}

void NodeViewWindow::on_nodeUnderRemoving(Node *node)
{
    // Nodes this view does not show are ignored.
    if (!node || m_nodeCombo->findText(node->title(), Qt::MatchExactly | Qt::MatchCaseSensitive) < 0)
        return;
    const auto it = m_nodeStates.find(node->fileName());
    // The list lets go of the model before the state that holds it is removed.
    if (it != m_nodeStates.end() && m_eventList->model() == it->eventListModel.data())
        m_eventList->setModel(nullptr);
    if (m_root->currentNode() == node)
        m_root->setCurrentNode(nullptr);

    // Removing the current item moves the combo to another one, whose index signal can already
    // make that node current; makeCurrent below then runs on_currentNodeWasChanged once more for
    // it.
    m_nodeCombo->removeItem(m_nodeCombo->findText(node->title(), Qt::MatchExactly | Qt::MatchCaseSensitive));
    m_nodeStates.remove(node->fileName());
    m_root->removeNode(node);
    if (m_currentNode == node)
        m_currentNode = nullptr;
    updateNodeCount();
    m_chart->relayout();
    m_chart->viewport()->update();

    // Once the last node is gone, the view asks to be closed and sends no recount.
    if (m_nodeCombo->count() == 0) {
        emit viewMustBeClosed(this);
        return;
    }
    Node *next = m_project->nodes().value(m_nodeCombo->currentData().toString()).data();
    if (next)
        makeCurrent(next);
    emit viewedNodesWasRecounted(this);
}

void NodeViewWindow::on_closeNodeBtn_clicked()
{
    if (m_nodeCombo->count() == 0)
        return;
    // The current item's data names the node shown, which is closed along the same path as a node
    // the project removes.
    Node *node = m_project->nodes().value(m_nodeCombo->currentData().toString()).data();
    if (node)
        on_nodeUnderRemoving(node);
}

void NodeViewWindow::on_projectUnderRemoving()
{
    emit viewMustBeClosed(this);
}

void NodeViewWindow::on_action_View_triggered()
{
    if (mdiArea())
        mdiArea()->setActiveSubWindow(this);
}

void NodeViewWindow::on_eventChartStateChanged(EventChart::EventChartState state)
{
    // ViewStateItem(state) keeps the chart state's number, so only the values from MODE_CHANGED to
    // LAYOUT_CHANGED pass on as the view's own.
    if (state >= EventChart::MODE_CHANGED && state <= EventChart::LAYOUT_CHANGED)
        emit viewStateChanged(ViewStateItem(state));
}

// Rows become events here: whatever leaves the view speaks of events.
void NodeViewWindow::on_selectionChanged(const QItemSelection &, const QItemSelection &)
{
    // Clearing the selection while following the chart is not reported back to the chart.
    if (m_followingChart)
        return;
    const QItemSelection selection = m_eventList->selectionModel()->selection();
    // Only the first selection range counts: if the filter shows events 3, 7 and 9, rows 1..2 give
    // top 7 and bottom 9.
    const int top = selection.isEmpty() ? -1 : eventOfRow(selection.first().top());
    const int bottom = selection.isEmpty() ? -1 : eventOfRow(selection.first().bottom());
    Node *node = m_root->currentNode();
    if (top < 0 || !node) {
        emit tracerItemSelected(nullptr, TracerItem::NO_ITEM, top, bottom);
    } else if (top == bottom) {
        // argument4 of a single event is taken as a task id; an id not among the node's tasks
        // sends a null item with TASK_EVENT.
        const qint32 taskId = node->events()[std::size_t(top)].argument4;
        emit tracerItemSelected(node->tasks().value(taskId).data(), TracerItem::TASK_EVENT, top, bottom);
    } else {
        emit tracerItemSelected(node, TracerItem::TASK_EVENT_RANGE, top, bottom);
    }
    emit selectionWasChanged(top, bottom);
    // The user's choice in the list is brought into the chart; a selection
    // the chart made is in view there already.
    if (top >= 0 && node && !m_selectingForChart && m_chart->scrollSync()) {
        m_revealingSelection = true;
        m_chart->revealEvent(node, top);
        m_revealingSelection = false;
    }
}

void NodeViewWindow::on_selectionWasChangedOutside(int first, int last)
{
    QItemSelectionModel *selectionModel = m_eventList->selectionModel();
    QAbstractItemModel *model = m_eventList->model();
    if (!selectionModel || !model)
        return;
    // A negative end means the selection is empty.
    if (first < 0 || last < 0) {
        selectionModel->clearSelection();
        return;
    }
    // The rows the list shows between the two events.
    const int top = rowOfEvent(std::min(first, last));
    // Takes the shown rows from first up to the row before last + 1: with shown events 3, 7 and 9,
    // first 4 and last 8 give rows 1..1 (event 7), while 4..5 give top 1 and bottom 0.
    const int bottom = rowOfEvent(std::max(first, last) + 1) - 1;
    if (top > bottom) {
        m_followingChart = true;
        selectionModel->clearSelection();
        m_followingChart = false;
        return;
    }
    const QItemSelection current = selectionModel->selection();
    // An identical selection is left alone, which also absorbs the echo of a selection the list
    // sent itself.
    if (!current.isEmpty() && current.first().top() == top && current.first().bottom() == bottom)
        return;
    m_selectingForChart = true;
    selectionModel->select(QItemSelection(model->index(top, 0), model->index(bottom, 5)),
                           QItemSelectionModel::ClearAndSelect);
    m_selectingForChart = false;
}

void NodeViewWindow::on_eventListScrolled(int value)
{
    // Any scroll signal that arrives during the model switch is ignored here.
    if (m_switchingModel)
        return;
    NodeViewState *state = currentState();
    if (!state)
        return;
    // Both ends are stored as events, so a filter change or node switch restores them by event,
    // not by row.
    state->listFirst = eventOfRow(value);
    state->listLast = eventOfRow(value + rowsInList());
    // A scroll the chart asked for is not sent back to it; the flag is cleared by that one scroll.
    if (m_suppressListSignal)
        m_suppressListSignal = false;
    else
        emit eventListScrolled(state->listFirst);
}

void NodeViewWindow::on_eventChartScrolled(int first)
{
    const NodeViewState *state = currentState();
    // Ignores the chart when the list already starts at that event, or while the chart is
    // revealing the list's own selection.
    if (!state || first == state->listFirst || m_revealingSelection)
        return;
    QScrollBar *scrollBar = m_eventList->verticalScrollBar();
    // Only a real move brings the scroll signal that clears the flag.
    if (std::clamp(rowOfEvent(first), scrollBar->minimum(), scrollBar->maximum()) == scrollBar->value())
        return;
    // Without the check above, the flag could stay set and swallow the list's next real scroll.
    m_suppressListSignal = true;
    scrollBar->setValue(rowOfEvent(first));
}

void NodeViewWindow::resizeEvent(QResizeEvent *event)
{
    // A resize changes how many rows fit, so listLast is recomputed from the saved first event.
    if (const NodeViewState *state = currentState())
        on_eventListScrolled(rowOfEvent(state->listFirst));
    ViewWindow::resizeEvent(event);
}

// --- Filters -----------------------------------------------------------------

void NodeViewWindow::on_rowMenuRequested(ViewItem *row, const QPoint &globalPos)
{
    // The menu is deleted when exec returns; its callback re-lays out the chart when the menu
    // changed the rows.
    std::unique_ptr<QMenu> menu(ViewMenus::rowMenu(*m_root, row, [this] { rowsChanged(); }, this));
    if (menu)
        menu->exec(globalPos);
}

void NodeViewWindow::rowsChanged()
{
    m_chart->relayout();
    m_chart->viewport()->update();
}

void NodeViewWindow::on_eventListMenuRequested(const QPoint &pos)
{
    auto *model = qobject_cast<EventListModel *>(m_eventList->model());
    if (!model)
        return;
    // A click below the last row gives row -1, which is passed on as it is.
    const int row = m_eventList->indexAt(pos).row();
    std::unique_ptr<QMenu> menu(ViewMenus::eventListMenu(*model, row, [this] { listFilterChanged(); }, this));
    if (menu)
        menu->exec(m_eventList->viewport()->mapToGlobal(pos));
}

// The list was reset under its new filter: it goes back to the events it
// showed and had selected, as far as it still shows them.
void NodeViewWindow::listFilterChanged()
{
    NodeViewState *state = currentState();
    if (!state)
        return;
    // The saved first event is read before the layout can move the scroll bar.
    const int listFirst = state->listFirst;
    m_eventList->doItemsLayout();
    m_eventList->verticalScrollBar()->setValue(rowOfEvent(listFirst));
    // setValue can clamp the row, so the handler takes the bar's actual value.
    on_eventListScrolled(m_eventList->verticalScrollBar()->value());
    on_selectionWasChangedOutside(state->selFirst, state->selLast);
    m_chart->viewport()->update();
}

// --- Find and go to ----------------------------------------------------------

void NodeViewWindow::showFindBar()
{
    m_findBar->activate();
}

int NodeViewWindow::find(FindDirection direction)
{
    Node *node = m_root->currentNode();
    const auto *model = qobject_cast<const EventListModel *>(m_eventList->model());
    if (!node || !model)
        return -1;
    // A blank query only opens the bar for typing.
    if (m_findBar->query().trimmed().isEmpty()) {
        m_findBar->activate();
        return -1;
    }
    const EventQuery query = EventQuery::parse(m_findBar->query());
    if (!query.isValid()) {
        // The parse error goes to the bar's note, and the bar is shown even if it was hidden.
        m_findBar->show();
        m_findBar->setNote(query.error, true);
        return -1;
    }
    const QItemSelection selection = m_eventList->selectionModel()->selection();
    // Next searches from the selection's bottom row, Previous from its top; with no selection,
    // fromRow is -1.
    const int fromRow = selection.isEmpty() ? -1
                        : direction == FindDirection::Next ? selection.first().bottom()
                                                            : selection.first().top();
    const FindResult found = findEvent(*node, model->rows(), EventMatcher(*node, query), fromRow, direction);
    if (found.row < 0) {
        m_findBar->setNote(QStringLiteral("Not found"), true);
        return -1;
    }
    // found.row is a list row; the note and goToEvent use the event number, shown from 1, so event
    // 41 reads "#42".
    const int event = model->rows().eventAt(found.row);
    QString note = QStringLiteral("#%1").arg(event + 1);
    if (found.wrapped)
        note = (direction == FindDirection::Next ? QStringLiteral("Wrapped to the top; ")
                                                 : QStringLiteral("Wrapped to the bottom; "))
            + note;
    m_findBar->setNote(note);
    goToEvent(event);
    return event;
}

void NodeViewWindow::showEventRange(int first, int last)
{
    // The selection goes through the same event-to-row mapping that the chart's selections use.
    on_selectionWasChangedOutside(first, last);
    const QAbstractItemModel *model = m_eventList->model();
    if (!model || model->rowCount() == 0)
        return;
    // The first selected row at the top, the others below it as far as
    // they fit.
    const int row = std::min(rowOfEvent(first), model->rowCount() - 1);
    m_eventList->scrollTo(model->index(row, 0), QAbstractItemView::PositionAtTop);
}

void NodeViewWindow::goToEvent(int event)
{
    Node *node = m_root->currentNode();
    QAbstractItemModel *model = m_eventList->model();
    if (!node || !model || model->rowCount() == 0 || event < 0)
        return;
    // The row is clamped to the last one in case the mapping yields a row past the end.
    const int row = std::min(rowOfEvent(event), model->rowCount() - 1);
    const QModelIndex index = model->index(row, 0);
    m_eventList->selectionModel()->select(QItemSelection(index, model->index(row, 5)),
                                          QItemSelectionModel::ClearAndSelect);
    // The current index moves without touching the selection just made, so keyboard movement
    // continues from there.
    m_eventList->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    m_eventList->scrollTo(index, QAbstractItemView::PositionAtCenter);
    // The chart reveals the event this row shows, which differs from event when the filter hides
    // it.
    m_chart->revealEvent(node, eventOfRow(row));
    m_chart->viewport()->update();
}

void NodeViewWindow::goToTime(qint64 relTime)
{
    // goToEvent does nothing for a negative event.
    if (Node *node = m_root->currentNode())
        goToEvent(eventAtTime(*node, relTime));
}
