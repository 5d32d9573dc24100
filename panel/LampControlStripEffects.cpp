/*
 * Runs effects on a strip and offers them in a menu. Choosing an entry looks up its record by name
 * and starts a fresh EffectRunner, which hands colours back through
 * effectRunnerHasColourForUserInfo. Each visible colour becomes a settings step for the lamp and
 * the strip's controls. m_runner holds the current run, and the effect button shows a turning
 * swirl until showNoEffect puts its own icon back.
 */
#include "panel/LampControlStrip.h"

#include "colour/RBColorWell.h"
#include "effects/EffectRecord.h"
#include "effects/EffectRunner.h"
#include "effects/EffectStore.h"
#include "foundation/Log.h"
#include "panel/SwirlIcon.h"

#include <QAbstractButton>
#include <QMenu>

using namespace Qt::StringLiterals;

std::optional<RunningEffect> LampControlStrip::unpackDefaultsEffect(const PlistDict &record)
{
    return EffectRecord::runningEffect(record);
}

void LampControlStrip::implementEffect(const QString &title, const QObject *sender)
{
    if (Log::enabled(LogLevel::Packet)) {
        const QString kind = sender ? QString::fromLatin1(sender->metaObject()->className()) : u"nothing"_s;
        logLine(LogLevel::Packet, u"sender is a %1, it's title is %2"_s.arg(kind, title));
    }
    std::optional<PlistDict> found;
    // The search runs to the end, so when several records share a name the last one wins.
    for (const PlistDict &record : EffectStore(defaults()).effects()) {
        if (record.string(EffectRecord::NameKey) == title)
            found = record;
    }
    if (!found) {
        logLine(LogLevel::Ordinary, u"unable to find effect %1"_s.arg(title));
        return;
    }
    // Looked up and unpacked before the old runner is touched: an unknown or unreadable effect
    // leaves the current one running.
    const std::optional<RunningEffect> effect = unpackDefaultsEffect(*found);
    if (!effect)
        return;
    if (m_runner) {
        m_runner->stop();
        m_runner->deleteLater();
    }
    m_runner = new EffectRunner(this);
    m_runner->setDelegate(this);
    connect(m_runner, &EffectRunner::stopped, this, &LampControlStrip::showNoEffect);
    m_runner->setStartingColor(wellColour());
    // Started last, once the delegate, the stop connection and the starting colour are in place.
    m_runner->go(*effect);
}

void LampControlStrip::stopEffect()
{
    if (m_runner)
        m_runner->stop();
}

void LampControlStrip::editEffects()
{
    if (StripOwner *owner = m_owner.get())
        owner->showEffectsManager();
}

void LampControlStrip::showNoEffect()
{
    // The swirl has to stay while a runner is active, for instance a successor just started by
    // implementEffect.
    if (isRunningEffect())
        return;
    m_swirlButtonRotation = 0;
    if (m_effectButton)
        m_effectButton->setIcon(m_effectButtonIcon);
}

bool LampControlStrip::isRunningEffect() const
{
    return m_runner && m_runner->isRunning();
}

void LampControlStrip::effectRunnerHasColourForUserInfo(const WarmthColour &colour, const QVariant &userInfo)
{
    static_cast<void>(userInfo);
    // A practically transparent colour counts as no colour: icon, controls and lamp stay as they
    // are.
    if (colour.alphaComponent() < 0.001f) {
        logLine(LogLevel::Ordinary, u"we have no node - effectRunnerHasColour: leaving"_s);
        return;
    }
    if (m_effectButton)
        m_effectButton->setIcon(QIcon(swirlIcon(m_swirlButtonRotation)));
    // Steps through 0, 20, 40, 60, 80 and 100, then back to 0.
    m_swirlButtonRotation = m_swirlButtonRotation >= 100 ? 0 : m_swirlButtonRotation + 20;

    WarmthColour shown = colour;
    if (shown.isCmyk()) {
        shown = colour.convertedTo(WarmthColour::Space::CalibratedRGB);
        // Warmth is taken from the original colour, as the warmth entry below reads it from the
        // converted one.
        shown.setKelvin(colour.kelvin());
    }
    if (m_colourWell)
        m_colourWell->setColor(shown);

    const double brightness = static_cast<double>(shown.brightnessComponent());
    PlistDict step;
    // Components from 0 to 1 are scaled up: brightness 0.5 gives 127.5, hue 0.5 gives 32767.5.
    step.insert(RecordKeys::brightnessKey, brightness * 255.0);
    step.insert(RecordKeys::colourKey, static_cast<double>(shown.hueComponent()) * 65535.0);
    // Saturation is inverted: 0.25 gives 255 - 63.75 = 191.25, and full saturation gives 0.
    step.insert(RecordKeys::saturationKey, 255.0 - static_cast<double>(shown.saturationComponent()) * 255.0);
    step.insert(RecordKeys::onoffKey, brightness >= 0.001);
    step.insert(RecordKeys::warmthKey,
                shown.kelvin() ? WarmthColour::MaximumKelvin - WarmthColour::boundedKelvin(*shown.kelvin()) : qint64(5500));
    // Under one second, so the transition method also moves the strip's own controls.
    step.insert(RecordKeys::durationKey, 0.1);
    implementSettingsFromDictionaryWithTransitionTime(step);
}

QMenu *LampControlStrip::newEffectMenu(QWidget *parent)
{
    auto *menu = new QMenu(parent);
    LampControlStrip *self = this;
    if (isRunningEffect()) {
        connect(menu->addAction(u"Stop effect"_s), &QAction::triggered, self, [self] { self->stopEffect(); });
        menu->addSeparator();
    }
    for (const PlistDict &record : EffectStore(defaults()).effects()) {
        const QString name = record.string(EffectRecord::NameKey);
        // Qt reads a single ampersand in an action's text as a shortcut marker, so it is doubled
        // for display. The lambda keeps the raw name, which implementEffect needs for its lookup.
        QAction *item = menu->addAction(QString(name).replace(u'&', u"&&"_s));
        connect(item, &QAction::triggered, self, [self, name, item] { self->implementEffect(name, item); });
    }
    menu->addSeparator();
    connect(menu->addAction(u"Add / edit effects..."_s), &QAction::triggered, self, [self] { self->editEffects(); });
    return menu;
}

void LampControlStrip::openEffectMenu()
{
    if (!m_effectButton)
        return;
    QMenu *menu = newEffectMenu(m_effectButton);
    // A new menu is built at each opening; without this, closed ones would pile up as children of
    // the button.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // Opened 40 points above the button's top edge, as the strip has always done.
    menu->popup(m_effectButton->mapToGlobal(QPoint(0, -40)));
}
