// The engine's reports: coalesced rebuilds for new lamps and zones, states pushed to the
// strips on show, the count of lit lamps on the status item, and the all-lamps actions.
#include "panel/ManualController.h"

#include "engine/EngineRoom.h"
#include "engine/RecordKeys.h"
#include "foundation/Log.h"
#include "foundation/UserDefaults.h"
#include "panel/BadgeIcon.h"
#include "panel/LampControlStrip.h"

#include <QStringList>
#include <QSystemTrayIcon>

using namespace Qt::StringLiterals;

void ManualController::scheduleCoalescedRebuild()
{
    // Later reports join the pending rebuild until a build has completed.
    if (!m_setUp || m_setUpBufferPending)
        return;
    // Ten reports in a row start the timer once, for the first; the other nine return above.
    m_setUpBufferPending = true;
    m_setUpBuffer.start();
}

void ManualController::newLampsAdded()
{
    scheduleCoalescedRebuild();
    updateDockIcon();
}

void ManualController::newZoneAdded()
{
    // New zones change the set of strips only while a zone filter is on. Otherwise updateLamps()
    // is enough, as it marks the lamp's existing strip as multizone.
    if (m_geFilterFish && m_geFilterFish->type == static_cast<int>(StripType::Zone))
        scheduleCoalescedRebuild();
    if (isCategoryOn(Lamps))
        updateLamps(m_engineRoom.lightsArray());
}

void ManualController::lampStatesChanged()
{
    // A category that is off is skipped, but the lit count below covers the engine's whole lamp
    // list, whatever is on show.
    if (isCategoryOn(Lamps))
        updateLamps(m_engineRoom.lightsArray());
    if (isCategoryOn(Groups))
        updateGroups(m_engineRoom.groupsArray());
    if (isCategoryOn(Locations))
        updateLocations(m_engineRoom.locationssArray());
    if (isCategoryOn(Tags))
        updateTags(m_engineRoom.tagsArray());
    if (isCategoryOn(All))
        updateGroupAll();
    updateDockIcon();
}

void ManualController::lampZoneStatesChanged() { updateLamps(m_engineRoom.lightsArray()); }

// Builds the small record that is pushed to a strip. On/off is always written; the other values
// are copied only if the source has them, so a record without warmth yields an update without
// warmth, not one that sets it to zero.
PlistDict ManualController::updateRecordFrom(const PlistDict &source, bool withLabel)
{
    PlistDict update;
    update.insert(RecordKeys::onoffKey, source.boolean(RecordKeys::onoffKey));
    for (const QString &key : {RecordKeys::brightnessKey, RecordKeys::colourKey,
                               RecordKeys::saturationKey, RecordKeys::warmthKey}) {
        if (source.contains(key))
            update.insert(key, source.real(key));
    }
    if (withLabel && source.contains(RecordKeys::labelKey))
        update.insert(RecordKeys::labelKey, source.string(RecordKeys::labelKey));
    return update;
}

void ManualController::pushUpdate(const QString &stripID, bool group, const PlistDict &update)
{
    // Applied on a later pass of the event loop, to the strip that has that identifier
    // then: a rebuild in between leaves no dangling strip.
    QMetaObject::invokeMethod(
        this,
        [this, stripID, group, update] {
            // Lamps and groups are looked up separately, so the flag must travel with the ID. When
            // the strip has gone by now, the update is dropped.
            LampControlStrip *strip = group ? getGroupStripWithID(stripID) : getStripWithID(stripID);
            if (strip)
                strip->implementSettingsFromDictionaryWithoutActingObservingEmbargo(update);
        },
        Qt::QueuedConnection);
}

// Pushes each lamp's state to its strip. The signal at the end is sent even when there is no list,
// and before the queued updates have been applied, so a listener may still find the old values on
// the strips.
void ManualController::updateLamps(const std::optional<PlistArray> &lamps)
{
    if (lamps) {
        for (qsizetype i = 0; i < lamps->size(); ++i) {
            const PlistDict lamp = lamps->at(i).toDict();
            const QString lampID = lamp.string(RecordKeys::idKey);
            LampControlStrip *strip = getStripWithID(lampID);
            // Lamps without a strip in the present build, such as those filtered out, are passed
            // over.
            if (!strip)
                continue;
            // The zones make the strip a multizone lamp's as soon as they are known,
            // whether or not the lamp has told its state and label yet.
            if (lamp.contains(RecordKeys::zonesKey))
                showMultizone(*strip, lamp.array(RecordKeys::zonesKey).size());
            // A lamp that has not yet reported on/off, brightness and label is left for a later
            // report, so its strip is not given a half-known state.
            if (!lamp.contains(RecordKeys::onoffKey) || !lamp.contains(RecordKeys::brightnessKey)
                || !lamp.contains(RecordKeys::labelKey))
                continue;
            pushUpdate(lampID, false, updateRecordFrom(lamp, true));
        }
    }
    Q_EMIT lampStripsUpdated();
}

// The records serve only for their IDs; the state comes from rollUp, a pointer to the EngineRoom
// method that sums up a group, location or tag. All three kinds find their strip through
// getGroupStripWithID(). The strip is checked first, which spares the roll-up for records that are
// not on show. Labels are not pushed.
void ManualController::updateGroupStrips(const std::optional<PlistArray> &records, RollUp rollUp)
{
    if (!records)
        return;
    for (qsizetype i = 0; i < records->size(); ++i) {
        const QString recordID = records->at(i).toDict().string(RecordKeys::idKey);
        if (getGroupStripWithID(recordID))
            pushUpdate(recordID, true, updateRecordFrom((m_engineRoom.*rollUp)(recordID), false));
    }
}

void ManualController::updateGroups(const std::optional<PlistArray> &groups)
{
    updateGroupStrips(groups, &EngineRoom::settingsForGroup);
}

void ManualController::updateLocations(const std::optional<PlistArray> &locations)
{
    updateGroupStrips(locations, &EngineRoom::settingsForLocation);
}

void ManualController::updateTags(const std::optional<PlistArray> &tags)
{
    updateGroupStrips(tags, &EngineRoom::settingsForTag);
}

void ManualController::updateGroupAll()
{
    // The strip for all lamps is looked up as the group with ID "0", and its state is rolled up
    // under the same ID.
    if (!getGroupStripWithID(u"0"_s)) {
        logLine(LogLevel::Ordinary, u"can't find all group"_s);
        return;
    }
    pushUpdate(u"0"_s, true, updateRecordFrom(m_engineRoom.settingsForGroup(u"0"_s), false));
}

// Counts afresh from the engine's list on each call and keeps the result in m_lightsOn; without a
// list the count is 0.
int ManualController::countLampsLit()
{
    int lit = 0;
    if (const std::optional<PlistArray> lamps = m_engineRoom.lightsArray()) {
        for (qsizetype i = 0; i < lamps->size(); ++i)
            lit += lamps->at(i).toDict().boolean(RecordKeys::onoffKey) ? 1 : 0;
    }
    m_lightsOn = lit;
    return lit;
}

void ManualController::updateDockIcon()
{
    countLampsLit();
    // With the setting on and three lamps lit, 3 goes to both the launcher and the status icon;
    // with the setting off or nothing lit, both get 0. The launcher signal is sent even when there
    // is no status item.
    const bool badge = m_defaults.value(BadgeIconKey).toBool() && m_lightsOn > 0;
    Q_EMIT launcherBadgeUpdated(badge ? m_lightsOn : 0);
    if (!m_statusItem)
        return;
    m_statusItem->setIcon(statusItemIcon(badge ? m_lightsOn : 0));
    m_statusItem->setToolTip(badge ? u"Glowmere: %1 on"_s.arg(m_lightsOn) : u"Glowmere"_s);
}

// Forgets the saved preset and the sound trigger timer; allOn() and allOff() call it before they
// act on the lamps.
void ManualController::stripDidChange()
{
    m_savedPresetDict.reset();
    m_soundTriggerTimer = nullptr;
}

void ManualController::allOn()
{
    stripDidChange();
    m_engineRoom.allOn(true);
}

void ManualController::allOff()
{
    stripDidChange();
    // Effects are stopped on the strips of the current build before the off command goes out.
    for (LampControlStrip *strip : std::as_const(m_collection))
        strip->stopEffect();
    m_engineRoom.allOn(false);
}

void ManualController::allBlink()
{
    // The lit lamps are noted before any is switched off, since afterwards the engine's list could
    // no longer tell which to light again. With lamps A and C lit and B dark, only A and C blink.
    QStringList lit;
    if (const std::optional<PlistArray> lamps = m_engineRoom.lightsArray()) {
        for (qsizetype i = 0; i < lamps->size(); ++i) {
            const PlistDict lamp = lamps->at(i).toDict();
            if (lamp.boolean(RecordKeys::onoffKey))
                lit.append(lamp.string(RecordKeys::idKey));
        }
    }
    for (const QString &lampID : std::as_const(lit))
        m_engineRoom.lampOn(lampID, false);
    // The list is captured by copy because it must outlive this call. With `this` as the context,
    // the callback does not run once the controller is destroyed.
    QTimer::singleShot(BlinkMilliseconds, this, [this, lit] {
        for (const QString &lampID : lit)
            m_engineRoom.lampOn(lampID, true);
    });
}
