// What a strip reads through the engine adapter when its embargo lifts: a zone's own
// record, a multizone lamp's colour rolled up over its zones, and nothing for
// identifiers that name nothing or an engine that has gone.
#include "panel/EngineRoomStripEngine.h"
#include "tests/engine/RegistryFixture.h"

using namespace Qt::StringLiterals;

namespace {

class EngineRoomStripEngineTest : public RegistryFixture
{
protected:
    void SetUp() override
    {
        PlistDict lamp = discover(1);
        PlistArray zones;
        for (const int brightness : {10, 20}) {
            PlistDict zone;
            zone.insert(u"zone"_s, zones.size());
            zone.insert(u"brightness"_s, brightness);
            zone.insert(u"colour"_s, 1000);
            zone.insert(u"saturation"_s, 0);
            zone.insert(u"warmth"_s, 5500);
            zones.append(zone);
        }
        lamp.insert(u"zones"_s, zones);
        lamp.insert(u"onoff"_s, true);
    }
};

TEST_F(EngineRoomStripEngineTest, CurrentSettingsByKindOfStrip)
{
    EngineRoomStripEngine adapter(engine.get());
    const QString lamp = lampID(1);
    struct Case {
        QString id;
        StripType type;
        std::optional<qint64> brightness; // nothing: no settings at all
    };
    for (const Case &c : {Case{lamp + u"-1"_s, StripType::Zone, 20}, Case{lamp + u"-7"_s, StripType::Zone, {}},
                          Case{lamp + u"-x"_s, StripType::Zone, {}}, Case{lamp, StripType::Zone, {}},
                          Case{u"0000000000000000-1"_s, StripType::Zone, {}}, Case{lamp, StripType::Lamp, 15},
                          Case{u"0000000000000000"_s, StripType::Lamp, {}}}) {
        SCOPED_TRACE(c.id.toStdString());
        const std::optional<PlistDict> settings = adapter.currentSettingsForStrip(c.id, c.type);
        ASSERT_EQ(settings.has_value(), c.brightness.has_value());
        if (settings) {
            EXPECT_EQ(settings->integer(u"brightness"_s), *c.brightness);
        }
    }
    EXPECT_TRUE(adapter.currentSettingsForStrip(lamp, StripType::Lamp)->boolean(u"onoff"_s));
}

TEST_F(EngineRoomStripEngineTest, EngineThatHasGoneAnswersNothing)
{
    EngineRoomStripEngine adapter(engine.get());
    engine.reset();
    EXPECT_FALSE(adapter.lampWithID(lampID(1)));
    EXPECT_FALSE(adapter.currentSettingsForStrip(lampID(1), StripType::Lamp));
    adapter.lampOn(lampID(1), true); // dropped, not a crash
}

} // namespace
