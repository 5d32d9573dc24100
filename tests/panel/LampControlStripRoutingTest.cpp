// What each control of a strip sends, by kind of strip; the user's own actions on the
// controls; the power toggle of the status-bar entry; and the 5-second embargo.
#include "tests/panel/StripFixture.h"

#include "panel/ControlStripView.h"
#include "panel/StripTemplates.h"

#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace StripTest;

namespace {

// One row of the routing table. Rows are filled by position, so a new field must be added to each
// row in the same place. The expected calls are compared in order.
struct RoutingCase {
    const char *name;
    StripType type;
    QString id;
    QString control;
    bool powerOn = true;             // the power button's state when it is the sender
    bool multizone = false;          // the engine's lamp record has "zones"
    bool groupPowerSends = false;    // "groupOnOffChangesSettings"
    QStringList expected;
};

// What the test's well colour, HSB 0.5, 0.75, 0.5 at 4000 K, turns into: 127.5 becomes 127,
// 32767.5 becomes 32767, (1 - 0.75) * 255 = 63.75 becomes 63, and 9000 - 4000 = 5000. The
// fractions are lost, unlike in the steps of an effect.
const QString WellSettings = u"brightness=127.0 colour=32767.0 saturation=63.0 warmth=5000"_s;

// A lamp's slider sends its own value alone, while zones, groups, locations and tags send all
// four. The last three also pass the change to the owner for the strips in the group. Switching on
// may add the values after the power call, but switching off sends power alone.
std::vector<RoutingCase> routingCases()
{
    const QString toL1 = u"sendSettingsToLamp(L1, %1)"_s;
    // For a power change this second call carries just the onoff value, even when the engine has
    // also been sent the settings.
    const QString toG = u"owner.sendSettingsToStripsInGroup(G, %1)"_s;
    return {
        {"lampBrightness", StripType::Lamp, u"L1"_s, u"brightness"_s, true, false, false,
         {toL1.arg(u"brightness=100.0"_s)}},
        {"lampWhiteness", StripType::Lamp, u"L1"_s, u"whiteness"_s, true, false, false,
         {toL1.arg(u"saturation=20.0"_s)}},
        {"lampHue", StripType::Lamp, u"L1"_s, u"hue"_s, true, false, false, {toL1.arg(u"colour=30000.0"_s)}},
        {"lampWarmthIsAnInteger", StripType::Lamp, u"L1"_s, u"warmth"_s, true, false, false,
         {toL1.arg(u"warmth=2000"_s)}},
        {"lampWellSendsAllFour", StripType::Lamp, u"L1"_s, u"well"_s, true, false, false, {toL1.arg(WellSettings)}},
        {"unsetTypeRoutesAsALamp", StripType::None, u"L1"_s, u"hue"_s, true, false, false,
         {toL1.arg(u"colour=30000.0"_s)}},
        {"lampOnSendsPowerThenValues", StripType::Lamp, u"L1"_s, u"power"_s, true, false, false,
         {u"lampOn(L1, YES)"_s, toL1.arg(StartSettings)}},
        {"multizoneLampOnSendsPowerOnly", StripType::Lamp, u"L1"_s, u"power"_s, true, true, false,
         {u"lampOn(L1, YES)"_s}},
        {"lampOff", StripType::Lamp, u"L1"_s, u"power"_s, false, false, false, {u"lampOn(L1, NO)"_s}},
        {"zoneSliderSendsAllFour", StripType::Zone, u"L1-3"_s, u"brightness"_s, true, false, false,
         {u"sendSettingsToLamp(L1-3, %1)"_s.arg(StartSettings)}},
        {"zoneWell", StripType::Zone, u"L1-3"_s, u"well"_s, true, false, false,
         {u"sendSettingsToLamp(L1-3, %1)"_s.arg(WellSettings)}},
        {"zonePowerSendsNothing", StripType::Zone, u"L1-3"_s, u"power"_s, true, false, false, {}},
        {"groupSlider", StripType::Group, u"G"_s, u"brightness"_s, true, false, false,
         {u"sendSettingsToGroup(G, %1)"_s.arg(StartSettings), toG.arg(StartSettings)}},
        {"locationSlider", StripType::Location, u"G"_s, u"hue"_s, true, false, false,
         {u"sendSettingsToLocation(G, %1)"_s.arg(StartSettings), toG.arg(StartSettings)}},
        {"tagWell", StripType::Tag, u"G"_s, u"well"_s, true, false, false,
         {u"sendSettingsToTag(G, %1)"_s.arg(WellSettings), toG.arg(WellSettings)}},
        {"groupOnSendsPowerOnly", StripType::Group, u"G"_s, u"power"_s, true, false, false,
         {u"groupOn(G, YES)"_s, toG.arg(u"onoff=YES"_s)}},
        {"groupOnWithSettingsSendsValues", StripType::Group, u"G"_s, u"power"_s, true, false, true,
         {u"groupOn(G, YES)"_s, u"sendSettingsToGroup(G, %1)"_s.arg(StartSettings), toG.arg(u"onoff=YES"_s)}},
        {"locationOnWithSettingsUsesTheGroupOperation", StripType::Location, u"G"_s, u"power"_s, true, false, true,
         {u"locationOn(G, YES)"_s, u"sendSettingsToGroup(G, %1)"_s.arg(StartSettings), toG.arg(u"onoff=YES"_s)}},
        {"tagOff", StripType::Tag, u"G"_s, u"power"_s, false, false, true,
         {u"tagOn(G, NO)"_s, toG.arg(u"onoff=NO"_s)}},
        {"allLampsOff", StripType::Group, u"0"_s, u"power"_s, false, false, false,
         {u"allOn(NO)"_s, u"owner.sendSettingsToStripsInGroup(0, onoff=NO)"_s}},
        {"effectButtonSendsNothing", StripType::Lamp, u"L1"_s, u"effect"_s, true, false, false, {}},
    };
}

class StripRouting : public StripFixture, public ::testing::WithParamInterface<RoutingCase>
{
};

// Sets the controls from code, which the strip does not notice, and then reports one of them as
// the sender. That is why a slider row still expects the start values and not those of the well
// colour.
TEST_P(StripRouting, SendsTheKindsEngineCall)
{
    const RoutingCase &c = GetParam();
    makeStrip(c.id, c.type);
    if (c.multizone) {
        PlistDict lamp;
        // The presence of the key is enough to mark the lamp as multizone; the array may be empty.
        lamp.insert(u"zones"_s, PlistArray());
        engine.lamps.insert(c.id, lamp);
    }
    defaults->setValue(u"groupOnOffChangesSettings"_s, c.groupPowerSends);
    WarmthColour colour = WarmthColour::fromHsb(0.5f, 0.75f, 0.5f);
    colour.setKelvin(4000);
    well->setColor(colour);
    power->setChecked(c.powerOn);

    strip->handleControl(control(c.control));
    // Pressing the effect button leaves a menu as a child of the button, so it is removed before
    // the checks.
    if (c.control == u"effect"_s)
        qDeleteAll(effect->findChildren<QMenu *>());

    EXPECT_EQ(log.calls, c.expected);
    // The embargo starts for any sender in the table, including those that send nothing, such as a
    // zone's power button.
    EXPECT_TRUE(strip->isUnderEmbargo());
}

// The row's name becomes part of the test's name, so names must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Senders, StripRouting, ::testing::ValuesIn(routingCases()),
                         [](const ::testing::TestParamInfo<RoutingCase> &entry) { return std::string(entry.param.name); });

using StripControls = StripFixture;

TEST_F(StripControls, AZoneStripsPowerButtonIsDisabledAndSaysWhy)
{
    makeStrip(u"L1-3"_s, StripType::Zone);
    host->show();
    EXPECT_FALSE(power->isEnabled());
    EXPECT_TRUE(power->toolTip().contains(u"zone has no power"_s)) << power->toolTip().toStdString();
    // A disabled button ignores the click, so no call is logged.
    QTest::mouseClick(power, Qt::LeftButton);
    EXPECT_TRUE(log.calls.isEmpty());

    // The fixture's button is reused by the next strip, so a lamp strip has to enable it again
    // after a zone strip has disabled it.
    makeStrip(u"L1"_s, StripType::Lamp);
    EXPECT_TRUE(power->isEnabled());
}

// Kelvin 4000 gives warmth 5000. The slider keeps its value when kelvin is missing, when 12000
// would give 9000 - 12000 = -3000, or when the capabilities lack the bit of value 4, as 3 does and
// 7 does not.
TEST_F(StripControls, WellColourMovesTheSlidersAndWarmthOnlyWithUsableKelvin)
{
    struct Case {
        std::optional<qint64> kelvin;
        int capabilities;
        int expectedWarmth;
    };
    for (const Case &c : {Case{4000, 7, 5000}, Case{std::nullopt, 7, StartWarmth}, Case{12000, 7, StartWarmth},
                          Case{4000, 3, StartWarmth}}) {
        log.calls.clear();
        // The first case moves this slider, so it is put back before each case.
        warmth->setValue(StartWarmth);
        strip->setCapabilities(c.capabilities);
        WarmthColour colour = WarmthColour::fromHsb(0.25f, 0.5f, 1.0f);
        colour.setKelvin(c.kelvin);
        well->setColor(colour);
        strip->handleControl(well);
        EXPECT_EQ(brightness->value(), 255);
        EXPECT_EQ(whiteness->value(), 127);
        // 0.25 * 65535 = 16383.75 is truncated, as is the whiteness of (1 - 0.5) * 255 = 127.5.
        EXPECT_EQ(hue->value(), 16383);
        EXPECT_EQ(warmth->value(), c.expectedWarmth);
        // Moving the sliders to match the well must not make them send as well, so one call is
        // expected in total.
        EXPECT_EQ(log.calls.size(), 1);
    }
}

TEST_F(StripControls, UserActionsOnTheControlsReachTheEngineAndCodeChangesDoNot)
{
    hue->setValue(1234);
    power->setChecked(true);
    brightness->setValue(42);
    // Lets any queued send run, so that an empty log means nothing was waiting.
    QCoreApplication::processEvents();
    EXPECT_TRUE(log.calls.isEmpty());

    // triggerAction() acts as a user's step and takes 1234 to 1235. The send may be delayed, hence
    // the wait.
    hue->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !log.calls.isEmpty(); }, 1000));
    EXPECT_EQ(log.calls, QStringList{u"sendSettingsToLamp(L1, colour=1235.0)"_s});

    log.calls.clear();
    // A click on the power button is sent at once, so no wait is needed. The button was checked
    // above and the click turns it off.
    QTest::mouseClick(power, Qt::LeftButton);
    EXPECT_FALSE(power->isChecked());
    EXPECT_EQ(log.calls, QStringList{u"lampOn(L1, NO)"_s});
}

// The keys take at least 40 * 8 = 320 ms, long enough for several sends at one per 100 ms. The
// well follows each key immediately, while calls to the engine are held back and the final value
// must still arrive.
TEST_F(StripControls, BurstOfBrightnessChangesIsSentAtMostOncePerTenthOfASecondEndingWithTheLast)
{
    log.calls.clear();
    log.times.clear();
    for (int key = 0; key < 40; ++key) {
        QTest::keyClick(brightness, Qt::Key_Up);
        EXPECT_FLOAT_EQ(well->color().brightnessComponent(), brightness->value() / 255.0f) << "feedback at once";
        QTest::qWait(8); // the keys' pace
    }
    ASSERT_EQ(brightness->value(), StartBrightness + 40);
    // The last value may still be held by the filter, so the log is read only when nothing is
    // pending.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !brightness->actionFilter()->isPending(); }, 1000));
    ASSERT_GE(log.calls.size(), 2);
    // Allows 10 ms less than the nominal 100 ms for timer inaccuracy.
    for (qsizetype i = 1; i < log.times.size(); ++i)
        EXPECT_GE(log.times[i] - log.times[i - 1], 90) << "call " << i;
    EXPECT_EQ(log.calls.last(), u"sendSettingsToLamp(L1, brightness=%1.0)"_s.arg(StartBrightness + 40));
}

// The immediate half of a slider's action: the well is rebuilt from the sliders, so 51 / 255 gives
// brightness 0.2, saturation is the inverse of whiteness, and kelvin is 9000 minus warmth. Sending
// and the embargo belong to handleControl().
TEST_F(StripControls, MovingABrightnessSliderRecoloursTheWellAtOnceAndSendsNothing)
{
    brightness->setValue(51);
    strip->unfilteredAction(brightness);
    EXPECT_FLOAT_EQ(well->color().brightnessComponent(), 0.2f);
    EXPECT_FLOAT_EQ(well->color().saturationComponent(), (255.0f - StartWhiteness) / 255.0f);
    EXPECT_EQ(well->color().kelvin(), 9000 - StartWarmth);
    EXPECT_TRUE(log.calls.isEmpty());
    EXPECT_FALSE(strip->isUnderEmbargo());

    const WarmthColour before = well->color();
    // The same immediate action for the hue slider leaves the well as it was.
    hue->setValue(10);
    strip->unfilteredAction(hue);
    EXPECT_EQ(well->color(), before);
}

TEST_F(StripControls, StatusItemTogglesPowerBeforeTheEngineHearsOfIt)
{
    QMenu menu;
    QAction *item = menu.addAction(u"Kitchen"_s);
    strip->setStatusBarMenuItem(item);
    // A second connection would toggle the button twice for one trigger and leave it where it
    // began, so wiring the same item again must not add one.
    strip->setStatusBarMenuItem(item); // wired again by a later panel build
    // A lamp record without zones makes switching on send the values after the power call.
    engine.lamps.insert(u"L1"_s, PlistDict());

    power->setChecked(true);
    item->trigger();
    EXPECT_FALSE(power->isChecked());
    EXPECT_EQ(log.calls, QStringList{u"lampOn(L1, NO)"_s});

    log.calls.clear();
    item->trigger();
    EXPECT_TRUE(power->isChecked());
    EXPECT_EQ(log.calls, (QStringList{u"lampOn(L1, YES)"_s, u"sendSettingsToLamp(L1, %1)"_s.arg(StartSettings)}));
}

// A deactivated strip reports itself under embargo with no check scheduled, so time alone does not
// lift it. Reactivating does, and the strip then sends again.
TEST_F(StripControls, DeactivatedStripIgnoresEveryControlUntilReactivated)
{
    strip->deactivate();
    for (const QString &name : {u"brightness"_s, u"hue"_s, u"well"_s, u"power"_s, u"effect"_s})
        strip->handleControl(control(name));
    EXPECT_TRUE(log.calls.isEmpty());
    EXPECT_EQ(strip->pendingEmbargoCheckMilliseconds(), -1);
    EXPECT_TRUE(strip->isUnderEmbargo());

    strip->reactivateWithEngineRoom(&engine);
    EXPECT_FALSE(strip->isUnderEmbargo());
    strip->handleControl(brightness);
    EXPECT_EQ(log.calls.size(), 1);
}

TEST_F(StripControls, EngineThatHasGoneIsNotCalled)
{
    auto shortLived = std::make_unique<RecordingEngine>(log);
    strip->reactivateWithEngineRoom(shortLived.get());
    // The strip does not own the engine and must notice that it has been destroyed. This engine
    // wrote to the same log, so a late call would be visible there.
    shortLived.reset();
    strip->handleControl(brightness);
    EXPECT_TRUE(log.calls.isEmpty());
}

using StripOnATemplate = StripFixture;

// After the second wiring, one click must still give one power call and one settings call; doubled
// connections would repeat them.
TEST_F(StripOnATemplate, TakesTheTemplatesControlsOnceHoweverOftenItIsWired)
{
    std::unique_ptr<ControlStripView> view(stripTemplateNamed(u"SingleControl"_s));
    ASSERT_NE(view, nullptr);
    makeStrip(u"L1"_s, StripType::Lamp);
    strip->takeControlsFromView(view.get());
    strip->takeControlsFromView(view.get()); // a recycled strip is wired again
    EXPECT_EQ(view->target(), strip.get());
    EXPECT_EQ(strip->getControlStripView(), view.get());
    EXPECT_EQ(strip->getColourWell(), view->colourWell());
    ASSERT_NE(strip->getSelectedButton(), nullptr);
    EXPECT_TRUE(strip->getSelectedButton()->isHidden());

    auto *viewPower = qobject_cast<RBOnOffButton *>(view->controlWithTag(StripTag::PowerButton));
    ASSERT_NE(viewPower, nullptr);
    EXPECT_EQ(strip->mainView(), view.get());
    viewPower->click();
    // The values are zero because they are read from the template's own sliders and not from the
    // fixture's.
    EXPECT_EQ(log.calls, (QStringList{u"lampOn(L1, YES)"_s,
                                      u"sendSettingsToLamp(L1, brightness=0.0 colour=0.0 saturation=0.0 warmth=0)"_s}));

    log.calls.clear();
    power->click(); // the fixture's own button is no longer the strip's
    EXPECT_TRUE(log.calls.isEmpty());
}

using StripEmbargo = StripFixture;

TEST_F(StripEmbargo, LiftsAtTheFirstCheckAfterTheLastActionsFiveSeconds)
{
    strip->handleControl(brightness);
    EXPECT_EQ(strip->pendingEmbargoCheckMilliseconds(), 5100);

    now += 4000;
    strip->handleControl(brightness);
    EXPECT_EQ(strip->pendingEmbargoCheckMilliseconds(), 5100) << "a later action only moves the end";

    now += 1100; // 5.1 s after the first action
    strip->removeEmbargo();
    EXPECT_TRUE(strip->isUnderEmbargo());
    EXPECT_EQ(strip->pendingEmbargoCheckMilliseconds(), 2000);

    now += 2000; // 7.1 s
    strip->removeEmbargo();
    EXPECT_TRUE(strip->isUnderEmbargo());

    now += 2000; // 9.1 s
    strip->removeEmbargo();
    EXPECT_FALSE(strip->isUnderEmbargo());
    EXPECT_EQ(strip->pendingEmbargoCheckMilliseconds(), -1);
}

TEST_F(StripEmbargo, ReportsDuringTheEmbargoAreDroppedAndTheEnginesStateIsShownWhenItLifts)
{
    strip->handleControl(brightness);
    log.calls.clear();

    PlistDict report;
    report.insert(u"brightness"_s, 42);
    report.insert(u"onoff"_s, true);
    report.insert(u"label"_s, u"Renamed"_s);
    // The report is dropped as a whole and not kept for later, so the value, power and label all
    // stay as they were.
    strip->implementSettingsFromDictionaryWithoutActingObservingEmbargo(report);
    EXPECT_EQ(brightness->value(), StartBrightness);
    EXPECT_FALSE(power->isChecked());
    EXPECT_TRUE(label->text().isEmpty());

    // When the embargo lifts, the strip asks the engine for its current state, so the values must
    // be stored there to appear.
    engine.current.insert(u"L1"_s, report);
    now += 5100;
    strip->removeEmbargo();
    EXPECT_FALSE(strip->isUnderEmbargo());
    EXPECT_EQ(brightness->value(), 42);
    EXPECT_TRUE(power->isChecked());
    EXPECT_TRUE(label->text().isEmpty()) << "the lift restores values, not the name";
    EXPECT_TRUE(log.calls.isEmpty()) << "what the engine reports is never sent back";
}

} // namespace
