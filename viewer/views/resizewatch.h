#pragma once

#include <functional>

class QWidget;

// Runs callback each time widget changes its size, for as long as the widget
// lives: for work that must follow a size a layout gives a child later than
// its window's own resize.
void watchResize(QWidget *widget, std::function<void()> callback);
