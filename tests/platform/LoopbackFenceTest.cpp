#include "platform/LoopbackFence.h"
#include "platform/UdpSocket.h"

#include <gtest/gtest.h>

#include <QTemporaryFile>

#include <atomic>
#include <cstring>
#include <dlfcn.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {
std::atomic<int> g_loopbackSends{0};
std::atomic<int> g_outsideSends{0};

bool isLoopback(const sockaddr *address, socklen_t length)
{
    if (!address || address->sa_family != AF_INET || length < static_cast<socklen_t>(sizeof(sockaddr_in)))
        return false;
    sockaddr_in ipv4{};
    std::memcpy(&ipv4, address, sizeof ipv4);
    return (ntohl(ipv4.sin_addr.s_addr) >> 24) == 127;
}

// Points standard error at a file while alive, then reads back what was written.
class StderrCapture final
{
public:
    StderrCapture()
    {
        EXPECT_TRUE(m_file.open());
        m_saved = ::dup(STDERR_FILENO);
        ::dup2(m_file.handle(), STDERR_FILENO);
    }
    ~StderrCapture() { restore(); }
    QString text()
    {
        restore();
        m_file.seek(0);
        return QString::fromUtf8(m_file.readAll());
    }

private:
    void restore()
    {
        if (m_saved < 0)
            return;
        ::dup2(m_saved, STDERR_FILENO);
        ::close(m_saved);
        m_saved = -1;
    }
    QTemporaryFile m_file;
    int m_saved = -1;
};
} // namespace

// Every sendto of this test program passes through here, so the test sees whether a
// refused datagram reached the system at all. Anything bound outside loopback is
// stopped here too and never forwarded.
extern "C" ssize_t sendto(int descriptor, const void *data, size_t size, int flags, const sockaddr *address,
                          socklen_t length)
{
    if (!isLoopback(address, length)) {
        ++g_outsideSends;
        errno = EPERM;
        return -1;
    }
    ++g_loopbackSends;
    using Real = ssize_t (*)(int, const void *, size_t, int, const sockaddr *, socklen_t);
    static const auto real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "sendto"));
    return real(descriptor, data, size, flags, address, length);
}

TEST(LoopbackFence, RefusesEveryDestinationOutsideLoopbackBeforeItReachesTheSystem)
{
    if (!LoopbackFence::isActive())
        GTEST_SKIP() << "runs only with GLOWMERE_LOOPBACK_ONLY=1";
    const auto socket = UdpSocket::create({true, QHostAddress(u"127.0.0.1"_s), 0});
    ASSERT_TRUE(socket);
    const quint64 refusedBefore = LoopbackFence::refusedCount();
    const int loopbackBefore = g_loopbackSends.load();

    StderrCapture capture;
    const QStringList outside{u"10.0.0.1"_s, u"255.255.255.255"_s, u"192.168.1.20"_s, u"8.8.8.8"_s,
                              u"224.0.0.1"_s, u"0.0.0.0"_s, u"128.0.0.1"_s};
    for (const QString &address : outside) {
        EXPECT_FALSE(socket->send("probe", address, 56700)) << address.toStdString();
        EXPECT_FALSE(socket->send("probe", QHostAddress(address), 56700)) << address.toStdString();
    }
    for (const QString &address : {u"::1"_s, u"::ffff:10.0.0.1"_s})
        EXPECT_FALSE(socket->send("probe", QHostAddress(address), 56700)) << address.toStdString();
    const QString log = capture.text();

    EXPECT_EQ(g_outsideSends.load(), 0) << "a refused datagram reached the system";
    EXPECT_EQ(g_loopbackSends.load(), loopbackBefore);
    EXPECT_EQ(LoopbackFence::refusedCount() - refusedBefore, static_cast<quint64>(2 * outside.size() + 2));
    for (const QString &address : outside)
        EXPECT_TRUE(log.contains(u"refused a datagram to "_s + address)) << log.toStdString();

    // The same socket still reaches loopback, through the very call that was watched.
    const auto listener = UdpSocket::create({false, QHostAddress(u"127.0.0.9"_s), 0});
    ASSERT_TRUE(listener);
    EXPECT_TRUE(socket->send("probe", u"127.0.0.9"_s, listener->localPort()));
    EXPECT_TRUE(socket->send("probe", QHostAddress(u"::ffff:127.0.0.9"_s), listener->localPort()));
    EXPECT_EQ(g_loopbackSends.load(), loopbackBefore + 2);
    EXPECT_EQ(LoopbackFence::refusedCount() - refusedBefore, static_cast<quint64>(2 * outside.size() + 2));

    // The refusals were provoked on purpose; the program's closing check must not count them.
    LoopbackFence::resetRefusedCount();
}
