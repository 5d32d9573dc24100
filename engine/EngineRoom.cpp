#include "engine/EngineRoom.h"
#include "engine/RecordKeys.h"

#include "engine/DiscoveryAddresses.h"
#include "engine/LifxFrame.h"
#include "engine/NetworkText.h"
#include "engine/QVLIFXEngineDelegate.h"
#include "engine/ThreadName.h"
#include "foundation/Dispatch.h"
#include "foundation/Log.h"
#include "foundation/TimestampIdentifier.h"
#include "foundation/UserDefaults.h"
#include "platform/CommandOutput.h"
#include "platform/UdpSocket.h"

#include <QPointer>

#include <algorithm>
#include <cmath>

#include <sys/resource.h>

using namespace Qt::StringLiterals;
using namespace RecordKeys;

namespace {

// A heartbeat speed at or below zero (or not a number) would give no usable sleep;
// the speed is kept within these bounds.
constexpr double slowestHeartbeatSpeed = 0.01;
constexpr double fastestHeartbeatSpeed = 100.0;

constexpr int arpTimeoutMs = 30000;

const QString knownIPsKey = u"knownIPs"_s;

// The most lamps the engine keeps: every lamp has a socket of its own, and a flood of
// forged discovery replies must not use up the process's descriptors (settings could no
// longer be saved). Far below the descriptor limit, and never more than 256.
qsizetype lampLimit()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return 256;
    return std::clamp<qsizetype>(static_cast<qsizetype>(limit.rlim_cur / 4), 16, 256);
}

} // namespace

EngineRoom::Options EngineRoom::optionsFromDefaults(const UserDefaults &defaults)
{
    Options options;
    if (const QString broadcast = defaults.stringForKey(RecordKeys::broadcastAddressKey); !broadcast.isEmpty())
        options.broadcastAddress = broadcast;
    return options;
}

EngineRoom::EngineRoom(UserDefaults &defaults, QObject *parent) : EngineRoom(defaults, Options{}, parent) {}

EngineRoom::EngineRoom(UserDefaults &defaults, Options options, QObject *parent)
    : QObject(parent), m_defaults(defaults), m_options(std::move(options)),
      m_lampCap(m_options.lampCap > 0 ? m_options.lampCap : lampLimit())
{
    if (m_options.startQueue)
        startQueingSystem();
    if (m_defaults.value(RecordKeys::noBroadcastSupportKey).toBool() && getManualIPs().isEmpty())
        findLIFXDevices();
}

EngineRoom::~EngineRoom()
{
    stopHeartbeat();
    stopQueingSystem();
    // A running ARP command is killed rather than waited for.
    m_arpStopping.store(true);
    if (m_arpThread.joinable())
        m_arpThread.join();
    if (m_knownIPsSavePending)
        saveKnownIPs();
    std::lock_guard lock(m_registryMutex);
    m_lampSockets.clear();
    m_broadcastSocket.reset();
}

// ---- delegate ----

void EngineRoom::sendNewLampsNotificationToDelegate()
{
    if (auto *d = delegate())
        d->newLampsAdded();
}

void EngineRoom::sendLampsStateChangedNotificationToDelegate()
{
    if (auto *d = delegate())
        d->lampStatesChanged();
}

void EngineRoom::sendLampsZoneStateChangedNotificationToDelegate()
{
    if (auto *d = delegate())
        d->lampZoneStatesChanged();
}

void EngineRoom::sendZoneAddedNotificationToDelegate()
{
    if (auto *d = delegate())
        d->newZoneAdded();
}

void EngineRoom::sendEngineIsSsearchingToDelegate(bool searching)
{
    if (auto *d = delegate())
        d->engineIsSsearching(searching);
}

// ---- threads ----

void EngineRoom::startQueingSystem()
{
    m_queue.start();
}

void EngineRoom::stopQueingSystem()
{
    m_queue.stop();
}

void EngineRoom::startHeartbeat()
{
    broadcastSocket(true); // made here, on the main thread, for the heartbeat's requests
    if (!m_heartbeat.start([this] { heartbeatLoop(); }))
        logLine(LogLevel::Error, u"attempt to start heartbeatRunning while already running!"_s);
}

void EngineRoom::stopHeartbeat()
{
    m_heartbeat.stop();
}

bool EngineRoom::isHeartbeatRunning() const
{
    return m_heartbeat.isRunning();
}

// Broadcasting, a pass polls each lamp's state once and sends the address-directed
// requests once: the state polls take three slots in four and still go round well
// within one and a half times the pacing's ideal. Asking every address on its own, a
// pass holds five slow polls for each state poll: once a lamp answers at every address,
// one state poll per slow one keeps each lamp's state within two and a half times the
// ideal and its other data coming twice as often; while some address is still being
// searched, the search (a state poll) keeps the larger share.
int EngineRoom::statePollsPerSlowPoll() const
{
    const QSet<QString> destinations = serviceDestinations();
    if (destinations == QSet<QString>{m_options.broadcastAddress})
        return SendQueue::defaultStatePollsPerSlowPoll;
    for (const QString &address : destinations)
        if (!hasLampAtAddress(address))
            return SendQueue::defaultStatePollsPerSlowPoll;
    return 1;
}

double EngineRoom::heartbeatSpeed() const
{
    const QString &key = RecordKeys::heartbeatSpeedKey;
    const double speed = m_defaults.value(key).isNull() ? 1.0 : m_defaults.doubleForKey(key);
    if (!(speed >= slowestHeartbeatSpeed))
        return slowestHeartbeatSpeed;
    return std::min(speed, fastestHeartbeatSpeed);
}

void EngineRoom::heartbeatLoop()
{
    ThreadName::set("glowmere-beat");
    sendEngineIsSsearchingToDelegate(true);
    for (;;) {
        const double speed = heartbeatSpeed();
        m_queue.setStatePollsPerSlowPoll(statePollsPerSlowPoll());
        const auto pause = [&](double seconds) {
            return m_heartbeat.sleepFor(std::chrono::duration<double>(seconds / speed));
        };
        broadcastGetService();
        if (!pause(1.0))
            return;
        broadcastGetTagLabelsToLamps();
        if (!pause(0.5))
            return;
        if (!embargoGroupsAndLocations())
            sendGetGroupToAllLamps();
        if (!pause(0.5))
            return;
        if (!embargoGroupsAndLocations())
            sendGetLocationToAllLamps();
        if (!pause(0.5))
            return;
        broadcastGetInfoToLamps();
        if (!pause(0.5))
            return;
    }
}

// ---- registry ----

std::unique_lock<std::recursive_mutex> EngineRoom::registryLock() const
{
    return std::unique_lock(m_registryMutex);
}

std::optional<PlistArray> EngineRoom::respondingLamps() const
{
    std::lock_guard lock(m_registryMutex);
    return m_respondingLamps;
}

PlistArray EngineRoom::registrySnapshot() const
{
    std::lock_guard lock(m_registryMutex);
    return m_respondingLamps ? m_respondingLamps->deepCopy() : PlistArray();
}

std::optional<PlistDict> EngineRoom::getRespondingLampWithID(const QString &lampID) const
{
    std::lock_guard lock(m_registryMutex);
    const auto found = m_lampsByID.constFind(lampID);
    if (found == m_lampsByID.cend())
        return std::nullopt;
    return found->first();
}

bool EngineRoom::hasLampAtAddress(const QString &address) const
{
    std::lock_guard lock(m_registryMutex);
    return m_lampsByAddress.contains(address);
}

std::optional<PlistDict> EngineRoom::getZoneFromLamp(qint64 zone, const PlistDict &lamp)
{
    if (!lamp.contains(zonesKey))
        return std::nullopt;
    for (const PlistValue &value : lamp.array(zonesKey).values()) {
        const PlistDict record = value.toDict();
        if (record.integer(zoneKey) == zone)
            return record;
    }
    return std::nullopt;
}

QString EngineRoom::getIDFromMAC(const QByteArray &bytes)
{
    return LifxFrame::idFromMac(bytes);
}

std::optional<QSet<QString>> EngineRoom::knownIPs() const
{
    std::lock_guard lock(m_registryMutex);
    return m_knownIPs;
}

// ---- discovery ----

// Only addresses reach a lamp: a host name is dropped, with one log line per name for the
// run, rather than failing to send at every pass.
QSet<QString> EngineRoom::getManualIPs() const
{
    QSet<QString> addresses =
        DiscoveryAddresses::manualAddressesFromText(m_defaults.stringForKey(RecordKeys::manualIPAddressesKey));
    for (auto it = addresses.begin(); it != addresses.end();) {
        if (DiscoveryAddresses::isDottedIPv4(*it)) {
            ++it;
            continue;
        }
        {
            std::lock_guard lock(m_droppedNamesMutex);
            if (!m_droppedManualNames.contains(*it) && m_droppedManualNames.size() < registryCap) {
                m_droppedManualNames.insert(*it);
                logLine(LogLevel::Error,
                        u"manualIPAddresses: \"%1\" is not an IPv4 address (such as 192.168.1.20) and is left out; "
                        u"host names are not looked up"_s.arg(NetworkText::escaped(*it)));
            }
        }
        it = addresses.erase(it);
    }
    return addresses;
}

void EngineRoom::addIPsToKnownIPs(const QStringList &addresses)
{
    {
        std::lock_guard lock(m_registryMutex);
        if (!m_knownIPs)
            m_knownIPs.emplace();
        const PlistArray stored = m_defaults.value(knownIPsKey).toArray();
        QStringList incoming;
        for (const PlistValue &address : stored.values())
            incoming.append(address.toString());
        incoming.append(addresses);
        bool added = false;
        for (const QString &address : std::as_const(incoming)) {
            if (address.isEmpty() || m_knownIPs->contains(address))
                continue;
            if (m_knownIPs->size() >= registryCap) {
                logLine(LogLevel::Error,
                        u"known addresses are full (%1); %2 is not kept"_s.arg(registryCap).arg(NetworkText::escaped(address)));
                break;
            }
            m_knownIPs->insert(address);
            added = true;
        }
        // The stored list already holds the whole set when nothing was added and the sizes agree.
        if (!added && stored.size() == m_knownIPs->size())
            return;
    }
    // New addresses come in bursts (a whole network answering, an ARP table): the
    // settings file is written once for each burst, on the main thread.
    if (m_knownIPsSavePending.exchange(true))
        return;
    QPointer<EngineRoom> self(this);
    Dispatch::onMainThreadAfter(m_options.knownAddressesSaveDelay, [self] {
        if (self && self->m_knownIPsSavePending)
            self->saveKnownIPs();
    });
}

void EngineRoom::saveKnownIPs()
{
    m_knownIPsSavePending.store(false);
    PlistArray list;
    {
        std::lock_guard lock(m_registryMutex);
        QStringList sorted(m_knownIPs->begin(), m_knownIPs->end());
        sorted.sort();
        for (const QString &address : std::as_const(sorted))
            list.append(address);
    }
    // Saved outside the registry lock: the store writes its file here.
    m_defaults.setValue(knownIPsKey, list);
}

void EngineRoom::noteAnswerFromAddress(const QString &address)
{
    {
        std::lock_guard lock(m_registryMutex);
        if (m_knownIPs && m_knownIPs->contains(address))
            return;
    }
    addIPsToKnownIPs({address});
}

QSet<QString> EngineRoom::knownAddressesSnapshot() const
{
    std::lock_guard lock(m_registryMutex);
    return m_knownIPs.value_or(QSet<QString>());
}

QSet<QString> EngineRoom::serviceDestinations() const
{
    const QSet<QString> manual = getManualIPs();
    if (!manual.isEmpty())
        return manual;
    if (m_defaults.value(RecordKeys::noBroadcastSupportKey).toBool())
        return knownAddressesSnapshot();
    return {m_options.broadcastAddress};
}

QSet<QString> EngineRoom::requestDestinations() const
{
    if (m_defaults.value(RecordKeys::noBroadcastSupportKey).toBool())
        return knownAddressesSnapshot();
    const QSet<QString> manual = getManualIPs();
    if (!manual.isEmpty())
        return manual;
    return {m_options.broadcastAddress};
}

template <typename Send>
void EngineRoom::forEachLamp(Send send)
{
    for (qsizetype i = 0;; ++i) {
        PlistDict lamp;
        {
            std::lock_guard lock(m_registryMutex);
            if (!m_respondingLamps || i >= m_respondingLamps->size())
                return;
            lamp = m_respondingLamps->at(i).toDict();
        }
        send(lamp);
    }
}

void EngineRoom::broadcastGetService()
{
    for (const QString &address : serviceDestinations())
        sendGetServiceToAddress(address);
    forEachLamp([this](const PlistDict &lamp) { sendGetStateToLamp(lamp); });
}

void EngineRoom::broadcastGetTagLabelsToLamps()
{
    for (const QString &address : requestDestinations())
        sendGetTagLabelsToLamp(address);
}

void EngineRoom::broadcastGetInfoToLamps()
{
    for (const QString &address : requestDestinations())
        sendGetInfoToLamp(address);
}

void EngineRoom::sendGetGroupToAllLamps()
{
    forEachLamp([this](const PlistDict &lamp) { sendGetGroupToLamp(lamp); });
}

void EngineRoom::sendGetLocationToAllLamps()
{
    forEachLamp([this](const PlistDict &lamp) { sendGetLocationToLamp(lamp); });
}

void EngineRoom::sendGetTagsToAllLamps()
{
    forEachLamp([this](const PlistDict &lamp) { sendGetTagsToLamp(lamp); });
}

void EngineRoom::findLIFXDevices()
{
    if (m_arpThread.joinable()) {
        logLine(LogLevel::Ordinary, u"the ARP scan has already run"_s);
        return;
    }
    m_arpThread = std::thread([this] { arpScan(); });
}

void EngineRoom::arpScan()
{
    ThreadName::set("glowmere-arp");
    sendEngineIsSsearchingToDelegate(true);
    const CommandOutput::Result arp = CommandOutput::run(m_options.arpProgram, m_options.arpArguments,
                                                         std::chrono::milliseconds(arpTimeoutMs), m_arpStopping);
    if (m_arpStopping.load())
        return;
    const int exitCode = arp.exitedNormally ? arp.exitCode : -1;
    const QByteArray output = arp.output;
    sendEngineIsSsearchingToDelegate(false);
    if (exitCode == 0)
        logLine(LogLevel::Ordinary, u"arp completed successfully\n"_s);
    else
        logLine(LogLevel::Error, u"arp error - exit code: %1\n"_s.arg(exitCode));

    QPointer<EngineRoom> self(this);
    Dispatch::onMainThread([self, output] {
        if (self)
            self->readCompleted(output);
    });
}

void EngineRoom::readCompleted(const QByteArray &output)
{
    logLine(LogLevel::Ordinary, u"arp read completed"_s);
    const QStringList addresses = DiscoveryAddresses::addressesFromArpOutput(QString::fromUtf8(output));
    logLine(LogLevel::Ordinary, u"arp says IPs are: (%1)"_s.arg(addresses.join(u", "_s)));
    addIPsToKnownIPs(addresses);
}

void EngineRoom::invalidateSockets()
{
    // The old sockets are let go of here, once no lock is held.
    std::shared_ptr<UdpSocket> oldBroadcast;
    QHash<QString, std::shared_ptr<UdpSocket>> oldLampSockets;
    std::vector<std::shared_ptr<UdpSocket>> heldByQueue;
    std::lock_guard lock(m_registryMutex);
    oldBroadcast = std::exchange(m_broadcastSocket, {});
    oldLampSockets = std::exchange(m_lampSockets, {});
    // The new ones are made at once, here on the main thread, rather than by the
    // heartbeat's next requests; the entries waiting in the queue take them too, so
    // that however often this runs every address keeps one open socket.
    if (!Dispatch::isMainThread())
        return;
    QHash<const UdpSocket *, std::shared_ptr<UdpSocket>> replacements;
    if (oldBroadcast)
        if (const std::shared_ptr<UdpSocket> made = broadcastSocket(true))
            replacements.insert(oldBroadcast.get(), made);
    if (m_respondingLamps) {
        const QList<PlistValue> lamps = m_respondingLamps->values();
        for (const PlistValue &lamp : lamps)
            if (lamp.toDict().contains(addressKey))
                lampSocket(lamp.toDict().string(addressKey));
    }
    for (auto it = oldLampSockets.cbegin(); it != oldLampSockets.cend(); ++it)
        if (const std::shared_ptr<UdpSocket> made = m_lampSockets.value(it.key()))
            replacements.insert(it->get(), made);
    heldByQueue = m_queue.replaceSockets(replacements);
}

void EngineRoom::closeUp()
{
    std::lock_guard lock(m_registryMutex);
    for (const auto &socket : std::as_const(m_lampSockets))
        socket->close();
    if (m_broadcastSocket)
        m_broadcastSocket->close();
}

QString EngineRoom::saveCurrentLightStatesAsSceneWithName(const PlistValue &, const PlistValue &) const
{
    return TimestampIdentifier::next();
}

void EngineRoom::deleteScene(const PlistValue &) const {}
