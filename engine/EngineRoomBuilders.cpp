// The messages the engine sends: one builder per message, each addressing either an
// address (through the broadcast socket) or a lamp record (through the lamp's own socket).
#include "engine/EngineRoom.h"
#include "engine/RecordKeys.h"

#include "engine/LabelField.h"
#include "engine/LifxFrame.h"
#include "engine/LifxMessage.h"
#include "engine/LifxUnits.h"
#include "engine/NetworkText.h"
#include "foundation/Dispatch.h"
#include "foundation/Log.h"
#include "foundation/UserDefaults.h"
#include "platform/UdpSocket.h"

using namespace Qt::StringLiterals;
using namespace RecordKeys;

namespace {

// The lane of the send queue a message waits in: state polls keep the lamps' colour and
// power fresh, and the rest of the polling shares what is left.
SendQueue::Kind queueKind(quint16 type)
{
    // Types not listed here are split by isRequest(), so a request that must keep pace with the
    // state polls has to be named in the cases above the default.
    switch (type) {
    case LifxMessage::LightGet:
    case LifxMessage::MultizoneGetColorZones:
    case LifxMessage::DeviceGetService:
        return SendQueue::Kind::StatePoll;
    default:
        return LifxMessage::isRequest(type) ? SendQueue::Kind::SlowPoll : SendQueue::Kind::Command;
    }
}

std::optional<double> storedTransition(const UserDefaults &defaults)
{
    // A stored 0 is a real value and comes back as 0.0. Only a missing default gives nullopt,
    // which lets composedColour() keep its own 0.1.
    const PlistValue value = defaults.value(RecordKeys::defaultTransitionKey);
    if (value.isNull())
        return std::nullopt;
    return value.toReal();
}

} // namespace

// Sockets are made on the main thread only, where they deliver: a socket made on another
// thread would be handed to the main thread through Qt's event queue. The main thread
// makes them where they are first needed (discovery, startHeartbeat(), invalidateSockets(),
// the commands); a request from another thread that finds none is dropped. They are let
// go of there too: the send queue hands back those that other threads are done with.
std::shared_ptr<UdpSocket> EngineRoom::broadcastSocket(bool create)
{
    // The lock spans both the test and the creation, so two callers can't each make a broadcast
    // socket.
    std::lock_guard lock(m_registryMutex);
    // With create false, or on another thread, the caller gets whatever socket exists, which may
    // be null.
    if (!m_broadcastSocket && create && Dispatch::isMainThread()) {
        UdpSocket::Options options;
        options.broadcast = true;
        m_broadcastSocket = UdpSocket::create(options);
        // A failed create() leaves the member null, so the next main-thread call that may create
        // tries again.
        if (m_broadcastSocket)
            connect(m_broadcastSocket.get(), &UdpSocket::datagramReceived, this,
                    &EngineRoom::udpSocketDidReceiveDataFromAddress);
    }
    return m_broadcastSocket;
}

std::shared_ptr<UdpSocket> EngineRoom::lampSocket(const QString &address)
{
    std::lock_guard lock(m_registryMutex);
    auto found = m_lampSockets.constFind(address);
    if (found != m_lampSockets.cend())
        return *found;
    // Only creation is refused off the main thread; a socket that already exists was returned
    // above to whichever thread asked.
    if (!Dispatch::isMainThread())
        return {};
    // A socket that could not be made is not remembered, so the next call for this address starts
    // afresh.
    std::shared_ptr<UdpSocket> socket = UdpSocket::create();
    if (!socket)
        return {};
    // Parsed once for the handler below, which compares it with every sender; the map itself is
    // keyed by the address text as given.
    const QHostAddress lampAddress(address);
    connect(socket.get(), &UdpSocket::datagramReceived, this,
            [this, lampAddress](const QByteArray &datagram, const QHostAddress &sender, quint16 senderPort) {
                // This test must come before the answer is noted, or a datagram from another host
                // would count as a sign of life from this lamp.
                if (sender != lampAddress) {
                    logLine(LogLevel::Detailed, u"datagram from %1 on the socket of the lamp at %2 ignored"_s.arg(
                                                    sender.toString(), lampAddress.toString()));
                    return;
                }
                // An answer to a request sent to this address: the lamp is really there.
                noteAnswerFromAddress(lampAddress.toString());
                // From here on, the datagram takes the same path as one that arrived on the
                // broadcast socket.
                udpSocketDidReceiveDataFromAddress(datagram, sender, senderPort);
            });
    // Inserted only once the handler is connected and still under the lock, so another thread
    // can't pick up a socket whose answers nobody hears.
    m_lampSockets.insert(address, socket);
    return socket;
}

void EngineRoom::deliver(std::shared_ptr<UdpSocket> socket, const QString &address, quint16 type,
                         const QByteArray &datagram, Delivery delivery, SendQueue::Kind kind)
{
    // Tested first so that the text is not put together for each message when packet logging is
    // off.
    if (Log::enabled(LogLevel::Packet))
        logLine(LogLevel::Packet, u"%1 %2 addressed to %3"_s.arg(delivery == Delivery::Queue ? u"queueing"_s
                                                                                            : u"sending"_s,
                                                                LifxMessage::name(type), address));
    if (delivery == Delivery::Queue) {
        // The queued entry holds its own reference to the socket, which therefore stays open while
        // the datagram waits, even if the engine drops it from its map meanwhile.
        m_queue.enqueue(QueuedDatagram{std::move(socket), address, datagram}, kind);
        return;
    }
    // Without a socket the message is dropped silently. The kind plays no part on this path, as
    // nothing waits in a lane.
    if (socket)
        socket->send(datagram, address, LifxMessage::lampPort);
}

void EngineRoom::sendToAddress(const QString &address, quint16 type, const QByteArray &datagram,
                               bool createBroadcastSocket, SendQueue::Kind kind)
{
    deliver(broadcastSocket(createBroadcastSocket), address, type, datagram, Delivery::Queue, kind);
}

// Frames a message for one lamp and hands it to deliver(). The build callable receives the lamp's
// mac and runs under the registry lock, before this function returns. Callers may therefore
// capture locals by reference and read records inside it, even when the datagram is queued.
// Without an explicit kind, queueKind() picks the lane from the type.
template <typename Build>
void EngineRoom::sendToLamp(const PlistDict &lamp, quint16 type, Delivery delivery, Build build,
                            std::optional<SendQueue::Kind> kind)
{
    QString address;
    QByteArray datagram;
    {
        // Address and mac are read together, so both belong to the same state of the record. The
        // lock ends before deliver(), which keeps the sending outside it.
        std::lock_guard lock(m_registryMutex);
        // A lamp without an address can't be reached: build is not called and nothing is logged.
        if (!lamp.contains(addressKey))
            return;
        address = lamp.string(addressKey);
        datagram = build(lamp.data(macKey));
    }
    if (!kind)
        kind = queueKind(type);
    deliver(lampSocket(address), address, type, datagram, delivery, *kind);
}

// The search for lamps keeps up with the state polls where a lamp may yet be found; an
// address whose lamp has answered is only asked again among the slow polls.
void EngineRoom::sendGetServiceToAddress(const QString &address)
{
    const SendQueue::Kind kind =
        hasLampAtAddress(address) ? SendQueue::Kind::SlowPoll : queueKind(LifxMessage::DeviceGetService);
    // The search passes true and so may bring the broadcast socket into being; the two requests
    // below pass false and use only one that already exists.
    sendToAddress(address, LifxMessage::DeviceGetService, LifxFrame::getService(), true, kind);
}

void EngineRoom::sendGetInfoToLamp(const QString &address)
{
    sendToAddress(address, LifxMessage::DeviceGetVersion, LifxFrame::getVersion(), false,
                  queueKind(LifxMessage::DeviceGetVersion));
}

void EngineRoom::sendGetTagLabelsToLamp(const QString &address)
{
    sendToAddress(address, LifxMessage::DeviceGetTagLabels, LifxFrame::getTagLabels(), false,
                  queueKind(LifxMessage::DeviceGetTagLabels));
}

void EngineRoom::sendGetStateToLamp(const PlistDict &lamp)
{
    sendToLamp(lamp, LifxMessage::LightGet, Delivery::Queue, LifxFrame::getState);
}

void EngineRoom::sendFirstGetStateToLamp(const PlistDict &lamp)
{
    // The explicit kind overrides queueKind(), which would put this LightGet among the ordinary
    // state polls.
    sendToLamp(lamp, LifxMessage::LightGet, Delivery::Queue, LifxFrame::getState, SendQueue::Kind::FirstRequest);
}

void EngineRoom::sendGetGroupToLamp(const PlistDict &lamp)
{
    sendToLamp(lamp, LifxMessage::DeviceGetGroup, Delivery::Queue, LifxFrame::getGroup);
}

void EngineRoom::sendGetLocationToLamp(const PlistDict &lamp)
{
    sendToLamp(lamp, LifxMessage::DeviceGetLocation, Delivery::Queue, LifxFrame::getLocation);
}

void EngineRoom::sendGetTagsToLamp(const PlistDict &lamp)
{
    sendToLamp(lamp, LifxMessage::DeviceGetTags, Delivery::Queue, LifxFrame::getTags);
}

void EngineRoom::sendGetColorZonesToLamp(const PlistDict &lamp)
{
    sendToLamp(lamp, LifxMessage::MultizoneGetColorZones, Delivery::Queue, [&lamp](const QByteArray &mac) {
        // A record without a zone count passes nullopt, which keeps "not known yet" apart from a
        // count of 0.
        const PlistValue count = lamp.value(zonecountKey);
        return LifxFrame::getColorZones(mac, count.isNull() ? std::nullopt : std::optional(count.toInteger()));
    });
}

void EngineRoom::sendMembershipToLamp(Membership kind, const PlistDict &record, const PlistDict &lamp)
{
    // The fields are read from a private copy, so guid, label and time belong together even if a
    // rename changes the record once the lock is released.
    PlistDict copy;
    {
        std::lock_guard lock(m_registryMutex); // the record may be one of the engine's own
        copy = record.deepCopy();
    }
    const bool group = kind == Membership::Group;
    const quint16 type = group ? LifxMessage::DeviceSetGroup : LifxMessage::DeviceSetLocation;
    const QByteArray guid = copy.data(membershipKeys(kind).guidKey);
    const QString label = copy.string(labelKey);
    // A stored time is sent unchanged. Without one the present time is used, but only in this
    // message: it is not written back to the record.
    const qint64 updatedAt = copy.contains(updatedAtKey) ? copy.integer(updatedAtKey)
                                                            : static_cast<qint64>(nanosecondssinceepoch());
    sendToLamp(lamp, type, Delivery::Queue, [&](const QByteArray &mac) {
        return group ? LifxFrame::setGroup(mac, guid, label, updatedAt)
                     : LifxFrame::setLocation(mac, guid, label, updatedAt);
    });
}

void EngineRoom::sendSetGroupToLamp(const PlistDict &group, const PlistDict &lamp)
{
    sendMembershipToLamp(Membership::Group, group, lamp);
}

void EngineRoom::sendSetLocationToLamp(const PlistDict &location, const PlistDict &lamp)
{
    sendMembershipToLamp(Membership::Location, location, lamp);
}

void EngineRoom::sendSetLabelToLamp(const QString &label, const PlistDict &lamp)
{
    // Sent straight from the caller's thread. Off the main thread this needs the lamp's socket to
    // exist already, because lampSocket() makes none there.
    sendToLamp(lamp, LifxMessage::DeviceSetLabel, Delivery::AtOnce,
               [&label](const QByteArray &mac) { return LifxFrame::setLabel(mac, label); });
}

void EngineRoom::sendSetTagToLamp(quint64 mask, const PlistDict &lamp)
{
    // The mask is the lamp's whole set of tags, not a change to it, which is why the add and
    // subtract functions below start from tagMaskOfLamp().
    sendToLamp(lamp, LifxMessage::DeviceSetTags, Delivery::AtOnce,
               [mask](const QByteArray &mac) { return LifxFrame::setTags(mac, mask); });
}

quint64 EngineRoom::tagMaskOfLamp(const PlistDict &lamp) const
{
    std::lock_guard lock(m_registryMutex);
    // Each tag record contributes its bit: tags holding 1 and 4 give the mask 5, and an empty list
    // gives 0.
    quint64 mask = 0;
    for (const PlistValue &tag : lamp.array(tagsKey).values())
        mask |= static_cast<quint64>(tag.toDict().integer(tagKey));
    return mask;
}

void EngineRoom::sendAddTagToLamp(quint64 bit, const PlistDict &lamp)
{
    // A mask of 5 with bit 2 added becomes 7. A bit that is already set leaves the mask as it was,
    // and the message still goes out.
    sendSetTagToLamp(tagMaskOfLamp(lamp) | bit, lamp);
}

void EngineRoom::sendSubtractTagFromLamp(quint64 bit, const PlistDict &lamp)
{
    // Inverting the bit clears it alone: 7 without 2 is 5, and a bit that was not set changes
    // nothing.
    sendSetTagToLamp(tagMaskOfLamp(lamp) & ~bit, lamp);
}

void EngineRoom::sendSetTagLabelForTagToLamp(const QString &label, quint64 mask, const PlistDict &lamp)
{
    const QString shortened = LabelField::firstCharacters(label, LifxMessage::labelFieldSize);
    sendToLamp(lamp, LifxMessage::DeviceSetTagLabels, Delivery::AtOnce,
               [&](const QByteArray &mac) { return LifxFrame::setTagLabels(mac, mask, shortened); });
}

// Fills in a complete colour in layers, each overwriting the one before: fixed defaults, the base
// record, the stored transition, then the settings. If the base has brightness 100 and the
// settings hold only brightness 200, the result keeps the base's other colour values and takes
// 200. This reads the base without locking, so it is called from build callables, where
// sendToLamp() holds the lock.
PlistDict EngineRoom::composedColour(const PlistDict &base, const PlistDict &settings) const
{
    PlistDict c;
    c.insert(colourKey, 21845);
    c.insert(brightnessKey, 255);
    c.insert(saturationKey, 255);
    c.insert(warmthKey, 3500);
    c.insert(durationKey, 0.1);
    for (const QString &key : colourKeys)
        if (base.contains(key))
            c.insert(key, base.value(key));
    // Placed after the fixed 0.1 and before the settings, so a stored transition replaces the
    // default while a duration in the command still wins.
    if (const auto transition = storedTransition(m_defaults))
        c.insert(durationKey, *transition);
    for (const QString &key : colourKeys)
        if (settings.contains(key))
            c.insert(key, settings.value(key));
    if (settings.contains(durationKey))
        c.insert(durationKey, settings.value(durationKey));
    return c;
}

namespace {

LifxUnits::WireColour wireColour(const PlistDict &c)
{
    // Saturation comes before brightness here. Both are plain numbers, so swapping them would go
    // unnoticed by the compiler.
    return LifxUnits::wireColourFromApp(c.real(colourKey), c.real(saturationKey), c.real(brightnessKey),
                                        c.real(warmthKey), c.real(durationKey));
}

} // namespace

void EngineRoom::sendColourToLamp(const PlistDict &settings, const PlistDict &lamp)
{
    sendToLamp(lamp, LifxMessage::LightSetColor, Delivery::AtOnce, [&](const QByteArray &mac) {
        // The message carries a full colour, so partial settings are completed from the lamp's own
        // record.
        return LifxFrame::setColour(mac, wireColour(composedColour(lamp, settings)));
    });
}

void EngineRoom::sendColourToLampZone(const PlistDict &settings, const PlistDict &lamp, qint64 zone)
{
    std::optional<PlistDict> zoneRecord;
    {
        // Held so that the zone list can't change while it is walked.
        std::lock_guard lock(m_registryMutex);
        // The last record of that zone, should the list ever hold two.
        for (const PlistValue &value : lamp.array(zonesKey).values())
            if (value.toDict().integer(zoneKey) == zone)
                zoneRecord = value.toDict();
        // An unknown zone ends the command here, with a log line and nothing sent.
        if (!zoneRecord) {
            logLine(LogLevel::Error,
                    u"instruction sent to engineRoom addressed to lamp %1 zone %2 but such a zone doesn't exist"_s.arg(
                        NetworkText::escaped(lamp.string(labelKey)))
                        .arg(zone));
            return;
        }
    }
    sendToLamp(lamp, LifxMessage::MultizoneSetColorZones, Delivery::AtOnce, [&](const QByteArray &mac) {
        // The base is the zone's record rather than the lamp's, so a partial change keeps the
        // colour of that zone.
        return LifxFrame::setColourZone(mac, zone, wireColour(composedColour(*zoneRecord, settings)));
    });
}

void EngineRoom::sendPowerToLamp(bool on, const PlistDict &lamp)
{
    // Power uses only the stored transition; a duration given in a command's settings does not
    // reach this function.
    const quint32 duration = LifxUnits::powerTransitionMs(storedTransition(m_defaults));
    sendToLamp(lamp, LifxMessage::LightSetPower, Delivery::AtOnce,
               [on, duration](const QByteArray &mac) { return LifxFrame::setPower(mac, on, duration); });
}
