#pragma once

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <unistd.h>

// Sends standard error to a temporary file while it lives, so that a test can read
// the log lines written meanwhile. Not for tests whose other threads log.
class StderrCapture final
{
public:
    StderrCapture() : m_file(std::tmpfile())
    {
        std::fflush(stderr);
        m_saved = ::dup(STDERR_FILENO);
        if (m_file && m_saved >= 0)
            ::dup2(::fileno(m_file), STDERR_FILENO);
    }
    ~StderrCapture()
    {
        restore();
        if (m_file)
            std::fclose(m_file);
    }
    StderrCapture(const StderrCapture &) = delete;
    StderrCapture &operator=(const StderrCapture &) = delete;

    // What was written so far; standard error is restored.
    QString text()
    {
        restore();
        if (!m_file)
            return {};
        QByteArray bytes;
        std::rewind(m_file);
        char buffer[4096];
        size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, m_file)) > 0)
            bytes.append(buffer, static_cast<qsizetype>(n));
        return QString::fromUtf8(bytes);
    }

private:
    void restore()
    {
        if (m_saved >= 0) {
            std::fflush(stderr);
            ::dup2(m_saved, STDERR_FILENO);
            ::close(m_saved);
            m_saved = -1;
        }
    }

    std::FILE *m_file = nullptr;
    int m_saved = -1;
};
