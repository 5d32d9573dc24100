/*
 * StripFixture builds a LampControlStrip over real widgets and hands it RecordingEngine and
 * RecordingOwner in place of a working engine and owner. Commands the strip gives them become
 * lines of text in one shared CallLog, so a test can check both what was called and in which
 * order. Queries are answered from maps that a test fills in the engine and leave no line in the
 * log. makeStrip may be called again for another id or type: the widgets, log and settings stay,
 * and only the strip is replaced.
 */
#pragma once

// A control strip over plain controls, with a recording engine and owner, a fake
// clock and a private settings file. Engine and owner calls land in one log, in
// order, as text such as "sendSettingsToLamp(L1, brightness=100.0)": reals carry a
// decimal point, integers none, booleans read YES or NO.
#include "colour/RBColorWell.h"
#include "colour/RBOnOffButton.h"
#include "colour/RBSlider.h"
#include "colour/SliderCell.h"
#include "colour/whitenessSliderCell.h"
#include "foundation/UserDefaults.h"
#include "panel/LampControlStrip.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QPixmap>
#include <QTemporaryDir>
#include <QToolButton>

#include <memory>

namespace StripTest {

using namespace Qt::StringLiterals;

// Entries follow the order of settings.keys() with one space between them, so an expected text has
// to list its keys in that order. An empty dictionary gives an empty text.
inline QString describe(const PlistDict &settings)
{
    QStringList parts;
    for (const QString &key : settings.keys()) {
        const PlistValue value = settings.value(key);
        QString text;
        switch (value.type()) {
        case PlistValue::Type::Real:
            // One decimal is kept, so 99.96 reads 100.0 and smaller differences do not show in the
            // log.
            text = QString::number(value.toReal(), 'f', 1);
            break;
        case PlistValue::Type::Boolean:
            text = value.toBool() ? u"YES"_s : u"NO"_s;
            break;
        default:
            text = value.toString();
        }
        parts.append(key + u'=' + text);
    }
    return parts.join(u' ');
}

// `calls` and `times` run in parallel: index i in both is the same call. Both lists are public, so
// a test that empties one must empty the other. The clock measures real time and has nothing to do
// with the fixture's fake `now`.
class CallLog
{
public:
    // elapsed() has no defined result on a timer that was never started, so the clock runs before
    // the first add().
    CallLog() { clock.start(); }
    void add(const QString &call)
    {
        calls.append(call);
        times.append(clock.elapsed());
    }
    QStringList calls;
    QList<qint64> times; // milliseconds since the log began, one per call
    QElapsedTimer clock;
};

class RecordingEngine final : public QObject, public StripEngine
{
    Q_OBJECT

public:
    explicit RecordingEngine(CallLog &log) : m_log(log) {}

    // allOn passes an empty id, which power() leaves out together with its comma: "allOn(YES)",
    // but "lampOn(L1, YES)".
    void allOn(bool on) override { power(u"allOn"_s, QString(), on); }
    void lampOn(const QString &id, bool on) override { power(u"lampOn"_s, id, on); }
    void groupOn(const QString &id, bool on) override { power(u"groupOn"_s, id, on); }
    void locationOn(const QString &id, bool on) override { power(u"locationOn"_s, id, on); }
    void tagOn(const QString &id, bool on) override { power(u"tagOn"_s, id, on); }
    void sendSettingsToLamp(const PlistDict &s, const QString &id) override { send(u"sendSettingsToLamp"_s, s, id); }
    void sendSettingsToGroup(const PlistDict &s, const QString &id) override { send(u"sendSettingsToGroup"_s, s, id); }
    void sendSettingsToLocation(const PlistDict &s, const QString &id) override
    {
        send(u"sendSettingsToLocation"_s, s, id);
    }
    void sendSettingsToTag(const PlistDict &s, const QString &id) override { send(u"sendSettingsToTag"_s, s, id); }
    void renameLampNewName(const QString &id, const QString &name) override { rename(u"renameLamp"_s, id, name); }
    void renameGroupNewName(const QString &id, const QString &name) override { rename(u"renameGroup"_s, id, name); }
    void renameLocationNewName(const QString &id, const QString &name) override
    {
        rename(u"renameLocation"_s, id, name);
    }
    // An unknown id gives nullopt, while an id stored with an empty dictionary gives that
    // dictionary, so a test can set up either answer.
    std::optional<PlistDict> lampWithID(const QString &id) const override
    {
        if (!lamps.contains(id))
            return std::nullopt;
        return lamps.value(id);
    }
    // The type plays no part in the lookup: a lamp and a group with the same id would get the same
    // settings.
    std::optional<PlistDict> currentSettingsForStrip(const QString &id, StripType type) const override
    {
        static_cast<void>(type);
        if (!current.contains(id))
            return std::nullopt;
        return current.value(id);
    }

    // The two maps are independent: an entry here answers lampWithID only, and
    // currentSettingsForStrip needs its own entry in `current`.
    QMap<QString, PlistDict> lamps;
    QMap<QString, PlistDict> current;

private:
    void power(const QString &name, const QString &id, bool on)
    {
        m_log.add(u"%1(%2%3)"_s.arg(name, id.isEmpty() ? QString() : id + u", "_s, on ? u"YES"_s : u"NO"_s));
    }
    void send(const QString &name, const PlistDict &s, const QString &id)
    {
        m_log.add(u"%1(%2, %3)"_s.arg(name, id, describe(s)));
    }
    void rename(const QString &name, const QString &id, const QString &label)
    {
        // arg() with several strings fills the places in one pass, so a label that itself holds
        // "%2" is logged as it stands.
        m_log.add(u"%1(%2, %3)"_s.arg(name, id, label));
    }

    CallLog &m_log;
};

// The "owner." prefix tells these calls from the engine's in the shared log.
class RecordingOwner final : public QObject, public StripOwner
{
    Q_OBJECT

public:
    explicit RecordingOwner(CallLog &log) : m_log(log) {}

    void sendSettingsToStripsInGroup(const PlistDict &s, const QString &id) override
    {
        m_log.add(u"owner.sendSettingsToStripsInGroup(%1, %2)"_s.arg(id, describe(s)));
    }
    void showEffectsManager() override { m_log.add(u"owner.showEffectsManager"_s); }
    void populateLampsPopUp() override { m_log.add(u"owner.populateLampsPopUp"_s); }
    void viewDidBeginDragging() override { m_log.add(u"owner.viewDidBeginDragging"_s); }
    void changePositionOfStripBasedOnPoint(LampControlStrip *, QPointF point) override
    {
        // Which strip was dragged is not logged. The coordinates use arg()'s default number
        // format, so 12.0 reads "12" here, unlike the reals that describe() writes.
        m_log.add(u"owner.changePosition(%1, %2)"_s.arg(point.x()).arg(point.y()));
    }
    void viewDidFinishDragging() override { m_log.add(u"owner.viewDidFinishDragging"_s); }

private:
    CallLog &m_log;
};

// Slider values the fixture starts from, and the full settings they give.
inline constexpr int StartBrightness = 100;
inline constexpr int StartWhiteness = 20;
inline constexpr int StartHue = 30000;
inline constexpr int StartWarmth = 2000;
// Must be changed together with the four numbers above. The hue slider's value stands under colour
// and the whiteness slider's under saturation; warmth is expected as an integer, hence no decimal
// point.
inline const QString StartSettings = u"brightness=100.0 colour=30000.0 saturation=20.0 warmth=2000"_s;

class StripFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The settings file lies in this directory, so the set-up stops here if it could not be
        // made.
        ASSERT_TRUE(dir.isValid());
        defaults = std::make_unique<UserDefaults>(QDir(dir.path()).filePath(u"defaults.plist"_s));
        host = std::make_unique<QWidget>();
        brightness = new RBSlider(host.get());
        whiteness = new RBSlider(host.get());
        // The other sliders keep the cell they come with; only this one is given another.
        SliderCell::install(whiteness, new whitenessSliderCell);
        warmth = new RBSlider(host.get());
        hue = new QSlider(host.get());
        well = new RBColorWell(host.get());
        power = new RBOnOffButton(host.get());
        effect = new QToolButton(host.get());
        QPixmap image(16, 16);
        image.fill(Qt::darkGray);
        effect->setIcon(QIcon(image)); // the button's own image, as a template gives it
        label = new QLabel(host.get());
        makeStrip(u"L1"_s, StripType::Lamp);
    }

    // Puts the four sliders back to their start values last, after the strip is wired, so that
    // whatever wiring does to them is overwritten. The log is not cleared, so lines from an
    // earlier strip or from the wiring itself remain.
    void makeStrip(const QString &id, StripType type)
    {
        // The old strip is destroyed by this assignment, before the new one is given any of the
        // shared controls.
        strip = std::make_unique<LampControlStrip>(id);
        // The lambda reads `now` at each call, so a test moves the strip's time just by changing
        // the field.
        strip->setClock([this] { return now; });
        strip->setUserDefaults(defaults.get());
        strip->setType(type);
        strip->setBrightnessSlider(brightness);
        strip->setSatSlider(whiteness);
        strip->setWarmthSlider(warmth);
        strip->setColourSlider(hue);
        strip->setColourWell(well);
        strip->setOnOffButton(power);
        strip->setEffectButton(effect);
        strip->setLabel(label);
        strip->setOwner(&owner);
        strip->reactivateWithEngineRoom(&engine);
        brightness->setValue(StartBrightness);
        whiteness->setValue(StartWhiteness);
        hue->setValue(StartHue);
        warmth->setValue(StartWarmth);
    }

    // Lets parameterised tests name a control by text. A name not in the map, "label" among them,
    // gives a null pointer.
    QWidget *control(const QString &name) const
    {
        const QMap<QString, QWidget *> controls = {
            {u"brightness"_s, brightness}, {u"whiteness"_s, whiteness}, {u"hue"_s, hue}, {u"warmth"_s, warmth},
            {u"well"_s, well},             {u"power"_s, power},         {u"effect"_s, effect}};
        return controls.value(name);
    }

    // Members are destroyed in reverse order, so the directory is removed after the settings
    // object that uses a file in it.
    QTemporaryDir dir;
    std::unique_ptr<UserDefaults> defaults;
    // Stands before the engine and the owner, which keep a reference to it.
    CallLog log;
    RecordingEngine engine{log};
    RecordingOwner owner{log};
    qint64 now = 1'000'000;
    std::unique_ptr<QWidget> host;
    // The controls are children of `host`, which deletes them; these pointers own nothing and are
    // null until SetUp has run.
    RBSlider *brightness = nullptr;
    RBSlider *whiteness = nullptr;
    RBSlider *warmth = nullptr;
    QSlider *hue = nullptr;
    RBColorWell *well = nullptr;
    RBOnOffButton *power = nullptr;
    QToolButton *effect = nullptr;
    QLabel *label = nullptr;
    // Declared last and so destroyed first, while the controls, settings, engine and owner it was
    // given still exist.
    std::unique_ptr<LampControlStrip> strip;
};

} // namespace StripTest
