#pragma once

#include "eventchart.h"
#include "eventquery.h"
#include "nodeviewstate.h"
#include "viewwindow.h"

#include <QItemSelection>
#include <QSharedPointer>

class Node;
class Project;
class QAction;
class QComboBox;
class QItemSelectionModel;
class QLabel;
class QPushButton;
class QSplitter;
class QTableView;
class TracerItem;
class FindBar;
class ViewItem;
class ViewRoot;

// Makes the views' icons (the find bar's among them) available before the
// first view is made.
void initViewResources();

// A view of one or more nodes of one project: a combo box choosing the
// current node, that node's event list, and the event chart of all the
// view's nodes, with list and chart kept scrolled and selected in step.
// What the view's selection and current node mean to the rest of the
// viewer leaves as signals; whoever places the view connects them.
class NodeViewWindow : public ViewWindow
{
    Q_OBJECT

public:
    enum ViewStateItem { MODE_CHANGED = 0, SCALE_CHANGED = 1, LAYOUT_CHANGED = 2 };
    Q_ENUM(ViewStateItem)

    NodeViewWindow(Project *project, int viewNumber, QWidget *parent = nullptr);
    ~NodeViewWindow() override;

    // Adds the node to the view or makes it current. Throws the message
    // (QString) for a node of another project, before anything changes.
    void viewNode(Node *node);

    void setViewNumber(int viewNumber);
    int viewNumber() const { return m_viewNumber; }
    Project *project() const { return m_project; }
    QAction *viewAction() const { return m_viewAction; }
    Node *currentNode() const { return m_currentNode; }
    int nodeCount() const;
    EventChart *chart() const { return m_chart; }
    // The chart's rows: the viewed nodes in order, with their clock offsets.
    const ViewRoot *root() const { return m_root.data(); }
    QTableView *eventList() const { return m_eventList; }
    QComboBox *nodeCombo() const { return m_nodeCombo; }
    const NodeViewStates &nodeStates() const { return m_nodeStates; }

    void setExternalHeader(bool external) { m_chart->setExternalHeader(external); }
    void setScrollSync(bool on) { m_chart->setScrollSync(on); }
    void relayout() { m_chart->relayout(); }
    bool zoomIn() { return m_chart->zoomIn(); }
    bool zoomOut() { return m_chart->zoomOut(); }
    void setLinearMode(bool linear) { m_chart->setLinearMode(linear); }
    bool isLinearMode() const { return m_chart->isLinearMode(); }

    // Find and go to, on the current node's events as the list shows them.
    FindBar *findBar() const { return m_findBar; }
    void showFindBar();
    // Searches from the list's selected event; returns the event found or -1.
    int find(FindDirection direction);
    // Selects the event in the list and the chart and scrolls both to it.
    // An event the list's filter hides leads to the next one it shows.
    void goToEvent(int event);
    // Selects events first..last of the current node and scrolls the list
    // to them, through the list's filter; preconditions: first <= last.
    void showEventRange(int first, int last);
    // The event running at relTime on the current node's axis.
    void goToTime(qint64 relTime);

signals:
    void viewMustBeClosed(NodeViewWindow *view);
    void viewClosing(NodeViewWindow *view);
    void viewedNodesWasRecounted(NodeViewWindow *view);
    void viewStateChanged(NodeViewWindow::ViewStateItem state);
    void selectionWasChanged(int selFirst, int selLast);
    void eventListScrolled(int firstEvent);
    void curNode_Changed(Node *node, NodeViewWindow *view);
    // The list's selection as an item to show properties of: one event's
    // task (TASK_EVENT), the node for several events (TASK_EVENT_RANGE), or
    // none (NO_ITEM); data1 and data2 are the first and last row.
    void tracerItemSelected(TracerItem *tracerItem, int category, int data1, int data2);

public slots:
    void on_closeNodeBtn_clicked();
    void on_currentIndexChanged(const QString &text);
    void on_nodeUnderRemoving(Node *node);
    void on_projectUnderRemoving();
    void on_selectionChanged(const QItemSelection &selected, const QItemSelection &deselected);
    void on_currentNodeWasChanged(Node *node);
    void on_action_View_triggered() override;
    void on_eventChartStateChanged(EventChart::EventChartState state);
    void on_selectionWasChangedOutside(int first, int last);
    void on_eventListScrolled(int value);
    void on_eventChartScrolled(int first);
    void on_rowMenuRequested(ViewItem *row, const QPoint &globalPos);
    void on_eventListMenuRequested(const QPoint &pos);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void createWidgets();
    void layoutWidgets();
    void connectSignals();
    void updateTitle();
    void updateNodeCount();
    void makeCurrent(Node *node);
    void showModelOf(const NodeViewState &state);
    NodeViewState *currentState();
    int rowsInList() const;
    // The list's rows of the current model (every event without a model).
    int rowOfEvent(int event) const;
    int eventOfRow(int row) const;
    void listFilterChanged();
    void rowsChanged();

    QAction *m_viewAction = nullptr;
    QComboBox *m_nodeCombo = nullptr;
    QPushButton *m_closeNodeBtn = nullptr;
    QLabel *m_nodeCountLabel = nullptr;
    QTableView *m_eventList = nullptr;
    EventChart *m_chart = nullptr;
    QSplitter *m_splitter = nullptr;
    FindBar *m_findBar = nullptr;
    Project *m_project;
    NodeViewStates m_nodeStates;
    QSharedPointer<ViewRoot> m_root;
    int m_viewNumber;
    bool m_suppressListSignal = false;
    Node *m_currentNode = nullptr;
    // Set while a model change resets the list, so that its scrolling does
    // not overwrite the incoming node's list position.
    bool m_switchingModel = false;
    // Set while the list follows a chart selection it cannot show (the list
    // hides those events), so that clearing it is not taken for the user's.
    bool m_followingChart = false;
    // Set while the list selects what the chart selected: the chart shows
    // it already and is not moved.
    bool m_selectingForChart = false;
    // Set while the chart scrolls to the list's selection, so that the list
    // does not follow the chart's left edge away from the selected row.
    bool m_revealingSelection = false;
};
