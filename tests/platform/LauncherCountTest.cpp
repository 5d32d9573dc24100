// The launcher count travels as the launcher-entry signal on the session bus.
#include "platform/LauncherCount.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QList>
#include <QObject>
#include <QTest>
#include <QVariantMap>

using namespace Qt::StringLiterals;

namespace {

class UpdateListener final : public QObject
{
    Q_OBJECT

public:
    struct Update {
        QString uri;
        QVariantMap properties;
    };
    QList<Update> updates;

public Q_SLOTS:
    // Other tests on the same bus send their own updates: only this test's entry counts.
    void update(const QString &uri, const QVariantMap &properties)
    {
        if (uri == u"application://glowmere-test.desktop"_s)
            updates.append({uri, properties});
    }
};

TEST(LauncherCountTest, SendsEachNewCountOnceAndHidesZero)
{
    if (!QDBusConnection::sessionBus().isConnected())
        GTEST_SKIP() << "no session bus";
    // A connection of its own, as a dock has: the bus keeps the sender's order.
    QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, u"dock"_s);
    ASSERT_TRUE(bus.isConnected());
    UpdateListener listener;
    ASSERT_TRUE(bus.connect(QString(), QString(), QString::fromLatin1(LauncherCount::kInterface), u"Update"_s,
                            &listener, SLOT(update(QString, QVariantMap))));

    LauncherCount count(u"glowmere-test.desktop"_s);
    count.show(3);
    count.show(3); // already shown
    count.show(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return listener.updates.size() >= 2; }, 5000));
    QTest::qWait(200); // no third update follows
    ASSERT_EQ(listener.updates.size(), 2);
    EXPECT_EQ(listener.updates[0].uri, u"application://glowmere-test.desktop"_s);
    EXPECT_EQ(listener.updates[0].properties.value(u"count"_s).toLongLong(), 3);
    EXPECT_TRUE(listener.updates[0].properties.value(u"count-visible"_s).toBool());
    EXPECT_FALSE(listener.updates[1].properties.value(u"count-visible"_s).toBool());
}

} // namespace

#include "LauncherCountTest.moc"
