#pragma once

#include <QString>

class Node;

// Rich text describing event index of node, shown over the chart.
QString eventToolTip(Node &node, int index);
