/*
 * Spawns a command with its output on a pipe, drains the pipe, then reaps the child. Both the
 * reading and the waiting loop check the stop flag and the time-out at short intervals, and share
 * one clock and one kill. Output read before a kill stays in the result.
 */
#include "platform/CommandOutput.h"

#include <QElapsedTimer>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

extern char **environ;

namespace CommandOutput {
namespace {

// How often a waiting run looks at the stop flag.
constexpr int pollMs = 50;

void closeQuietly(int fd)
{
    if (fd >= 0)
        while (::close(fd) < 0 && errno == EINTR) {
        }
}

} // namespace

Result run(const QString &program, const QStringList &arguments, std::chrono::milliseconds timeout,
           const std::atomic<bool> &stop)
{
    Result result;
    int fds[2];
    // Close-on-exec keeps both pipe ends out of spawned programs; the copy made onto standard
    // output does not inherit the flag.
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return result;

    const QByteArray path = program.toLocal8Bit();
    std::vector<QByteArray> args{path};
    for (const QString &argument : arguments)
        args.push_back(argument.toLocal8Bit());
    std::vector<char *> argv;
    // The pointers lead into the arrays held by args, which must stay unchanged until the spawn.
    for (QByteArray &arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, path.constData(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // While this process held the write end open, the read loop would never see the end of the
    // output.
    closeQuietly(fds[1]);
    if (spawned != 0) {
        closeQuietly(fds[0]);
        return result;
    }
    result.started = true;

    QElapsedTimer running;
    running.start();
    const auto mustEnd = [&] { return stop.load() || running.hasExpired(timeout.count()); };
    bool killed = false;
    const auto kill = [&] {
        // The child has not been reaped at this point, so its pid cannot belong to another
        // process.
        if (!killed)
            ::kill(pid, SIGKILL);
        killed = true;
    };

    // Read until the end of the output; the command may close it before it exits.
    for (int readFd = fds[0]; readFd >= 0;) {
        if (mustEnd()) {
            kill();
            break;
        }
        pollfd p{readFd, POLLIN, 0};
        // A quiet interval or an interrupted poll leads back to the check of the stop flag and
        // time-out.
        if (::poll(&p, 1, pollMs) <= 0)
            continue;
        char buffer[8192];
        const ssize_t n = ::read(readFd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        // Past the limit, bytes are still read but dropped; otherwise the command would block on a
        // full pipe.
        if (result.output.size() < outputLimit)
            result.output.append(buffer, std::min<qsizetype>(n, outputLimit - result.output.size()));
    }
    closeQuietly(fds[0]);

    int status = 0;
    for (;;) {
        // After a kill the wait may block, since the child is about to end; before it, polling
        // keeps the time-out effective.
        const pid_t done = ::waitpid(pid, &status, killed ? 0 : WNOHANG);
        if (done == pid)
            break;
        if (done < 0 && errno != EINTR)
            return result;
        if (done == 0) {
            if (mustEnd())
                kill();
            else
                ::usleep(pollMs * 1000);
        }
    }
    if (!killed && WIFEXITED(status)) {
        result.exitedNormally = true;
        result.exitCode = WEXITSTATUS(status);
    }
    return result;
}

} // namespace CommandOutput
