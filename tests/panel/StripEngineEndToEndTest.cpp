// A control strip over the real engine and a simulated lamp: a burst of brightness
// changes reaches the lamp at most once per 0.1 s, ending with the final value, and
// the lamp's next report is shown on the strip without being sent back.
#include "colour/RBColorWell.h"
#include "colour/RBOnOffButton.h"
#include "colour/RBSlider.h"
#include "engine/EngineRoom.h"
#include "engine/LifxMessage.h"
#include "foundation/UserDefaults.h"
#include "panel/EngineRoomStripEngine.h"
#include "panel/LampControlStrip.h"
#include "tools/lampsim/LampSimulator.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

using namespace Qt::StringLiterals;

namespace {

// The brightness of a LIGHT_SETCOLOR datagram: after the 36-byte header, one reserved
// byte, then hue, saturation and brightness as little-endian 16-bit numbers.
quint16 setColourBrightness(const QByteArray &datagram)
{
    constexpr qsizetype offset = 36 + 1 + 2 + 2;
    if (datagram.size() < offset + 2)
        return 0;
    return qFromLittleEndian<quint16>(datagram.constData() + offset);
}

TEST(StripEngineEndToEnd, BrightnessBurstIsPacedAndTheLampsReportIsNotEchoed)
{
    LampSimulator sim;
    ASSERT_TRUE(sim.start());
    SimLampState state;
    state.target = QByteArray::fromHex("d073d5000001" "0000");
    state.label = u"Desk"_s;
    state.power = 65535;
    state.brightness = 25700;
    state.kelvin = 3500;
    const int index = sim.addLamp(state);
    ASSERT_GE(index, 0) << sim.lastError().toStdString();

    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath(u"defaults.plist"_s));
    defaults.setValue(u"heartbeatSpeed"_s, 5.0);
    defaults.setValue(u"manualIPAddresses"_s, sim.addressOf(index));
    EngineRoom::Options options;
    options.broadcastAddress = sim.hubAddress();
    EngineRoom engine(defaults, options);
    engine.startHeartbeat();
    QString lampID;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const PlistArray lamps = engine.registrySnapshot();
            if (lamps.size() != 1 || lamps.at(0).toDict().string(u"label"_s).isEmpty())
                return false;
            lampID = lamps.at(0).toDict().string(u"id"_s);
            return true;
        },
        10000));

    EngineRoomStripEngine stripEngine(&engine);
    QWidget host;
    auto *brightness = new RBSlider(&host);
    auto *well = new RBColorWell(&host);
    auto *power = new RBOnOffButton(&host);
    qint64 now = 0;
    LampControlStrip strip(lampID);
    strip.setClock([&] { return now; });
    strip.setUserDefaults(&defaults);
    strip.setType(StripType::Lamp);
    strip.setBrightnessSlider(brightness);
    strip.setColourWell(well);
    strip.setOnOffButton(power);
    strip.reactivateWithEngineRoom(&stripEngine);
    strip.implementSettingsFromDictionaryWithoutActing(*engine.lampWithID(lampID));
    const int start = brightness->value();

    sim.clearLog();
    QElapsedTimer burst;
    burst.start();
    for (int key = 0; key < 40; ++key) {
        QTest::keyClick(brightness, Qt::Key_Down);
        QTest::qWait(8); // the keys' pace
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return !brightness->actionFilter()->isPending(); }, 1000));
    // The last report's datagram is read by the simulator.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const QList<LampSimulator::LoggedDatagram> sent = sim.received(LifxMessage::LightSetColor);
            return !sent.isEmpty() && setColourBrightness(sent.last().bytes) == (start - 40) * 257;
        },
        5000));
    const QList<LampSimulator::LoggedDatagram> sent = sim.received(LifxMessage::LightSetColor);
    ASSERT_GE(sent.size(), 2);
    EXPECT_LE(sent.size(), burst.elapsed() / 100 + 1);
    // Times are taken as the simulator reads each datagram, which a busy event loop
    // can delay a little.
    for (qsizetype i = 1; i < sent.size(); ++i)
        EXPECT_GE(sent[i - 1].time.msecsTo(sent[i].time), 75) << "datagram " << i;
    EXPECT_EQ(setColourBrightness(sent.last().bytes), (start - 40) * 257);

    // The lamp's next report arrives during the embargo and again once it has lifted.
    sim.clearLog();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return engine.lampWithID(lampID)->integer(u"brightness"_s) == start - 40; }, 5000));
    strip.implementSettingsFromDictionaryWithoutActingObservingEmbargo(*engine.lampWithID(lampID));
    now += 5100;
    strip.removeEmbargo();
    EXPECT_FALSE(strip.isUnderEmbargo());
    strip.implementSettingsFromDictionaryWithoutActingObservingEmbargo(*engine.lampWithID(lampID));
    QTest::qWait(200); // the queue's pace: nothing is sent
    EXPECT_EQ(brightness->value(), start - 40);
    EXPECT_TRUE(sim.received(LifxMessage::LightSetColor).isEmpty());
    engine.stopHeartbeat();
    engine.stopQueingSystem();
}

} // namespace
