// Presets over the real engine and simulated lamps: what a recall puts on the wire
// (durations from each transition source, the lamps a preset affects, a multizone
// lamp's zones), and what saving and updating store.
#include "engine/LifxMessage.h"
#include "foundation/Log.h"
#include "presets/PresetController.h"
#include "presets/PresetRecord.h"
#include "tests/foundation/StderrCapture.h"
#include "tests/panel/PanelFixture.h"
#include "tests/presets/PresetTestSupport.h"
#include "tests/support/RecordingAlerts.h"

#include <QtEndian>

#include <map>

using namespace PanelTest;
using namespace PresetTest;
using namespace Qt::StringLiterals;

namespace {

// The transition of a colour datagram, in milliseconds: LIGHT_SETCOLOR carries its
// colour after one reserved byte, MULTIZONE_SETCOLORZONES after the two zone indices.
quint32 durationOf(const QByteArray &datagram, quint16 type)
{
    // The LIFX header takes 36 bytes, and the colour after the leading byte or bytes takes 8, four
    // values of 16 bits. The duration therefore starts at byte 45 for a whole lamp and at 46 for
    // zones. A datagram too short to hold it gives 0, which matches none of the durations the
    // tests expect.
    const qsizetype offset = (type == LifxMessage::LightSetColor ? 37 : 38) + 8;
    return datagram.size() >= offset + 4 ? qFromLittleEndian<quint32>(datagram.constData() + offset) : 0;
}

// Adds a preset controller to the panel fixture, which supplies the engine, the settings, the
// manual controller and the simulated lamps. The usual path of a test is to store presets, clear
// the simulator's log, recall one, and count what reached the lamps.
class PresetRecallTest : public PanelFixture
{
protected:
    void SetUp() override
    {
        // The base comes first, as the controller, engine and settings dereferenced next are its
        // own.
        PanelFixture::SetUp();
        presets = std::make_unique<PresetController>(*controller, *engine, *defaults, alerts, nullptr);
        // A fixed clock makes the identifiers of saved presets predictable: this time gives
        // "20240506070809".
        presets->setClock([] { return QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)); });
    }

    void TearDown() override
    {
        // Released before the base takes down the objects this controller was given by reference.
        presets.reset();
        PanelFixture::TearDown();
    }

    // A full recall over both lamps comes to 2 + 8 = 10 colour datagrams: one for each lamp and
    // one for each zone.
    static constexpr int zoneCount = 8;

    // Two lamps, the second a multizone lamp; their ids.
    void startTwoLamps()
    {
        // A failed assertion leaves only this helper, not the test that called it, so callers wrap
        // the call in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(addLampsAndWait(SimFleet::makeLamps(2, 1, zoneCount)));
        // The lamps can be found in either order, so they are told apart by whether their record
        // has zones and not by their position.
        for (const PlistValue &lamp : engine->lightsArray()->values()) {
            const PlistDict record = lamp.toDict();
            (record.contains(u"zones"_s) ? multizoneID : plainID) = record.string(u"id"_s);
        }
        ASSERT_FALSE(plainID.isEmpty());
        ASSERT_FALSE(multizoneID.isEmpty());
    }

    // Replaces the whole stored list, so the first record given is always preset 0.
    void storePresets(const QList<PlistDict> &records)
    {
        PlistArray list;
        for (const PlistDict &record : records)
            list.append(record);
        PresetRecord::storePresetList(*defaults, list);
    }

    // Colour datagrams by message type and target lamp, once `count` have arrived and
    // a stray one has had the time to follow.
    struct Sent
    {
        quint16 type;
        QString lampID;
        quint32 durationMs;
    };
    // Reads the simulator's log from its last clearing on, so the log has to be cleared just
    // before the recall under test. A count of 0 is met at once, which leaves only the short wait
    // for strays.
    QList<Sent> colourDatagrams(qsizetype count)
    {
        const auto received = [&] {
            QList<Sent> sent;
            // The result is grouped by message type, not by order of arrival. The target lamp is
            // read from the eight bytes at offset 8 of the header.
            for (const quint16 type :
                 {quint16(LifxMessage::LightSetColor), quint16(LifxMessage::MultizoneSetColorZones)})
                for (const auto &datagram : sim.received(type))
                    sent.append({type, EngineRoom::getIDFromMAC(datagram.bytes.mid(8, 8)),
                                 durationOf(datagram.bytes, type)});
            return sent;
        };
        // An EXPECT, because the ASSERT macros return without a value and cannot be used in a
        // function that returns one. On a timeout the test goes on with what has arrived.
        EXPECT_TRUE(QTest::qWaitFor([&] { return received().size() >= count; }, 5000));
        QTest::qWait(150); // nothing marks the absence of a stray datagram
        // Read afresh after the wait, so that a surplus datagram shows up in the caller's count.
        return received();
    }

    RecordingAlerts alerts;
    std::unique_ptr<PresetController> presets;
    QString plainID;
    QString multizoneID;
};

TEST_F(PresetRecallTest, EveryLampAndZoneTakesTheTransitionOfItsSource)
{
    ASSERT_NO_FATAL_FAILURE(startTwoLamps());
    struct Case
    {
        const char *what;
        std::optional<QString> presetTransition;
        std::optional<double> ownTransition;
        quint32 expectedMs;
    };
    // The preset's own transition goes before the setting, and the setting before the default of
    // 500 ms. Both are in seconds, so "2" becomes 2000 and 0.25 becomes 250. An own transition of
    // 0 counts as given: it is raised to 100 and does not fall back to the default.
    const Case cases[] = {
        {"no setting at all", std::nullopt, std::nullopt, 500},
        {"the presetTransition setting", u"2"_s, std::nullopt, 2000},
        {"the preset's own over the setting", u"2"_s, 0.25, 250},
        {"a transition of 0, at the lamps' minimum", std::nullopt, 0.0, 100},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The settings outlast each round of the loop, so a case without the setting has to remove
        // what an earlier case stored.
        if (c.presetTransition)
            defaults->setValue(u"presetTransition"_s, *c.presetTransition);
        else
            defaults->removeValue(u"presetTransition"_s);
        PlistDict preset = presetOf(u"Evening"_s, PresetRecord::capture(engine->lightsArray()));
        if (c.ownTransition)
            preset.insert(u"transition"_s, *c.ownTransition);
        storePresets({preset});
        // Cleared last before the recall, so that only this recall's datagrams are counted.
        sim.clearLog();
        presets->implementPreset(0);
        const QList<Sent> sent = colourDatagrams(2 + zoneCount);
        // One colour for each lamp, and one for each of the multizone lamp's zones.
        ASSERT_EQ(sent.size(), 2 + zoneCount);
        for (const Sent &datagram : sent)
            EXPECT_EQ(datagram.durationMs, c.expectedMs);
        EXPECT_EQ(controller->lastSelectedPreset(), 0);
    }
}

TEST_F(PresetRecallTest, OnlyIncludedLampsAndTheZonesOfIncludedLampsAreSent)
{
    ASSERT_NO_FATAL_FAILURE(startTwoLamps());
    const PlistArray strips = PresetRecord::capture(engine->lightsArray());
    // Flags belong to lamps and not to entries: lampIDs() leaves out the zone entries, and the
    // n-th flag goes with the n-th id it gives.
    const QStringList order = PresetRecord::lampIDs(strips);
    const int plain = static_cast<int>(order.indexOf(plainID));
    struct Case
    {
        const char *what;
        std::optional<PlistArray> inclusion;
        bool plainSent;
        bool multizoneSent;
    };
    // The order of the captured lamps is not fixed, so the expectations are derived from it.
    const bool plainFirst = plain == 0;
    // The last case shows that a lamp beyond the end of the flags counts as included: with [NO],
    // the first lamp is left out and the second is sent.
    const Case cases[] = {
        {"no flags", std::nullopt, true, true},
        {"[YES, NO]", flags({true, false}), plainFirst, !plainFirst},
        {"[NO, YES]", flags({false, true}), !plainFirst, plainFirst},
        {"a short list: [NO]", flags({false}), !plainFirst, plainFirst},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case works on a copy of its own, so that nothing done to one preset can change the
        // strips the next case starts from.
        PlistDict preset = presetOf(u"Some"_s, strips.deepCopy());
        if (c.inclusion)
            preset.insert(u"inclusion"_s, *c.inclusion);
        storePresets({preset});
        sim.clearLog();
        presets->implementPreset(0);
        // Looking up a key that was never counted gives 0, so the checks for lamps left out need
        // no special case.
        std::map<std::pair<quint16, QString>, int> count;
        // Waits for 1 datagram if only the plain lamp is included, 9 if only the multizone lamp
        // is, and 10 for both.
        for (const Sent &datagram : colourDatagrams((c.plainSent ? 1 : 0) + (c.multizoneSent ? 1 + zoneCount : 0)))
            ++count[{datagram.type, datagram.lampID}];
        EXPECT_EQ((count[{LifxMessage::LightSetColor, plainID}]), c.plainSent ? 1 : 0);
        EXPECT_EQ((count[{LifxMessage::LightSetColor, multizoneID}]), c.multizoneSent ? 1 : 0);
        EXPECT_EQ((count[{LifxMessage::MultizoneSetColorZones, multizoneID}]), c.multizoneSent ? zoneCount : 0);
        // A lamp without zones must not be sent a zone message in any of the cases.
        EXPECT_EQ((count[{LifxMessage::MultizoneSetColorZones, plainID}]), 0);
    }
}

TEST_F(PresetRecallTest, ZoneEntriesCarryTheirOwnColoursToTheirZones)
{
    ASSERT_NO_FATAL_FAILURE(startTwoLamps());
    PlistArray strips = PresetRecord::capture(engine->lightsArray());
    // Each zone entry gets a brightness of its own: 10, 20, 30, ...
    for (const PlistValue &value : strips.values()) {
        // The changed entry is not written back into strips, so the test relies on toDict()
        // sharing the dictionary held there.
        PlistDict entry = value.toDict();
        const QString entryID = entry.string(u"id"_s);
        // The number after the dash in a zone entry's id is the zone's index from 0, so an id
        // ending in "-3" gets a brightness of 40.
        if (PresetRecord::isZoneEntryID(entryID))
            entry.insert(u"brightness"_s, 10 * (entryID.section(u'-', 1).toInt() + 1));
    }
    storePresets({presetOf(u"Zones"_s, strips)});
    sim.clearLog();
    presets->implementPreset(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sim.received(LifxMessage::MultizoneSetColorZones).size() == zoneCount; }, 2000));
    QTest::qWait(100); // no stray datagram follows
    // The simulated lamp that has zones may be either of the two.
    const auto index = sim.state(0).zones.isEmpty() ? 1 : 0;
    const QList<SimZone> zones = sim.state(index).zones;
    ASSERT_EQ(zones.size(), zoneCount);
    // The factor 257 spreads 0 to 255 over 16 bits, as 255 * 257 = 65535. Zone 0 must therefore
    // hold 2570 and zone 7, with a brightness of 80, 20560.
    for (qsizetype zone = 0; zone < zones.size(); ++zone)
        EXPECT_EQ(zones.at(zone).brightness, 10 * (zone + 1) * 257) << "zone " << zone;
}

TEST_F(PresetRecallTest, PositionsOutsideTheListAndEmptyPresetsSendNothing)
{
    ASSERT_NO_FATAL_FAILURE(startTwoLamps());
    storePresets({presetOf(u"Empty"_s, PlistArray())});
    // A marker: a recall that takes place clears this dictionary, so its presence tells whether
    // the calls with positions outside the list did anything.
    controller->setSavedPresetDict(PlistDict());
    sim.clearLog();
    // Positions 3 and -1 lie on either side of a list of one preset; both must leave the last
    // recalled position and the marker alone.
    presets->implementPreset(3);
    presets->implementPreset(-1);
    EXPECT_EQ(controller->lastSelectedPreset(), -1);
    EXPECT_TRUE(controller->savedPresetDict().has_value());
    // An empty preset is still a valid one: nothing is sent, yet it becomes the last recalled and
    // the marker is cleared.
    presets->implementPreset(0);
    EXPECT_TRUE(colourDatagrams(0).isEmpty());
    EXPECT_EQ(controller->lastSelectedPreset(), 0);
    EXPECT_FALSE(controller->savedPresetDict().has_value());
}

// A recall tells of itself from "verbosity" 1 on, of each zone only among the traces.
TEST_F(PresetRecallTest, ARecallWritesToTheConsoleOnlyAsTheVerbosityAsks)
{
    ASSERT_NO_FATAL_FAILURE(startTwoLamps());
    storePresets({presetOf(u"Evening"_s, PresetRecord::capture(engine->lightsArray()))});
    // For each verbosity: whether the line about the recall appears, and whether the lines about
    // each zone do. Level 1 has to show the first without the second.
    const struct
    {
        int verbosity;
        bool recall;
        bool zones;
    } cases[] = {{0, false, false}, {1, true, false}, {3, true, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.verbosity);
        Log::setVerbosity(c.verbosity);
        sim.clearLog();
        StderrCapture console;
        presets->implementPreset(0);
        ASSERT_EQ(colourDatagrams(2 + zoneCount).size(), 2 + zoneCount);
        // Read only after all datagrams have arrived, so that the lines written while sending are
        // included.
        const QString written = console.text();
        // The verbosity is global to the process, so it is put back before the results are
        // checked.
        Log::setVerbosity(0);
        // At 0 the console has to stay wholly empty, not just free of the two phrases looked for
        // below.
        if (c.verbosity == 0) {
            EXPECT_TRUE(written.isEmpty()) << written.toStdString();
        }
        EXPECT_EQ(written.contains(u"implementing preset"_s), c.recall) << written.toStdString();
        EXPECT_EQ(written.count(u"to zone "_s), c.zones ? zoneCount : 0) << written.toStdString();
    }
}

TEST_F(PresetRecallTest, SavingCapturesEveryLampAndZoneUnderOneNewIdentifier)
{
    ASSERT_NO_FATAL_FAILURE(startTwoLamps());
    // The same name twice and then none at all, all under the one fixed clock time.
    presets->savePreset(u"Dinner"_s);
    presets->savePreset(u"Dinner"_s);
    presets->savePreset(QString());
    const PlistArray list = PresetRecord::presetList(*defaults);
    ASSERT_EQ(list.size(), 3);
    // Duplicate and empty names are kept as entered; made within one second, each
    // preset still gets an identifier of its own: the clock's or a later second (one
    // given earlier in the run is passed over).
    QStringList ids;
    for (const PlistValue &value : list.values()) {
        const PlistDict preset = value.toDict();
        EXPECT_EQ(preset.string(u"integerId"_s), preset.string(u"ID"_s));
        // Without flags, every lamp in the preset is affected by a recall.
        EXPECT_FALSE(preset.contains(u"inclusion"_s));
        ids.append(preset.string(u"ID"_s));
    }
    ASSERT_EQ(ids.size(), 3);
    // The identifiers have a fixed width with the year first, so comparing them as text also
    // compares them by time. Only a lower bound is checked, because an earlier save in the same
    // run may have used up the clock's own second.
    EXPECT_GE(ids[0], u"20240506070809"_s);
    EXPECT_LT(ids[0], ids[1]);
    EXPECT_LT(ids[1], ids[2]);
    EXPECT_EQ(ids[2].size(), 14);
    EXPECT_EQ(list.at(1).toDict().string(u"name"_s), u"Dinner"_s);
    EXPECT_EQ(list.at(2).toDict().string(u"name"_s), QString());

    // Lamp entries carry the lamp's values and label; zone entries colour only.
    const PlistArray strips = list.at(0).toDict().array(u"strips"_s);
    ASSERT_EQ(strips.size(), 2 + zoneCount);
    for (const PlistValue &value : strips.values()) {
        const PlistDict entry = value.toDict();
        const bool zone = PresetRecord::isZoneEntryID(entry.string(u"id"_s));
        EXPECT_EQ(entry.contains(u"label"_s), !zone);
        EXPECT_EQ(entry.contains(u"onoff"_s), !zone);
        EXPECT_TRUE(entry.contains(u"brightness"_s));
    }
    // The question which lamps to cover belongs to saving from a multizone lamp's zones, and no
    // such filter is set here.
    EXPECT_TRUE(alerts.asked.isEmpty());
}

TEST_F(PresetRecallTest, SavingFromAMultizoneLampsZonesAsksWhetherToCoverThatLampOnly)
{
    ASSERT_NO_FATAL_FAILURE(startTwoLamps());
    // The filter carries the multizone lamp's id, which is what makes the save ask its question.
    controller->setNavigationFilter(NavigationFilter{5, multizoneID});
    alerts.answers = {0, 1}; // "This multizone lamp", then "All lights"
    presets->savePreset(u"Strip only"_s);
    presets->savePreset(u"Everything"_s);
    ASSERT_EQ(alerts.asked.size(), 2);
    EXPECT_EQ(alerts.asked.first().buttons, (QStringList{u"This multizone lamp"_s, u"All lights"_s}));

    const PlistArray list = PresetRecord::presetList(*defaults);
    const PlistDict stripOnly = list.at(0).toDict();
    const QStringList order = PresetRecord::lampIDs(stripOnly.array(u"strips"_s));
    // One flag for each lamp in captured order, true only for the multizone lamp: [YES, NO] or
    // [NO, YES], depending on which was found first.
    PlistArray wanted;
    for (const QString &lampID : order)
        wanted.append(lampID == multizoneID);
    EXPECT_EQ(stripOnly.array(u"inclusion"_s), wanted);
    // "All lights" stores no flags at all, rather than a list of YES.
    EXPECT_FALSE(list.at(1).toDict().contains(u"inclusion"_s));

    sim.clearLog();
    presets->implementPreset(0);
    // Nine datagrams are expected: one for the lamp and eight for its zones. One sent to the plain
    // lamp would arrive during the wait and fail the check.
    for (const Sent &datagram : colourDatagrams(1 + zoneCount))
        EXPECT_EQ(datagram.lampID, multizoneID);
}

// Flags have to be carried over by lamp id. Copied by position, the stored [YES, YES, NO] would
// give the two lamps present [YES, YES] in either order, and the plain lamp would wrongly be
// included.
TEST_F(PresetRecallTest, UpdatingKeepsEachLampsFlagWhateverOrderTheLampsAreCapturedIn)
{
    ASSERT_NO_FATAL_FAILURE(startTwoLamps());
    // Stored while the lamps were found the other way round: the multizone lamp first
    // and included, the plain lamp excluded, and a lamp gone since then.
    PlistArray strips;
    for (const QString &lampID : {multizoneID, u"d073d5ffffff"_s, plainID}) {
        PlistDict entry;
        entry.insert(u"id"_s, lampID);
        entry.insert(u"brightness"_s, 1);
        strips.append(entry);
    }
    PlistDict preset = presetOf(u"Reading"_s, strips);
    preset.insert(u"inclusion"_s, flags({true, true, false}));
    // Not something a capture of the lamps yields, so it survives only if the update changes the
    // stored record instead of building a new one.
    preset.insert(u"transition"_s, 3.0);
    storePresets({presetOf(u"Other"_s, PlistArray()), preset});
    // The preset to update is found by the last recalled position; it is stored second, so that an
    // update of the first one would be noticed.
    controller->setLastSelectedPreset(1);

    presets->updatePreset();
    const PlistDict updated = PresetRecord::presetList(*defaults).at(1).toDict();
    const QStringList order = PresetRecord::lampIDs(updated.array(u"strips"_s));
    // The lamp that is gone drops out, since the strips are captured anew from the lamps now
    // present.
    ASSERT_EQ(order.size(), 2);
    PlistArray wanted;
    for (const QString &lampID : order)
        wanted.append(lampID == multizoneID);
    EXPECT_EQ(updated.array(u"inclusion"_s), wanted);
    EXPECT_EQ(updated.string(u"name"_s), u"Reading"_s);
    EXPECT_EQ(updated.string(u"ID"_s), preset.string(u"ID"_s));
    EXPECT_EQ(updated.real(u"transition"_s), 3.0);
    // The three old entries are replaced as a whole by one for each lamp and zone.
    EXPECT_EQ(updated.array(u"strips"_s).size(), 2 + zoneCount);

    // No preset recalled: nothing is updated.
    controller->setLastSelectedPreset(2);
    // Position 2 lies just past the end of the two stored presets, so there is nothing to update.
    presets->updatePreset();
    EXPECT_EQ(PresetRecord::presetList(*defaults).at(1).toDict(), updated);
}

} // namespace
