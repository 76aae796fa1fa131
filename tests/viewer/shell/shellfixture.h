#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>

class QTreeWidgetItem;
class QWidget;
class Tracer;
class TracerItem;
class TracerWindow;

// What every shell test needs: a settings store and a runtime directory of
// its own in a temporary place, never the user's.
class ShellEnvironment
{
public:
    ShellEnvironment();

    QString settingsDirectory() const { return m_settings.path(); }
    // Empties the store between test functions.
    static void clearSettings();

private:
    QTemporaryDir m_settings;
    QTemporaryDir m_runtime;
};

// A Tracer whose opening failures are collected instead of shown, and its
// main window, built as at start-up.
struct ShellFixture
{
    ShellFixture();
    ~ShellFixture();

    // Destroys the window as at the end of the program (geometry and recent
    // lists are written).
    void closeWindow();
    // The item tree's entry that shows item as category, or null.
    QTreeWidgetItem *treeItem(const TracerItem *item, int category) const;

    std::unique_ptr<Tracer> tracer;
    std::unique_ptr<TracerWindow> window;
    QStringList messages;
};

// Answers the next modal widget that appears (a message box, a dialog) from
// the event loop that shows it.
void answerNextModal(std::function<void(QWidget *modal)> answer);

// A small trace of node nodeId named "Node<id>" with tasks 0 to 3.
QByteArray nodeDocument(int nodeId);
