// Settings applied to a strip from outside its controls: the tolerance and key order
// of an acting call, the variants that never act, effect steps with their transition,
// and the strip's own record.
#include "tests/panel/StripFixture.h"

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;
using namespace StripTest;

namespace {

using StripSettings = StripFixture;

// The order of the pairs does not reach the expectations: the log and the strip's record list
// their keys alphabetically, as in the effect step below, which is given saturation before onoff
// and logged the other way round.
PlistDict settingsOf(std::initializer_list<std::pair<QString, PlistValue>> entries)
{
    PlistDict settings;
    for (const auto &[key, value] : entries)
        settings.insert(key, value);
    return settings;
}

// The slider holds whole numbers, so a report is compared with some slack. With the slider at 200,
// the reports 199.0, 199.9 and 200.9 leave it alone, while 198.0 and 201.0 move it and send one
// call.
TEST_F(StripSettings, ReportedValueWithinOneStepBelowIsNotApplied)
{
    struct Case {
        double reported;
        bool applied;
    };
    for (const Case &c : {Case{200.0, false}, Case{199.0, false}, Case{199.9, false}, Case{198.0, true},
                          Case{201.0, true}, Case{200.9, false}}) {
        SCOPED_TRACE(c.reported);
        brightness->setValue(200);
        // Cleared after the slider is set, so that the count below covers nothing but the settings
        // call of this round.
        log.calls.clear();
        strip->reactivateWithEngineRoom(&engine); // clears the embargo of the previous round
        strip->implementSettingsFromDictionary(settingsOf({{u"brightness"_s, c.reported}}));
        EXPECT_EQ(brightness->value(), c.applied ? static_cast<int>(c.reported) : 200);
        EXPECT_EQ(log.calls.size(), c.applied ? 1 : 0);
    }
}

TEST_F(StripSettings, OnlyTheFirstChangedKeyInFixedOrderActs)
{
    // The keys are given with onoff first, yet brightness is the one sent: the strip goes by its
    // own order. The other keys still reach their controls, so a missing call does not mean a
    // missing change.
    strip->implementSettingsFromDictionary(
        settingsOf({{u"onoff"_s, true}, {u"colour"_s, 500}, {u"brightness"_s, 10}, {u"label"_s, u"Desk"_s}}));
    // The whole number 10 goes out as 10.0 here, because an acting call sends brightness as a
    // real. An effect step passes on the 10 it was given.
    EXPECT_EQ(log.calls, QStringList{u"sendSettingsToLamp(L1, brightness=10.0)"_s});
    EXPECT_EQ(brightness->value(), 10);
    EXPECT_EQ(hue->value(), 500);
    EXPECT_TRUE(power->isChecked());
    EXPECT_EQ(label->text(), u"Desk"_s);

    // A second call within the embargo changes the controls only.
    log.calls.clear();
    strip->implementSettingsFromDictionary(settingsOf({{u"colour"_s, 900}}));
    EXPECT_EQ(hue->value(), 900);
    EXPECT_TRUE(log.calls.isEmpty());
}

// Both starting states are needed: a variant that left the embargo set on return would pass the
// embargoed round, and one that cleared it would pass the other.
TEST_F(StripSettings, VariantsThatDoNotActSendNothingAndRestoreTheFlag)
{
    const PlistDict report = settingsOf({{u"brightness"_s, 10}, {u"onoff"_s, true}, {u"warmth"_s, 6000}});
    for (const bool underEmbargo : {false, true}) {
        SCOPED_TRACE(underEmbargo);
        // Put back in each round, or the second would find the 10 and the checked power button
        // left by the first and prove nothing about them.
        brightness->setValue(StartBrightness);
        power->setChecked(false);
        if (underEmbargo)
            strip->imposeTemporaryEmbargo();
        else
            strip->reactivateWithEngineRoom(&engine);
        strip->implementSettingsFromDictionaryWithoutActing(report);
        EXPECT_EQ(brightness->value(), 10);
        EXPECT_EQ(warmth->value(), 6000);
        EXPECT_TRUE(power->isChecked());
        EXPECT_EQ(strip->isUnderEmbargo(), underEmbargo);
        EXPECT_TRUE(log.calls.isEmpty());
    }
}

TEST_F(StripSettings, EveryCallRecoloursTheWellFromTheSliders)
{
    // Red has hue 0 and full brightness, so the components expected below cannot be left over from
    // this colour.
    well->setColor(WarmthColour::fromRgb(1, 0, 0));
    // The key matches no control, so no slider moves and the recolouring cannot depend on a
    // changed value.
    strip->implementSettingsFromDictionaryWithoutActing(settingsOf({{u"unknown"_s, 3}}));
    EXPECT_FLOAT_EQ(well->color().hueComponent(), StartHue / 65535.0f);
    EXPECT_FLOAT_EQ(well->color().brightnessComponent(), StartBrightness / 255.0f);
    // The warmth slider runs against the colour temperature: its upper end, 6500, stands for 9000
    // - 6500 = 2500 kelvin.
    EXPECT_EQ(well->color().kelvin(), 9000 - StartWarmth);
    auto *cell = qobject_cast<whitenessSliderCell *>(SliderCell::cellOf(whiteness));
    ASSERT_NE(cell, nullptr);
    EXPECT_FLOAT_EQ(cell->saturatedHueComponent(), StartHue / 65535.0f);
}

TEST_F(StripSettings, DamagedValuesAreIgnored)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double huge = std::numeric_limits<double>::max();
    // Three kinds of damage, three results: NaN leaves brightness as it was, text is applied as 0,
    // and a huge number is clamped. Since brightness did not change, colour is the first changed
    // key and the one that is sent.
    strip->implementSettingsFromDictionary(
        settingsOf({{u"brightness"_s, nan}, {u"colour"_s, u"not a number"_s}, {u"warmth"_s, huge}}));
    EXPECT_EQ(brightness->value(), StartBrightness);
    EXPECT_EQ(hue->value(), 0) << "text reads as 0, as every reader of a record takes it";
    EXPECT_EQ(warmth->value(), 6500) << "out of range is clamped";
    EXPECT_EQ(log.calls, QStringList{u"sendSettingsToLamp(L1, colour=0.0)"_s});
}

TEST_F(StripSettings, EffectStepGoesToTheKindsOperationWithItsTransition)
{
    struct Case {
        StripType type;
        QString call;
    };
    // Fractions show where values are cut: brightness goes out as 127.5 while its slider takes
    // 127, but saturation 63.75 is already 63 in the call. A duration of 0.1 is short enough for
    // the controls to follow at once.
    const PlistDict step = settingsOf({{u"brightness"_s, 127.5}, {u"colour"_s, 1000.0}, {u"saturation"_s, 63.75},
                                       {u"warmth"_s, 5500}, {u"onoff"_s, true}, {u"duration"_s, 0.1}});
    const QString sent = u"brightness=127.5 colour=1000.0 duration=0.1 onoff=YES saturation=63 warmth=5500"_s;
    // A zone has no operation of its own and shares the lamp's, so five kinds lead to four
    // operations.
    for (const Case &c : {Case{StripType::Group, u"sendSettingsToGroup"_s},
                          Case{StripType::Location, u"sendSettingsToLocation"_s},
                          Case{StripType::Tag, u"sendSettingsToTag"_s}, Case{StripType::Lamp, u"sendSettingsToLamp"_s},
                          Case{StripType::Zone, u"sendSettingsToLamp"_s}}) {
        log.calls.clear();
        makeStrip(u"X"_s, c.type);
        strip->implementSettingsFromDictionaryWithTransitionTime(step);
        EXPECT_EQ(log.calls, QStringList{u"%1(X, %2)"_s.arg(c.call, sent)}) << "members are not updated";
        EXPECT_EQ(brightness->value(), 127);
        EXPECT_EQ(hue->value(), 1000);
        EXPECT_TRUE(power->isChecked());
        // Unlike the acting call, an effect step leaves no embargo behind.
        EXPECT_FALSE(strip->isUnderEmbargo());
    }
}

TEST_F(StripSettings, LongTransitionLeavesTheControlsToTheReports)
{
    PlistDict step = settingsOf({{u"brightness"_s, 10}, {u"duration"_s, 2.0}});
    strip->implementSettingsFromDictionaryWithTransitionTime(step);
    EXPECT_EQ(log.calls, QStringList{u"sendSettingsToLamp(L1, brightness=10 duration=2.0)"_s});
    // With a duration of 2.0 the slider keeps its start value, where the step of 0.1 above moved
    // it.
    EXPECT_EQ(brightness->value(), StartBrightness);
}

TEST_F(StripSettings, RecordAndKeyedValues)
{
    label->setText(u"ignored: the strip keeps its own label"_s);
    strip->setObjectForKey(u"Hall"_s, u"label"_s);
    strip->setObjectForKey(true, u"onoff"_s);
    // The fraction is dropped, not rounded: 5499.8 is recorded as 5499. Read back by key, the same
    // value is a real.
    strip->setObjectForKey(5499.8, u"warmth"_s);
    EXPECT_TRUE(log.calls.isEmpty());
    EXPECT_EQ(label->text(), u"Hall"_s);

    EXPECT_EQ(describe(strip->getDictionary()),
              u"brightness=100.0 colour=30000.0 id=L1 label=Hall onoff=YES saturation=20.0 warmth=5499"_s);
    EXPECT_EQ(strip->objectForKey(u"warmth"_s).type(), PlistValue::Type::Real);
    EXPECT_EQ(strip->objectForKey(u"onoff"_s), PlistValue(true));
    // The id is part of the record above, but asking for it by key gives the same answer as a key
    // the strip does not know.
    for (const QString &key : {u"id"_s, u"duration"_s, u"anything"_s})
        EXPECT_EQ(strip->objectForKey(key), PlistValue(QString())) << key.toStdString();
}

TEST_F(StripSettings, StripWithoutSlidersKeepsItsValues)
{
    auto bare = std::make_unique<LampControlStrip>(u"L2"_s);
    // The lambda reads the fixture's clock through this, which is sound because the strip is local
    // to the test and goes before the fixture does.
    bare->setClock([this] { return now; });
    bare->reactivateWithEngineRoom(&engine);
    bare->implementSettingsFromDictionaryWithoutActing(
        settingsOf({{u"brightness"_s, 12}, {u"colour"_s, 34}, {u"saturation"_s, 56}, {u"warmth"_s, 78}}));
    // With no slider to read, the stored numbers can be seen in what switching on sends: first the
    // lamp, then its settings.
    bare->switchOn();
    EXPECT_EQ(log.calls, (QStringList{u"lampOn(L2, YES)"_s,
                                      u"sendSettingsToLamp(L2, brightness=12.0 colour=34.0 saturation=56.0 warmth=78)"_s}));
}

} // namespace
