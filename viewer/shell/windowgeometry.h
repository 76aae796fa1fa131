#pragma once

class QWidget;

// The main window's size, place and maximized state between runs, in the
// application's settings store.
namespace WindowGeometry {

// A missing or unreadable value gives 500 x 400 at 0, 0, not maximized.
void restore(QWidget &window);
// A maximized window keeps the size and place it will return to: only the
// maximized flag is written then.
void save(const QWidget &window);

}
