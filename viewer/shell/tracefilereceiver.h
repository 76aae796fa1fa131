#pragma once

#include <QByteArray>
#include <QString>
#include <QWidget>

#include <memory>

// Accepts trace file paths handed over by other programs (a second instance
// of the viewer among them) while the viewer runs. A message is a 512-byte
// buffer holding the path in the local 8-bit encoding, zero-filled after its
// end. On Windows it arrives as WM_COPYDATA at this hidden window, found by its
// title; elsewhere over a local socket of the same name that only the same
// user can reach.
class TraceFileReceiver : public QWidget
{
    Q_OBJECT

public:
    static constexpr const char *Name = "Tessary_Tracefile_Receiver_Window";
    static constexpr int MessageSize = 512;
    // Connections held at once. A second instance holds its connection only
    // until its file is handled, so a few suffice; each costs a descriptor
    // that trace files and windows need more. When a further one comes, the
    // one idle longest is closed.
    static constexpr int MaxClients = 32;

    TraceFileReceiver();
    ~TraceFileReceiver() override;

    // Whether other programs can reach this receiver.
    bool isListening() const;

    // With a path among the arguments (argv[1]) and another instance running,
    // hands the path over unchanged, waits until that instance has handled
    // it and returns true.
    static bool forwardToRunningInstance(int argc, char **argv);

    static QByteArray encodeMessage(const QByteArray &path);
    static QString decodeMessage(const QByteArray &message);

#ifndef Q_OS_WIN
    // Where the local socket lives: in the user's private runtime directory.
    static QString serverPath();
#endif

signals:
    void addNodeFromReceiver(QString traceFilePath);

protected:
    bool nativeEvent(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    class Listener;
    std::unique_ptr<Listener> m_listener;
};
