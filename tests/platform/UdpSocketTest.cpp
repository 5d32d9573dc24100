/*
 * Exercises UDP sockets over real loopback traffic: binding, sending, delivery, closing and
 * release, from the main thread and from workers. `bound` makes the sockets, and an `Inbox`
 * connected to one collects what its signal delivers. Delivery needs the main thread's event loop,
 * so a test sends first and then waits in `QTest::qWaitFor` or `QTest::qWait`, which run that
 * loop; until then datagrams sit in the kernel. To show that nothing further comes, a test either
 * calls `settle`, which queues a marker behind the earlier datagrams, or waits a fixed short time.
 */
#include "platform/UdpSocket.h"

#include "platform/ReceiveMultiplexer.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPointer>
#include <QSet>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <sys/socket.h>
#include <unistd.h>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// One delivered datagram as the signal reported it. The slot itself works out `onMainThread`, so
// it tells which thread ran the delivery.
struct Arrival
{
    QByteArray datagram;
    QHostAddress sender;
    quint16 senderPort = 0;
    bool onMainThread = false;
};

// Port 0 lets the system pick a free port, so callers read the real one from localPort(). The
// result is null when the socket could not be made or bound, and must be checked before use.
std::shared_ptr<UdpSocket> bound(const QString &address, bool broadcast = false, quint16 port = 0)
{
    return UdpSocket::create({broadcast, QHostAddress(address), port});
}

const QHostAddress kLoopback(u"127.0.0.1"_s);

// Records every datagram a socket delivers.
struct Inbox
{
    std::vector<Arrival> arrivals;
    quint16 port = 0;
    bool markerHeard = false;
    static constexpr char kMarker[] = "inbox marker";

    // The slot captures `this`, but the connection's context object is the socket: it ends with
    // the socket, not with the inbox. An inbox must therefore stay alive and at the same address
    // for as long as its socket can still deliver.
    explicit Inbox(UdpSocket &socket)
        : port(socket.localPort())
    {
        QObject::connect(&socket, &UdpSocket::datagramReceived, &socket,
                         [this](const QByteArray &datagram, const QHostAddress &sender, quint16 from) {
                             // The marker is compared by content, so a test must not send this
                             // text as a datagram of its own.
                             if (datagram == kMarker) {
                                 markerHeard = true;
                                 return;
                             }
                             arrivals.push_back({datagram, sender, from, QThread::currentThread() == qApp->thread()});
                         });
    }
    // Counts from the inbox's creation, not from this call: to wait for the next datagram, pass
    // the current size plus one. More than `count` arrivals also satisfy it, so a test that needs
    // an exact number calls settle() afterwards.
    bool waitFor(size_t count, int timeoutMs = 5000)
    {
        return QTest::qWaitFor([&] { return arrivals.size() >= count; }, timeoutMs);
    }
    // Until the socket has delivered all that was sent to it before the call: a marker
    // sent after it comes in behind it, and is not recorded.
    bool settle()
    {
        // Cleared first, so that a second call waits for its own marker and is not satisfied by
        // the one before.
        markerHeard = false;
        const auto marker = bound(u"127.0.0.1"_s);
        return marker && marker->send(kMarker, kLoopback, port) && QTest::qWaitFor([&] { return markerHeard; }, 5000);
    }
};

} // namespace

TEST(UdpSocket, SocketsMadeAndUsedOnWorkerThreadsDeliverEveryDatagramOnTheMainThread)
{
    constexpr int kReceivers = 3;
    constexpr int kSenders = 4;
    constexpr int kPerSender = 20;

    // Receivers are made on worker threads; the main thread does not run its event loop
    // until every datagram has been sent, so all of them arrive before any notifier exists.
    std::vector<std::shared_ptr<UdpSocket>> receivers(kReceivers);
    {
        std::vector<std::thread> makers;
        // The vector has its full size before the threads start, so each thread writes only its
        // own element and nothing is reallocated. The joins below make the results visible to this
        // thread.
        for (int r = 0; r < kReceivers; ++r)
            makers.emplace_back([&receivers, r] { receivers[static_cast<size_t>(r)] = bound(u"127.0.0.1"_s); });
        for (auto &maker : makers)
            maker.join();
    }
    for (const auto &receiver : receivers)
        ASSERT_TRUE(receiver);

    std::vector<quint16> senderPorts(kSenders);
    std::atomic<int> failedSends{0};
    std::vector<std::thread> senders;
    for (int s = 0; s < kSenders; ++s)
        senders.emplace_back([&, s] {
            const auto socket = bound(u"127.0.0.1"_s);
            if (!socket) {
                ++failedSends;
                return;
            }
            senderPorts[static_cast<size_t>(s)] = socket->localPort();
            // Each receiver is due 4 × 20 = 80 datagrams. The text names sender and sequence
            // number, such as "2/7", and the same text goes to all three receivers, so it is
            // unique only within one inbox.
            for (int i = 0; i < kPerSender; ++i)
                for (const auto &receiver : receivers)
                    if (!socket->send(QByteArray::number(s) + '/' + QByteArray::number(i), kLoopback,
                                      receiver->localPort()))
                        ++failedSends;
            // The socket's last holder lets go here, off the main thread.
        });
    for (auto &sender : senders)
        sender.join();
    ASSERT_EQ(failedSends.load(), 0);

    std::vector<std::unique_ptr<Inbox>> inboxes;
    // Connecting this late loses nothing: the main thread has been blocked in joins, so no
    // datagram could be delivered before there was a slot to hear it.
    for (const auto &receiver : receivers)
        inboxes.push_back(std::make_unique<Inbox>(*receiver));
    for (int r = 0; r < kReceivers; ++r) {
        Inbox &inbox = *inboxes[static_cast<size_t>(r)];
        ASSERT_TRUE(inbox.waitFor(kSenders * kPerSender)) << "receiver " << r << " got " << inbox.arrivals.size();
        QSet<QByteArray> distinct;
        for (const Arrival &arrival : inbox.arrivals) {
            EXPECT_TRUE(arrival.onMainThread);
            EXPECT_EQ(arrival.sender, kLoopback);
            // The text leads back to the port its sender was bound to: "2/7" must come from
            // senderPorts[2].
            const int sender = arrival.datagram.split('/').value(0).toInt();
            EXPECT_EQ(arrival.senderPort, senderPorts[static_cast<size_t>(sender)]) << arrival.datagram.constData();
            distinct.insert(arrival.datagram);
        }
        // Eighty arrivals alone could hide a lost datagram behind a repeated one; eighty different
        // texts cannot.
        EXPECT_EQ(distinct.size(), kSenders * kPerSender);
    }
    ASSERT_TRUE(inboxes[0]->settle());
    EXPECT_EQ(inboxes[0]->arrivals.size(), static_cast<size_t>(kSenders * kPerSender)) << "a datagram came twice";
}

TEST(UdpSocket, LoopbackAddressesOtherThanTheFirstSendAndReply)
{
    const auto asker = bound(u"127.0.0.3"_s);
    ASSERT_TRUE(asker);
    Inbox replies(*asker);
    for (const QString &address : {u"127.0.0.2"_s, u"127.0.0.77"_s, u"127.1.2.3"_s, u"127.255.255.254"_s}) {
        SCOPED_TRACE(address.toStdString());
        const auto lamp = bound(address);
        ASSERT_TRUE(lamp);
        Inbox questions(*lamp);
        // The asker's inbox outlives the turns of the loop and keeps earlier answers: for the
        // second address this is 1, and the wait below is for 2.
        const size_t repliesBefore = replies.arrivals.size();

        ASSERT_TRUE(asker->send("question", address, lamp->localPort()));
        ASSERT_TRUE(questions.waitFor(1));
        const Arrival &question = questions.arrivals.front();
        EXPECT_EQ(question.datagram, "question");
        EXPECT_EQ(question.sender, QHostAddress(u"127.0.0.3"_s));
        EXPECT_EQ(question.senderPort, asker->localPort());

        ASSERT_TRUE(lamp->send("answer", question.sender, question.senderPort));
        ASSERT_TRUE(replies.waitFor(repliesBefore + 1));
        EXPECT_EQ(replies.arrivals.back().datagram, "answer");
        EXPECT_EQ(replies.arrivals.back().sender, QHostAddress(address));
        EXPECT_EQ(replies.arrivals.back().senderPort, lamp->localPort());
    }
}

TEST(UdpSocket, DatagramsArriveWholeFromEmptyToTheLargest)
{
    const auto receiver = bound(u"127.0.0.1"_s);
    const auto sender = bound(u"127.0.0.1"_s);
    ASSERT_TRUE(receiver && sender);
    Inbox inbox(*receiver);
    // 65507 is the most an IPv4 datagram can carry: 65535 less 20 bytes of IP header and 8 of UDP
    // header. Size 0 is there because an empty datagram is a real one that must be delivered, not
    // taken for the end of the data.
    const std::vector<qsizetype> sizes{0, 1, 36, 4096, 65507};
    for (const qsizetype size : sizes) {
        QByteArray datagram(size, Qt::Uninitialized);
        // Neighbouring bytes differ and the size shifts the pattern, so cut, moved or stale
        // content shows up. For size 36 the bytes begin 36, 43, 50.
        for (qsizetype i = 0; i < size; ++i)
            datagram[i] = static_cast<char>(i * 7 + size);
        ASSERT_TRUE(sender->send(datagram, kLoopback, receiver->localPort())) << size;
        // The size is read before the wait begins, and no event loop has run since the send, so
        // the new datagram cannot already be counted in it.
        ASSERT_TRUE(inbox.waitFor(inbox.arrivals.size() + 1)) << size;
        EXPECT_EQ(inbox.arrivals.back().datagram, datagram) << size;
    }
    EXPECT_FALSE(sender->send(QByteArray(65508, 'x'), kLoopback, receiver->localPort())) << "too big for IPv4";
}

TEST(UdpSocket, BroadcastIsEnabledOnlyOnRequest)
{
    // 127.255.255.255 is the loopback network's broadcast address: the system sends to
    // it only from a socket with broadcast enabled.
    const auto listener = bound(u"0.0.0.0"_s);
    ASSERT_TRUE(listener);
    Inbox inbox(*listener);
    for (const bool broadcast : {false, true}) {
        SCOPED_TRACE(broadcast ? "broadcast" : "plain");
        const auto socket = bound(u"0.0.0.0"_s, broadcast);
        ASSERT_TRUE(socket);
        EXPECT_EQ(socket->isBroadcast(), broadcast);
        int value = -1;
        socklen_t length = sizeof value;
        ASSERT_EQ(::getsockopt(socket->nativeDescriptor(), SOL_SOCKET, SO_BROADCAST, &value, &length), 0);
        EXPECT_EQ(value != 0, broadcast);
        EXPECT_EQ(socket->send("hello", u"127.255.255.255"_s, listener->localPort()), broadcast);
    }
    ASSERT_TRUE(inbox.waitFor(1));
    ASSERT_TRUE(inbox.settle()); // the refused send never arrives
    EXPECT_EQ(inbox.arrivals.size(), 1u);
}

TEST(UdpSocket, BadBindingsAndDestinationsFailWithoutASocket)
{
    // Kept for the whole test: it holds its port for the "port in use" case and serves as a
    // working socket for the bad destinations.
    const auto taken = bound(u"127.0.0.1"_s);
    ASSERT_TRUE(taken);
    EXPECT_FALSE(bound(u"127.0.0.1"_s, false, taken->localPort())) << "port in use";
    EXPECT_FALSE(bound(u"::1"_s)) << "not IPv4";
    EXPECT_FALSE(bound(u"10.0.0.1"_s)) << "not an address of this machine";

    for (const QString &text : {u""_s, u"lamp"_s, u"127.0.0"_s, u"127.1"_s, u"127.0.0.1:56700"_s, u" 127.0.0.1"_s})
        EXPECT_FALSE(taken->send("x", text, 56700)) << text.toStdString();
}

TEST(UdpSocket, CloseStopsSendingAndDeliveryAndIsIdempotent)
{
    const auto receiver = bound(u"127.0.0.1"_s);
    const auto sender = bound(u"127.0.0.1"_s);
    ASSERT_TRUE(receiver && sender);
    Inbox inbox(*receiver);
    ASSERT_TRUE(sender->send("before", kLoopback, receiver->localPort()));
    ASSERT_TRUE(inbox.waitFor(1));

    // Waiting in the kernel when the socket is closed: never delivered.
    ASSERT_TRUE(sender->send("waiting", kLoopback, receiver->localPort()));
    // No event loop runs between the send above and this close, so "waiting" is still in the
    // kernel. The second close checks that repeating it does no harm.
    receiver->close();
    receiver->close();
    EXPECT_TRUE(receiver->isClosed());
    // Closed on the main thread, the socket has given up its descriptor by the time close()
    // returns. After a close on another thread, the next test looks only once the event loop has
    // run.
    EXPECT_EQ(receiver->nativeDescriptor(), -1);
    EXPECT_FALSE(receiver->send("after", kLoopback, sender->localPort()));
    QTest::qWait(50); // the closed socket delivers nothing more
    EXPECT_EQ(inbox.arrivals.size(), 1u);
}

TEST(UdpSocket, CloseFromAnotherThreadWhileTheMainThreadDelivers)
{
    const auto receiver = bound(u"127.0.0.1"_s);
    ASSERT_TRUE(receiver);
    // Read before the threads start, so the flood never has to touch the receiver while it is
    // being closed.
    const quint16 port = receiver->localPort();
    std::atomic<int> delivered{0};
    QObject::connect(receiver.get(), &UdpSocket::datagramReceived, receiver.get(), [&] {
        ++delivered;
        std::this_thread::sleep_for(1ms); // widen the window in which the other thread closes
    });

    std::atomic<bool> stop{false};
    std::thread flood([&] {
        const auto sender = bound(u"127.0.0.1"_s);
        while (sender && !stop)
            if (!sender->send("flood", kLoopback, port))
                std::this_thread::sleep_for(1ms);
    });
    std::atomic<int> deliveredAtClose{-1};
    std::thread closer([&] {
        // `stop` also ends this wait, so the thread can be joined even if twenty deliveries never
        // happen.
        while (delivered < 20 && !stop)
            std::this_thread::sleep_for(1ms);
        receiver->close();
        // Taken after close() has returned. Until then the value is -1, which the main thread's
        // wait reads as not yet closed.
        deliveredAtClose = delivered.load();
        EXPECT_TRUE(receiver->isClosed());
        EXPECT_FALSE(receiver->send("after", kLoopback, port));
    });

    const bool closed = QTest::qWaitFor([&] { return deliveredAtClose >= 0; }, 5000);
    QTest::qWait(100); // the closed socket delivers nothing more
    // The flood runs until `stop` is set, so this comes before the joins. The joins come before
    // the first ASSERT that could return early, because destroying a std::thread that is still
    // joinable terminates the program.
    stop = true;
    closer.join();
    flood.join();
    // With 20 counted at the close, a delivery that had begun but not yet counted itself may bring
    // the total to 21; 22 would mean that one began afterwards.
    ASSERT_TRUE(closed);
    // A delivery already under way may finish; no new one begins.
    EXPECT_LE(delivered.load(), deliveredAtClose.load() + 1);
    EXPECT_EQ(receiver->nativeDescriptor(), -1) << "the main thread releases the descriptor";
}

TEST(UdpSocket, LastHolderMayLetGoAnywhereEvenDuringDelivery)
{
    const auto sender = bound(u"127.0.0.1"_s);
    ASSERT_TRUE(sender);

    // From a slot of the socket's own signal, with more datagrams waiting.
    {
        auto receiver = bound(u"127.0.0.1"_s);
        ASSERT_TRUE(receiver);
        // A QPointer turns null when its object is destroyed, so it shows the end of the socket
        // without holding a share in it.
        const QPointer<UdpSocket> watch(receiver.get());
        int delivered = 0;
        QObject::connect(receiver.get(), &UdpSocket::datagramReceived, receiver.get(), [&] {
            ++delivered;
            // Gives up the test's only share while the socket is still emitting its signal. The
            // object has to last until the emission is over, and the two datagrams behind this one
            // must not be delivered.
            receiver.reset();
        });
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(sender->send("x", kLoopback, watch->localPort()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return watch.isNull(); }, 5000));
        EXPECT_EQ(delivered, 1);
    }

    // On a worker thread while the main thread is delivering.
    {
        auto receiver = bound(u"127.0.0.1"_s);
        ASSERT_TRUE(receiver);
        const QPointer<UdpSocket> watch(receiver.get());
        std::atomic<int> delivered{0};
        QObject::connect(receiver.get(), &UdpSocket::datagramReceived, receiver.get(), [&] {
            ++delivered;
            std::this_thread::sleep_for(2ms);
        });
        constexpr int kWaiting = 100;
        for (int i = 0; i < kWaiting; ++i)
            ASSERT_TRUE(sender->send("x", kLoopback, receiver->localPort()));
        // The share is moved, not copied, so the worker is the last holder on the test's side.
        // `mutable` is needed because the lambda resets its own capture.
        std::thread holder([&delivered, held = std::move(receiver)]() mutable {
            while (delivered < 5)
                std::this_thread::sleep_for(1ms);
            held.reset();
        });
        // EXPECT rather than ASSERT, so that the thread is joined even when the wait fails.
        EXPECT_TRUE(QTest::qWaitFor([&] { return watch.isNull(); }, 5000));
        holder.join();
        // At 2 ms each, a hundred deliveries take at least 200 ms, while the worker lets go after
        // about five. A full count would mean that the release stopped nothing.
        EXPECT_LT(delivered.load(), kWaiting);
    }
}

TEST(UdpSocket, ABurstLargerThanTheSystemsDefaultBufferArrivesWhole)
{
    // The system's default receive buffer holds about 256 small datagrams; every lamp
    // answering a broadcast at once sends more than that to one socket.
    constexpr int kBurst = 400;
    const auto receiver = bound(u"127.0.0.1"_s);
    const auto sender = bound(u"127.0.0.1"_s);
    ASSERT_TRUE(receiver && sender);
    // A bare socket with no options set shows the system's own default, to compare with what
    // UdpSocket has.
    const int plain = ::socket(AF_INET, SOCK_DGRAM, 0);
    int defaultSize = 0;
    socklen_t length = sizeof defaultSize;
    ASSERT_EQ(::getsockopt(plain, SOL_SOCKET, SO_RCVBUF, &defaultSize, &length), 0);
    ::close(plain);
    EXPECT_GT(receiver->kernelReceiveBufferBytes(), defaultSize);

    Inbox inbox(*receiver);
    const QByteArray datagram(88, 'b'); // a LIGHT_STATE's size
    // The event loop does not run during these sends, so all 400 datagrams must fit in the receive
    // buffer at once; the kernel drops those that do not.
    for (int i = 0; i < kBurst; ++i)
        ASSERT_TRUE(sender->send(datagram, kLoopback, receiver->localPort()));
    EXPECT_TRUE(inbox.waitFor(kBurst));
    ASSERT_TRUE(inbox.settle());
    EXPECT_EQ(inbox.arrivals.size(), size_t(kBurst));
}

TEST(UdpSocket, ManySocketsShareOneWatchAndASocketLetGoInAnothersDeliveryHearsNothingMore)
{
    constexpr int kSockets = 300;
    std::vector<std::shared_ptr<UdpSocket>> sockets;
    std::vector<int> heard(kSockets, 0);
    for (int i = 0; i < kSockets; ++i) {
        sockets.push_back(bound(u"127.0.0.1"_s));
        ASSERT_TRUE(sockets.back());
        QObject::connect(sockets.back().get(), &UdpSocket::datagramReceived, sockets.back().get(),
                         [&heard, &sockets, i](const QByteArray &, const QHostAddress &, quint16) {
                             // Counted before the zeros are: after the first delivery 299 of the
                             // 300 are left, after the second 298, so the letting go happens once.
                             // If socket 7 is first, it keeps itself and the other 149 odd ones
                             // go; if socket 4 is first, all 150 go.
                             ++heard[static_cast<size_t>(i)];
                             // The first to hear lets go of every odd-numbered socket,
                             // though their datagrams are waiting in the same wake-up.
                             if (std::count(heard.begin(), heard.end(), 0) == kSockets - 1)
                                 for (size_t odd = 1; odd < sockets.size(); odd += 2)
                                     if (odd != static_cast<size_t>(i))
                                         sockets[odd].reset();
                         });
    }
    QCoreApplication::processEvents(); // the watches are set up
#ifdef __linux__
    // The event loop watches one descriptor for all of them.
    ASSERT_NE(ReceiveMultiplexer::instance(), nullptr);
    EXPECT_GE(ReceiveMultiplexer::instance()->watchedCount(), kSockets);
#endif
    const auto sender = bound(u"127.0.0.1"_s);
    ASSERT_TRUE(sender);
    // Nothing is delivered while this runs, so every pointer is still set and all 300 datagrams
    // are waiting before the first slot is called.
    for (const auto &socket : sockets)
        ASSERT_TRUE(sender->send("x", kLoopback, socket->localPort()));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // Looks only at even sockets, since the odd ones may have been let go unheard.
            for (size_t i = 0; i < sockets.size(); i += 2)
                if (heard[i] == 0)
                    return false;
            return true;
        },
        5000));
    QTest::qWait(50); // the let-go sockets hear nothing
    int oddHeard = 0;
    for (size_t i = 0; i < sockets.size(); ++i) {
        if (i % 2 == 0)
            EXPECT_EQ(heard[i], 1) << i;
        else
            oddHeard += heard[i];
    }
    EXPECT_LE(oddHeard, 1); // only the one that let go of the others, when it was odd
#ifdef __linux__
    // The count is read with no turn of the event loop in between: sockets destroyed on the main
    // thread must leave the watch at once.
    sockets.clear();
    EXPECT_LE(ReceiveMultiplexer::instance()->watchedCount(), 1); // the sender
#endif
}
