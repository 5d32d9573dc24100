#pragma once

#include <QByteArray>
#include <QObject>

#include <memory>

// Sends the process's standard error into a pipe and hands everything written to it,
// by any thread, library or child process, to the main thread as raw bytes in write
// order. A reader thread empties the pipe, so a writer never waits on the main
// thread: a line far longer than the pipe's buffer, written from the main thread
// itself, goes through.
//
// Chunks may end inside a multi-byte character or a line; the receiver decodes them
// with state kept across chunks. Chunks that pile up while the main thread is busy
// are handed over together.
//
// With GLOWMERE_CONSOLE_TEE=1 in the environment (or setTee(true) before start()),
// every chunk is also copied to the former standard error, so that output still
// reaches a terminal or a CI log.
class StderrPipe final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StderrPipe)

public:
    explicit StderrPipe(QObject *parent = nullptr);
    // Stops, restoring standard error.
    ~StderrPipe() override;

    static bool teeRequestedByEnvironment();
    void setTee(bool tee);
    bool tee() const;

    // Redirects standard error. False, with a log line on the standing standard
    // error, when the pipe or the reader cannot be set up; nothing is changed then.
    // Main thread only.
    bool start();
    // Puts the former standard error back, lets the reader empty the pipe (also of a
    // write that was under way, until the pipe stays quiet for 50 ms) and hands over
    // what is left before it returns. Main thread only; idempotent.
    void stop();
    bool isActive() const;

Q_SIGNALS:
    // On the main thread, in the order the bytes were written.
    void received(const QByteArray &bytes);

private:
    struct Reader;

    void deliverPending();

    std::shared_ptr<Reader> m_reader;
    bool m_tee = false;
};
