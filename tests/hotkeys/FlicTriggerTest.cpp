// The Flic click as it arrives: a signal on the session bus from another client,
// carrying the object text, which chooses F1, F2 or F3; anything else, including
// arguments of the wrong kind and texts past the bus limit, does nothing, however often
// the click was observed.
#include "foundation/UserDefaults.h"
#include "hotkeys/HotKeyController.h"
#include "platform/BusMessages.h"
#include "platform/FlicTrigger.h"
#include "platform/NoGlobalHotKeys.h"
#include "tests/hotkeys/HotKeyTestSupport.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

QDBusMessage click(const QList<QVariant> &arguments, const QString &path = u"/"_s)
{
    QDBusMessage signal = QDBusMessage::createSignal(path, QString::fromLatin1(FlicTrigger::Interface),
                                                     QString::fromLatin1(FlicTrigger::SignalName));
    signal.setArguments(arguments);
    return signal;
}

TEST(FlicTriggerTest, TheObjectsFirstCharacterRunsItsKeyOnceAndNothingElseDoes)
{
    if (!QDBusConnection::sessionBus().isConnected())
        GTEST_SKIP() << "no session bus";
    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath(u"defaults.plist"_s));
    NoGlobalHotKeys desktop(u"not needed here"_s);
    HotKeyTest::PopUpsAndMenu ui{{u"Reading"_s}};
    HotKeyController controller(defaults, desktop);
    controller.setPopUps(ui.keyList(), &ui.modifier);
    controller.setPresetSubMenu(&ui.submenu);
    ui.assign(1, u"Turn all on"_s);
    ui.assign(2, u"Turn all off"_s);
    ui.assign(3, u"Reading"_s);
    ui.assign(4, u"Turn all on"_s);

    FlicTrigger flic(QDBusConnection::sessionBus());
    QObject::connect(&flic, &FlicTrigger::singleClick, &controller, &HotKeyController::flickSingleClic);
    // Every complete panel build observes the click again.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(flic.observe());

    // The companion program: a client of its own on the bus.
    QDBusConnection button = QDBusConnection::connectToBus(QDBusConnection::SessionBus, u"flic-button"_s);
    ASSERT_TRUE(button.isConnected());
    const QList<QDBusMessage> clicks{
        click({u"2"_s}), click({u"21"_s}, u"/any/path"_s), click({u""_s}), click({u"4"_s}), click({}),
        click({2}), click({QVariant::fromValue(QStringList{u"1"_s})}),
        click({u"2"_s + QString(BusMessages::MaximumTextLength - 1, u'x')}),
        click({u"1"_s + QString(BusMessages::MaximumTextLength, u'x')}),
        // The last one tells that the others have arrived.
        click({u"3"_s})};
    for (const QDBusMessage &message : clicks)
        ASSERT_TRUE(button.send(message));
    ASSERT_TRUE(QTest::qWaitFor([&] { return ui.ran.contains(u"Reading"_s); }, 5000));
    EXPECT_EQ(ui.ran, (QStringList{u"Turn all off"_s, u"Turn all off"_s, u"Turn all off"_s, u"Reading"_s}));
    QDBusConnection::disconnectFromBus(u"flic-button"_s);
}

} // namespace
