/*
 * Wakes a callback through a non-blocking pipe. wake() writes a byte, the notifier on the read end
 * runs readPending(), and that drains the pipe and calls the callback once. Without a pipe, wake()
 * queues readPending() instead.
 */
#include "platform/ThreadWake.h"

#include "foundation/Log.h"

#include <QSocketNotifier>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

ThreadWake::ThreadWake(std::function<void(const QByteArray &bytes)> woken, QObject *parent)
    : QObject(parent), m_woken(std::move(woken))
{
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) < 0) {
        logLine(LogLevel::Error, u"wake: no pipe (%1); waking through the event queue"_s.arg(qt_error_string(errno)));
        return;
    }
    m_readEnd = ends[0];
    m_writeEnd = ends[1];
    m_notifier = new QSocketNotifier(m_readEnd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &ThreadWake::readPending);
}

ThreadWake::~ThreadWake()
{
    // The notifier is a child, destroyed only after this body, so it must stop watching before its
    // descriptor closes.
    if (m_notifier)
        m_notifier->setEnabled(false);
    for (const int end : {m_readEnd, m_writeEnd})
        if (end >= 0)
            ::close(end);
}

void ThreadWake::wake()
{
    if (m_writeEnd < 0) {
        QMetaObject::invokeMethod(this, &ThreadWake::readPending, Qt::QueuedConnection);
        return;
    }
    // A full pipe already holds a wake that is not answered yet.
    const char byte = 1;
    while (::write(m_writeEnd, &byte, 1) < 0 && errno == EINTR) {
    }
}

void ThreadWake::readPending()
{
    // Every wake asked for so far is answered by this one call.
    QByteArray written;
    char bytes[64];
    // Reads until the pipe is empty: 100 waiting bytes come as 64, then 36, then an error ends the
    // loop. Without a pipe the callback gets an empty array.
    while (m_readEnd >= 0) {
        const ssize_t got = ::read(m_readEnd, bytes, sizeof bytes);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        written.append(bytes, got);
    }
    m_woken(written);
}
