// The receive path: every datagram from any of the engine's sockets, on the main thread,
// dispatched by type; and the lamp and zone records it keeps current.
#include "engine/EngineRoom.h"

#include "engine/LabelField.h"
#include "engine/LifxFrame.h"
#include "engine/LifxMessage.h"
#include "engine/LifxUnits.h"
#include "engine/NetworkText.h"
#include "engine/RecordKeys.h"
#include "foundation/Log.h"

#include <QDateTime>
#include <QStringDecoder>

using namespace Qt::StringLiterals;
using namespace RecordKeys;

namespace {

void logUnknownLamp(const QString &lampID)
{
    logLine(LogLevel::Error, u"don't have responding lamp id %1"_s.arg(lampID));
}

// Sets the four colour values and leaves power alone. It takes no lock, so a caller writing to a
// record the registry holds must already hold m_registryMutex.
void writeColour(PlistDict &record, const LifxUnits::AppColour &c)
{
    record.insert(colourKey, c.colour);
    record.insert(saturationKey, c.saturation);
    record.insert(brightnessKey, c.brightness);
    record.insert(warmthKey, c.warmth);
}

// An exact match on all four values. Power is not compared, so the whole-lamp handler tests
// onoffKey beside it.
bool sameColour(const PlistDict &record, const LifxUnits::AppColour &c)
{
    return record.integer(colourKey) == c.colour && record.integer(saturationKey) == c.saturation
           && record.integer(brightnessKey) == c.brightness && record.integer(warmthKey) == c.warmth;
}

// The cast matters because char may be signed: a zone number of 200 would otherwise come out as
// -56. The offset must lie inside the array, so the payload length has to be checked first.
quint8 byteAt(const QByteArray &bytes, qsizetype offset)
{
    return static_cast<quint8>(bytes.at(offset));
}

} // namespace

void EngineRoom::udpSocketDidReceiveDataFromAddress(const QByteArray &datagram, const QHostAddress &sender,
                                                    quint16 senderPort)
{
    const auto header = LifxFrame::readHeader(datagram);
    if (!header) {
        logLine(LogLevel::Error, u"datagram of %1 bytes from %2 is shorter than the %3-byte header and is ignored"_s
                                     .arg(datagram.size())
                                     .arg(sender.toString())
                                     .arg(LifxMessage::headerSize));
        return;
    }
    const quint16 type = header->type;
    logLine(LogLevel::Packet, u"messageType received: %1"_s.arg(type));
    const QByteArray &payload = header->payload;
    const QString lampID = getIDFromMAC(header->target);

    // A negative minimum marks a type the engine does not handle. For the others the length is
    // checked before the dispatch, because the handlers read numbers at fixed offsets.
    const int minimum = LifxMessage::minimumReplyPayload(type);
    if (minimum < 0) {
        logLine(LogLevel::Error, u"messageType %1 received and not understood"_s.arg(type));
        // Stateless makes a multi-byte sequence cut off at the end count as an error instead of
        // being kept for a later call, so hasError() judges the whole datagram. Text with an error
        // is blanked before it is logged.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString text = decoder.decode(datagram);
        if (decoder.hasError())
            text.clear();
        logLine(LogLevel::Error, u"message is "_s + NetworkText::escaped(text));
        return;
    }
    if (payload.size() < minimum) {
        logLine(LogLevel::Error,
                u"payload of %1 has length less than %2"_s.arg(LifxMessage::name(type)).arg(minimum));
        return;
    }

    // Discovery takes a lamp from any address, and tag labels belong to no one lamp;
    // every other reply about a known lamp must come from where that lamp answers.
    const bool aboutOneLamp = type != LifxMessage::DeviceStateService && type != LifxMessage::DeviceStateTagLabels
                              && type != LifxMessage::Acknowledgement;
    if (aboutOneLamp && !comesFromLampAddress(lampID, sender)) {
        logLine(LogLevel::Detailed, u"%1 for lamp %2 from %3, which is not where that lamp answers, ignored"_s.arg(
                                        LifxMessage::name(type), lampID, sender.toString()));
        return;
    }

    switch (type) {
    case LifxMessage::DeviceStateService:
        receiveStateService(payload, lampID, header->target, sender, senderPort);
        break;
    case LifxMessage::DeviceStateLabel:
        receiveLabel(payload.left(LifxMessage::labelFieldSize), lampID, u"Unable to make label from response: %1"_s,
                     payload);
        break;
    case LifxMessage::DeviceStateTags:
        addTagsToLampWithID(LifxFrame::u64(payload, 0), lampID);
        break;
    case LifxMessage::DeviceStateTagLabels: {
        const auto mask = static_cast<qint64>(LifxFrame::u64(payload, 0));
        if (mask > 0) {
            if (const auto label = LabelField::stringFromData(payload.mid(8, LifxMessage::labelFieldSize)))
                addTagLabelToKnownTagsForTag(*label, static_cast<quint64>(mask));
        }
        break;
    }
    case LifxMessage::LightState:
        // Four 16-bit colour values stand at bytes 0 to 7 and the power at byte 10; bytes 8 and 9
        // are not read.
        addHueSaturationBrightnessKelvinPowerToLampWithID(LifxFrame::u16(payload, 0), LifxFrame::u16(payload, 2),
                                                         LifxFrame::u16(payload, 4), LifxFrame::u16(payload, 6),
                                                         LifxFrame::u16(payload, 10), lampID);
        // The label is taken only when the payload holds the whole field from byte 12 on. A reply
        // without it has still updated colour and power above.
        if (payload.size() >= 12 + LifxMessage::labelFieldSize)
            receiveLabel(payload.mid(12, LifxMessage::labelFieldSize), lampID,
                         u"Unable to make label from state response: %1"_s, payload);
        break;
    case LifxMessage::DeviceStateVersion:
        addVendorProductVersionToLampWithID(LifxFrame::u32(payload, 0), LifxFrame::u32(payload, 4),
                                            LifxFrame::u32(payload, 8), lampID);
        break;
    case LifxMessage::DeviceStateGroup:
        addGroupFromReply(payload, lampID);
        break;
    case LifxMessage::DeviceStateLocation:
        addLocationFromReply(payload, lampID);
        break;
    case LifxMessage::Acknowledgement:
        break;
    case LifxMessage::MultizoneStateZone:
        // The count first, so that a zone the reply itself places past it is not recorded.
        addZoneCountToLampWithID(byteAt(payload, 0), lampID);
        // The zone number is byte 1 and its colour starts at byte 2. With a count of 10 just
        // recorded, zone 9 is stored and zone 10 is refused.
        receiveZoneColour(payload, 2, lampID, byteAt(payload, 1));
        break;
    case LifxMessage::MultizoneStateMultizone: {
        // Eight colours of 8 bytes each follow the two leading bytes. With index 8, k = 0 reads
        // zone 8 at offset 2 and k = 7 reads zone 15 at offset 58, so the payload must reach 66
        // bytes. The mask keeps the zone number within one byte.
        const int index = byteAt(payload, 1);
        for (int k = 0; k < 8; ++k)
            receiveZoneColour(payload, 2 + 8 * k, lampID, (index + k) & 0xff);
        break;
    }
    default:
        break;
    }
}

// Registers a lamp on its first usable discovery reply and refreshes its service record on later
// ones. A reply counts as usable when the service is 1 and the port is not 0; the port stored is
// the one in the payload, while senderPort is only logged and compared.
void EngineRoom::receiveStateService(const QByteArray &payload, const QString &lampID, const QByteArray &mac,
                                     const QHostAddress &sender, quint16 senderPort)
{
    const quint8 service = byteAt(payload, 0);
    const quint32 port = LifxFrame::u32(payload, 1);
    if (service == 1 && port != 0) {
        if (senderPort != 56700)
            logLine(LogLevel::Error, u"**** lamp responding on a port other than 56700 - please contact Support"_s);
        const QString address = sender.toString();
        // A record comes back only when this address was added just now, so the first state
        // request goes out once per address and not on each repeated discovery reply.
        if (auto lamp = addLampToRespondingLampsWithTarget(address, mac)) {
            logLine(LogLevel::Packet, u"we're boogieing with a lamp at %1 %2 %3"_s.arg(address)
                                          .arg(senderPort)
                                          .arg(sender.protocol() == QAbstractSocket::IPv4Protocol ? 2 : 30));
            sendFirstGetStateToLamp(*lamp);
        }
        sendEngineIsSsearchingToDelegate(false);
    }
    // This runs after the registration above, so a lamp added a moment ago gets its service record
    // from the same reply. A known lamp's identifier arriving from an address not recorded for it
    // changes nothing here.
    if (service == 1 && comesFromLampAddress(lampID, sender)) {
        if (auto lamp = getRespondingLampWithID(lampID)) {
            PlistDict record;
            record.insert(updatedAtKey, QDateTime::currentDateTime());
            record.insert(portKey, static_cast<qint64>(port));
            std::lock_guard lock(m_registryMutex);
            lamp->insert(serviceKey, record);
        }
    }
    if (port == 0)
        logLine(LogLevel::Ordinary, u"we have a 'service temporarily available' from "_s);
}

// Decides by the identifier stored under the sender's address, not by the lamp's first record, so
// a lamp registered at two addresses is accepted from both. The lookup uses the sender.toString()
// text that registration used as its key; both must keep the same form.
bool EngineRoom::comesFromLampAddress(const QString &lampID, const QHostAddress &sender) const
{
    std::lock_guard lock(m_registryMutex);
    if (!m_lampsByID.contains(lampID))
        return true; // no lamp to take it from: the handlers refuse it as unknown
    const auto atSender = m_lampsByAddress.constFind(sender.toString());
    return atSender != m_lampsByAddress.cend() && atSender->string(idKey) == lampID;
}

// The field is decoded as the label, while the full payload is passed along only for the failure
// line, which needs a %1 for it. A label that cannot be decoded leaves the stored one as it was.
void EngineRoom::receiveLabel(const QByteArray &field, const QString &lampID, const QString &failureLine,
                              const QByteArray &payload)
{
    const auto label = LabelField::stringFromData(field);
    if (!label) {
        logLine(LogLevel::Error, failureLine.arg(NetworkText::describeBytes(payload)));
        return;
    }
    addLabelForLampWithID(*label, lampID);
    // The level is asked first so that the lookup and the description of the record are skipped
    // when packet logging is off. Passing both texts to one arg() call keeps a label containing
    // "%2" from being taken as a placeholder.
    if (Log::enabled(LogLevel::Packet)) {
        if (const auto lamp = getRespondingLampWithID(lampID))
            logLine(LogLevel::Packet, u"lamp %1 is %2"_s.arg(NetworkText::escaped(*label), NetworkText::describeRecord(*lamp)));
    }
}

// Reads four 16-bit values from offset to offset + 7; the caller must know that these bytes exist.
void EngineRoom::receiveZoneColour(const QByteArray &payload, qsizetype offset, const QString &lampID, qint64 zone)
{
    addHueSaturationBrightnessKelvinToLampWithIDZone(LifxFrame::u16(payload, offset),
                                                     LifxFrame::u16(payload, offset + 2),
                                                     LifxFrame::u16(payload, offset + 4),
                                                     LifxFrame::u16(payload, offset + 6), lampID, zone);
}

// Gives nothing both for an address already registered and for a full registry, so an empty result
// means "no new lamp", not an error. The address is the key here, and the identifier is not known
// to this method.
std::optional<PlistDict> EngineRoom::addLampToRespondingLamps(const QString &address)
{
    PlistDict lamp;
    {
        std::lock_guard lock(m_registryMutex);
        if (m_lampsByAddress.contains(address))
            return std::nullopt;
        // The list stays unset until the first lamp answers; the roll-ups give default settings
        // for an unset list.
        if (!m_respondingLamps)
            m_respondingLamps.emplace();
        if (m_respondingLamps->size() >= m_lampCap) {
            // The flag keeps a full registry from logging again for each further discovery reply.
            if (!m_registryFullLogged)
                logLine(LogLevel::Error,
                        u"the lamp registry is full (%1 lamps, each with a socket of its own); %2 and any further "
                        u"lamp are not recorded"_s.arg(m_lampCap)
                            .arg(address));
            m_registryFullLogged = true;
            return std::nullopt;
        }
        lamp.insert(addressKey, address);
        // The identifier stays empty until addLampToRespondingLampsWithTarget fills it in. The
        // empty label means that the first non-empty label reply counts as a change and is
        // announced, while an empty one is not.
        lamp.insert(idKey, QString());
        lamp.insert(labelKey, QString());
        m_respondingLamps->append(lamp);
        m_lampsByAddress.insert(address, lamp);
    }
    return lamp;
}

std::optional<PlistDict> EngineRoom::addLampToRespondingLampsWithTarget(const QString &address, const QByteArray &mac)
{
    auto lamp = addLampToRespondingLamps(address);
    if (!lamp)
        return std::nullopt;
    const QString lampID = getIDFromMAC(mac);
    std::lock_guard lock(m_registryMutex);
    // The list and the address table already received this record before these two inserts.
    // comesFromLampAddress reads idKey through the address table, so the records stored there must
    // share their contents with this one; a detached copy would leave the identifier empty and get
    // the lamp's replies ignored.
    lamp->insert(macKey, mac);
    lamp->insert(idKey, lampID);
    // A lamp answering from a second address gets a second record; lookups by
    // identifier keep finding the older one.
    m_lampsByID[lampID].append(*lamp);
    return lamp;
}

// Stores a lamp's colour and power and notifies the delegate only about a change. For a lamp with
// recorded zones the stored colour is the roll-up of those zones, and only a power change is
// announced from here.
void EngineRoom::addHueSaturationBrightnessKelvinPowerToLampWithID(quint16 hue, quint16 saturation,
                                                                  quint16 brightness, quint16 kelvin, quint16 power,
                                                                  const QString &lampID)
{
    auto lamp = getRespondingLampWithID(lampID);
    if (!lamp) {
        logUnknownLamp(lampID);
        return;
    }
    const LifxUnits::AppColour colour = LifxUnits::appColourFromWire(hue, saturation, brightness, kelvin);
    const bool on = LifxUnits::powerIsOn(power);
    {
        std::lock_guard lock(m_registryMutex);
        // A lamp with zones holds rolled-up values, which can differ from the reported colour even
        // when nothing changed. Such a reply goes on to the zone branch, which computes the same
        // roll-up again and stays quiet.
        if (sameColour(*lamp, colour) && lamp->boolean(onoffKey) == on)
            return;
        if (lamp->contains(zonesKey)) {
            // The zones tell their own colour changes; the lamp's power is told here.
            const bool powerChanged = lamp->boolean(onoffKey) != on;
            // settingsForMultiZoneLamp locks m_registryMutex again while it is held here, so the
            // mutex must stay recursive. If the zone list has been emptied, it returns the default
            // settings.
            const PlistDict rolledUp = settingsForMultiZoneLamp(*lamp);
            // The reported colour goes in first and the roll-up then replaces it, key by key, so a
            // key the roll-up lacks keeps the reported value.
            writeColour(*lamp, colour);
            lamp->insert(onoffKey, on);
            for (const QString &key : colourKeys)
                if (rolledUp.contains(key))
                    lamp->insert(key, rolledUp.value(key));
            if (!powerChanged)
                return;
        } else {
            writeColour(*lamp, colour);
            lamp->insert(onoffKey, on);
        }
    }
    // Sent after the lock's scope has ended, so this method does not hold the registry while the
    // delegate is told.
    sendLampsStateChangedNotificationToDelegate();
}

// Replaces the record of one zone or adds it, then announces either a changed or an added zone.
// Until a zone count is known, any zone number is accepted; addZoneCountToLampWithID removes the
// surplus later.
void EngineRoom::addHueSaturationBrightnessKelvinToLampWithIDZone(quint16 hue, quint16 saturation,
                                                                 quint16 brightness, quint16 kelvin,
                                                                 const QString &lampID, qint64 zone)
{
    auto lamp = getRespondingLampWithID(lampID);
    if (!lamp) {
        logUnknownLamp(lampID);
        return;
    }
    const LifxUnits::AppColour colour = LifxUnits::appColourFromWire(hue, saturation, brightness, kelvin);
    bool isNew = true;
    {
        std::lock_guard lock(m_registryMutex);
        // A lamp of n zones fills the rest of its last eight-colour reply with zones it
        // does not have.
        if (lamp->contains(zonecountKey) && zone >= lamp->integer(zonecountKey))
            return;
        if (lamp->contains(zonesKey)) {
            PlistArray zones = lamp->array(zonesKey);
            for (qsizetype i = 0; i < zones.size(); ++i) {
                const PlistDict record = zones.at(i).toDict();
                if (record.integer(zoneKey) != zone)
                    continue;
                if (sameColour(record, colour))
                    return;
                // The old record is removed and the new one appended below, so the list follows
                // the latest change and not the zone number: if zone 0 changes in 0, 1, 2, the
                // order becomes 1, 2, 0. Look zones up by zoneKey, never by position. The order
                // also sets each zone's weight in the roll-up.
                zones.removeAt(i);
                isNew = false;
                break;
            }
        } else {
            lamp->insert(zonesKey, PlistArray());
        }
        PlistDict record;
        writeColour(record, colour);
        record.insert(zoneKey, zone);
        // Nothing is written back to the lamp after this append or the removal above, so array()
        // has to hand out the lamp's own list and not a detached copy.
        lamp->array(zonesKey).append(record);
    }
    if (isNew)
        sendZoneAddedNotificationToDelegate();
    else
        sendLampsZoneStateChangedNotificationToDelegate();
}

// Records the count that later zone colours are checked against and drops zones already stored
// beyond it. The delegate hears of it only when a zone was dropped.
void EngineRoom::addZoneCountToLampWithID(qint64 count, const QString &lampID)
{
    auto lamp = getRespondingLampWithID(lampID);
    if (!lamp) {
        logUnknownLamp(lampID);
        return;
    }
    bool dropped = false;
    {
        std::lock_guard lock(m_registryMutex);
        lamp->insert(zonecountKey, count);
        // Zones recorded before the count was known, at or past it, do not exist.
        PlistArray zones = lamp->array(zonesKey);
        // Runs from the end so that a removal does not shift records still to be looked at. With
        // zones 8 to 15 stored and a count of 10, zones 10 to 15 go and 8 and 9 stay.
        for (qsizetype i = zones.size() - 1; i >= 0; --i) {
            if (zones.at(i).toDict().integer(zoneKey) >= count) {
                zones.removeAt(i);
                dropped = true;
            }
        }
    }
    if (dropped)
        sendZoneAddedNotificationToDelegate();
}

void EngineRoom::addLabelForLampWithID(const QString &label, const QString &lampID)
{
    auto lamp = getRespondingLampWithID(lampID);
    if (!lamp) {
        logUnknownLamp(lampID);
        return;
    }
    {
        std::lock_guard lock(m_registryMutex);
        // An unchanged label ends here, so the regular state replies, which can carry the label
        // too, do not announce the lamp again and again.
        if (lamp->string(labelKey) == label)
            return;
        lamp->insert(labelKey, label);
    }
    sendNewLampsNotificationToDelegate();
}

void EngineRoom::addTagsToLampWithID(quint64 mask, const QString &lampID)
{
    auto lamp = getRespondingLampWithID(lampID);
    if (!lamp) {
        logUnknownLamp(lampID);
        return;
    }
    // Only bits with a known tag record give an entry: with just tag 1 known, a mask of 5 yields
    // one tag. When the label for 4 arrives, addTagLabelToKnownTagsForTag asks the lamps for their
    // tags again. The lookup takes the registry lock itself.
    const PlistArray tags = tagArrayForTags(mask);
    if (!tags.isEmpty()) {
        std::lock_guard lock(m_registryMutex);
        lamp->insert(tagsKey, tags);
    }
    sendNewLampsNotificationToDelegate();
}
