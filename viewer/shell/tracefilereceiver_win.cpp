#include "tracefilereceiver.h"

#include <windows.h>

class TraceFileReceiver::Listener
{
};

TraceFileReceiver::TraceFileReceiver()
    : m_listener(std::make_unique<Listener>())
{
    setWindowTitle(QLatin1String(Name));
    // Other processes find the receiver by its native window: create it now,
    // without ever showing it.
    winId();
}

TraceFileReceiver::~TraceFileReceiver() = default;

bool TraceFileReceiver::isListening() const
{
    return internalWinId() != 0;
}

bool TraceFileReceiver::forwardToRunningInstance(int argc, char **argv)
{
    if (argc < 2)
        return false;
    // Qt 6 registers its own window class names: find the receiver by title.
    const HWND receiver = FindWindowA(nullptr, Name);
    if (!receiver)
        return false;
    QByteArray buffer = encodeMessage(QByteArray(argv[1]));
    COPYDATASTRUCT data;
    data.dwData = 1;
    data.cbData = MessageSize;
    data.lpData = buffer.data();
    SendMessageW(receiver, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
    return true;
}

bool TraceFileReceiver::nativeEvent(const QByteArray &eventType, void *message, qintptr *result)
{
    const MSG *msg = static_cast<const MSG *>(message);
    if (eventType != "windows_generic_MSG" || msg->message != WM_COPYDATA)
        return QWidget::nativeEvent(eventType, message, result);
    const auto *data = reinterpret_cast<const COPYDATASTRUCT *>(msg->lParam);
    // Never read past what the sender says it sent.
    const int size = data->lpData ? qMin<int>(int(data->cbData), MessageSize) : 0;
    const QByteArray bytes(static_cast<const char *>(data->lpData), size);
    emit addNodeFromReceiver(decodeMessage(bytes));
    *result = TRUE;
    return true;
}
