#pragma once

#include "engine/Membership.h"
#include "engine/ProductCatalogue.h"
#include "engine/SendQueue.h"
#include "engine/StoppableThread.h"
#include "foundation/PlistValue.h"
#include "foundation/UserDefaults.h"

#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QSet>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

class AlertPresenter;
class QVLIFXEngineDelegate;
class StripIdentity;
class UdpSocket;

// The LIFX LAN engine: builds and sends the LIFX datagrams, keeps the lamp registry
// current from the replies, polls the network from its heartbeat thread and tells its
// one delegate what changed.
//
// Records are PlistDicts with the keys the rest of the system reads ("address", "id",
// "MAC", "label", "service", "colour", "saturation", "brightness", "warmth", "onoff",
// "zonecount", "zones", ...). A lamp's own UDP socket is not kept in its record: the
// engine holds it in a side table keyed by the lamp's "address".
//
// Threads and locking:
// - The receive path and every change to the registry and its records run on the main
//   thread, under the registry lock. Records are indexed by "address" and "id"; only the
//   engine sets those keys. Code on the main thread may read records without
//   the lock; any other thread reads them only under registryLock(), or works on
//   registrySnapshot().
// - The send queue runs on a thread of its own from construction (unless told
//   otherwise); the heartbeat on another, from startHeartbeat() on; the ARP scan on a
//   third, once. stopHeartbeat() and stopQueingSystem() stop and join them; the
//   destructor stops every thread the engine started.
// - The builders may be called from any thread.
class EngineRoom final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EngineRoom)

public:
    using Membership = ::Membership;

    struct Options {
        // Where broadcast requests go. Tests point this at a simulator on 127.0.0.x.
        QString broadcastAddress = QStringLiteral("255.255.255.255");
        // The ARP table command, run by absolute path with an argument list, no shell.
        QString arpProgram = QStringLiteral("/usr/sbin/arp");
        QStringList arpArguments = {QStringLiteral("-a")};
        // The product catalogue, read on the first version reply. Tests give a small one.
        QString productCataloguePath = ProductCatalogue::bundledPath();
        // Whether construction starts the send-queue thread.
        bool startQueue = true;
        // How long imposeTemporaryEmbargo() holds back group data.
        std::chrono::milliseconds groupEmbargo{15000};
        // How long new known addresses wait before they are saved, so that a burst of
        // them writes the settings once.
        std::chrono::milliseconds knownAddressesSaveDelay{2000};
        // The most lamp records (each with a socket); 0: a quarter of the descriptor
        // limit, at most 256.
        qsizetype lampCap = 0;
    };

    // The options the user defaults set: "broadcastAddress", when stored, moves the
    // discovery broadcasts (to a simulator's hub, say); the rest keep their defaults.
    static Options optionsFromDefaults(const UserDefaults &defaults);

    // The most known addresses the engine keeps, so that no flood can grow memory
    // without end.
    static constexpr qsizetype registryCap = 1024;
    // The most lamp records, each with a socket of its own (Options::lampCap).
    qsizetype lampCap() const { return m_lampCap; }

    explicit EngineRoom(UserDefaults &defaults = UserDefaults::standard(), QObject *parent = nullptr);
    EngineRoom(UserDefaults &defaults, Options options, QObject *parent = nullptr);
    ~EngineRoom() override;

    // ---- delegate ----
    QVLIFXEngineDelegate *delegate() const { return m_delegate.load(); }
    // Not owned; the delegate must outlive the engine or be reset first.
    void setDelegate(QVLIFXEngineDelegate *delegate) { m_delegate.store(delegate); }
    void sendNewLampsNotificationToDelegate();
    void sendLampsStateChangedNotificationToDelegate();
    void sendLampsZoneStateChangedNotificationToDelegate();
    void sendZoneAddedNotificationToDelegate();
    void sendEngineIsSsearchingToDelegate(bool searching);

    // ---- threads ----
    void startQueingSystem();
    void stopQueingSystem();
    // Starts the heartbeat thread; a second start only logs.
    void startHeartbeat();
    void stopHeartbeat();
    bool isHeartbeatRunning() const;
    const SendQueue &sendQueue() const { return m_queue; }
    SendQueue &sendQueue() { return m_queue; }

    // ---- registry ----
    std::unique_lock<std::recursive_mutex> registryLock() const;
    // The lamp records, in discovery order; nothing until the first lamp answers.
    // Main thread (the records are shared).
    std::optional<PlistArray> respondingLamps() const;
    // A deep copy of every lamp record, for any thread.
    PlistArray registrySnapshot() const;
    std::optional<PlistDict> getRespondingLampWithID(const QString &lampID) const;
    // Whether a lamp record has that "address".
    bool hasLampAtAddress(const QString &address) const;
    std::optional<PlistDict> lampWithID(const QString &lampID) const { return getRespondingLampWithID(lampID); }
    static std::optional<PlistDict> getZoneFromLamp(qint64 zone, const PlistDict &lamp);
    static QString getIDFromMAC(const QByteArray &bytes);
    // Addresses of lamps that have answered a request sent to them, from this run and
    // earlier ones (and from the ARP table).
    std::optional<QSet<QString>> knownIPs() const;

    // ---- discovery ----
    // The "manualIPAddresses" that are IPv4 addresses; host names are left out (logged
    // once each).
    QSet<QString> getManualIPs() const;
    void addIPsToKnownIPs(const QStringList &addresses);
    void broadcastGetService();
    void broadcastGetTagLabelsToLamps();
    void broadcastGetInfoToLamps();
    void sendGetGroupToAllLamps();
    void sendGetLocationToAllLamps();
    void sendGetTagsToAllLamps();
    // Runs the ARP table command on a thread of its own.
    void findLIFXDevices();
    void readCompleted(const QByteArray &output);

    // Drops the broadcast socket and every lamp's socket and makes new ones (on the main
    // thread, where every socket is made); the entries waiting in the send queue go out
    // from the new ones, so the old ones close at once.
    void invalidateSockets();
    // Closes every lamp's socket and the broadcast socket; they stay closed.
    void closeUp();

    // A new scene identifier: the local time as 14 digits, never one given before in
    // this run.
    QString saveCurrentLightStatesAsSceneWithName(const PlistValue &lamps, const PlistValue &name) const;
    void deleteScene(const PlistValue &scene) const;

    // ---- builders (any thread) ----
    void sendGetServiceToAddress(const QString &address);
    void sendGetInfoToLamp(const QString &address);
    void sendGetTagLabelsToLamp(const QString &address);
    void sendGetStateToLamp(const PlistDict &lamp);
    void sendGetGroupToLamp(const PlistDict &lamp);
    void sendGetLocationToLamp(const PlistDict &lamp);
    void sendGetTagsToLamp(const PlistDict &lamp);
    void sendGetColorZonesToLamp(const PlistDict &lamp);
    void sendSetGroupToLamp(const PlistDict &group, const PlistDict &lamp);
    void sendSetLocationToLamp(const PlistDict &location, const PlistDict &lamp);
    void sendSetLabelToLamp(const QString &label, const PlistDict &lamp);
    void sendSetTagToLamp(quint64 mask, const PlistDict &lamp);
    void sendAddTagToLamp(quint64 bit, const PlistDict &lamp);
    void sendSubtractTagFromLamp(quint64 bit, const PlistDict &lamp);
    void sendSetTagLabelForTagToLamp(const QString &label, quint64 mask, const PlistDict &lamp);
    // The colour forms send the settings composed over the lamp's (or zone's) recorded
    // values; choosing zones and copying the sent values back are the caller's.
    void sendColourToLamp(const PlistDict &settings, const PlistDict &lamp);
    void sendColourToLampZone(const PlistDict &settings, const PlistDict &lamp, qint64 zone);
    void sendPowerToLamp(bool on, const PlistDict &lamp);

    // ---- receive path (main thread) ----
    // Every socket's datagrams come here. A lamp's own socket passes on only what comes
    // from that lamp's address.
    void udpSocketDidReceiveDataFromAddress(const QByteArray &datagram, const QHostAddress &sender,
                                            quint16 senderPort);
    std::optional<PlistDict> addLampToRespondingLamps(const QString &address);
    // A new record as discovery makes it: with the lamp's "MAC" and its "id" from it, so
    // that lookups by identifier find it. Nothing when a lamp with that address exists.
    std::optional<PlistDict> addLampToRespondingLampsWithTarget(const QString &address, const QByteArray &mac);
    void addHueSaturationBrightnessKelvinPowerToLampWithID(quint16 hue, quint16 saturation, quint16 brightness,
                                                          quint16 kelvin, quint16 power, const QString &lampID);
    void addHueSaturationBrightnessKelvinToLampWithIDZone(quint16 hue, quint16 saturation, quint16 brightness,
                                                         quint16 kelvin, const QString &lampID, qint64 zone);
    void addZoneCountToLampWithID(qint64 count, const QString &lampID);
    void addLabelForLampWithID(const QString &label, const QString &lampID);
    void addTagsToLampWithID(quint64 mask, const QString &lampID);

    // ---- group, location, tag and version records ----
    // Handed the replies by the receive path; see EngineRoomRecords.cpp.
    void addGroupFromReply(const QByteArray &payload, const QString &lampID);
    void addLocationFromReply(const QByteArray &payload, const QString &lampID);
    void addTagLabelToKnownTagsForTag(const QString &label, quint64 mask);
    PlistArray tagArrayForTags(quint64 mask) const;
    void addVendorProductVersionToLampWithID(quint32 vendor, quint32 product, quint32 version,
                                             const QString &lampID);
    static quint64 nanosecondssinceepoch();
    bool embargoGroupsAndLocations() const { return m_embargoGroupsAndLocations.load(); }
    // The most records each of the known group, location and tag lists keeps, against a
    // flood of forged replies.
    static constexpr qsizetype knownRecordCap = 256;
    // New records, added to no list. A tag takes the lowest bit no known tag uses;
    // nothing when all 64 are taken.
    PlistDict makeGroupWithName(const QString &name);
    PlistDict makeLocationWithName(const QString &name);
    std::optional<PlistDict> makeTagWithName(const QString &name) const;
    void addGroupToLampWithID(const PlistDict &group, const QString &lampID);
    void addLocationToLampWithID(const PlistDict &location, const QString &lampID);
    void addGroupToKnownGroups(const PlistDict &group);
    void addLocationToKnownLocations(const PlistDict &location);
    // The first known record with that "id" (tags: that "label"), or nothing.
    std::optional<PlistDict> groupWithID(const QString &groupID) const;
    std::optional<PlistDict> locationWithID(const QString &locationID) const;
    std::optional<PlistDict> tagNamed(const QString &name) const;
    std::optional<QString> IDForGroupNamed(const QString &name) const;
    std::optional<QString> IDForLocationNamed(const QString &name) const;
    static bool bool1IsEqualToBool2(bool first, bool second) { return first == second; }
    // Sets the embargo and lifts it groupEmbargo later on this object's thread; calls
    // neither cancel nor extend one another.
    void imposeTemporaryEmbargo();
    void liftEmbargoOnGroupsAndLocations();

    // ---- registry queries and integer tags ----
    // The lists hand out the engine's live lists (main thread; callers must not change
    // them), or nothing before their first record. Other threads use registrySnapshot().
    std::optional<PlistArray> lightsArray() const;
    std::optional<PlistArray> groupsArray() const;
    std::optional<PlistArray> locationssArray() const;
    std::optional<PlistArray> tagsArray() const;
    // "0": the lamp list itself (nothing before the first lamp); then a group's, a
    // location's or a tag's members, in that order of lookup; else an empty list.
    std::optional<PlistArray> lightsArrayForGroup(const QString &groupID) const;
    PlistArray lightsArrayForLocation(const QString &locationID) const;
    // A lamp holding the tag twice is listed twice.
    PlistArray lightsArrayForTag(const QString &name) const;
    // A lamp's 8 target bytes read little-endian; 0 (and a log line) without them.
    static qint64 integerTagForLamp(const PlistDict &lamp);
    static qint64 integerTagForGroup(const PlistDict &group);
    static qint64 integerTagForLocation(const PlistDict &location);
    static qint64 integerTagForTag(const PlistDict &tag);
    std::optional<PlistDict> lampForIntegerTag(qint64 tag) const;
    std::optional<PlistDict> groupForIntegerTag(qint64 tag) const;
    std::optional<PlistDict> locationForIntegerTag(qint64 tag) const;
    std::optional<PlistDict> tagForIntegerTag(qint64 tag) const;
    // 0 gives "0"; otherwise the "id" of the first lamp, group, location or tag, in that
    // order, whose integer tag it is; nothing when none is.
    std::optional<QString> stripStyleIDforIntTag(qint64 tag) const;

    // ---- administration ----
    // Making, editing and removing groups, locations and tags on the lamps (main thread;
    // see EngineRoomAdministration.cpp). Strips that are groups, and strips naming no
    // lamp, are skipped. The records change at once; the edits and removals end with an
    // alert through the presenter.
    // Not owned; it must outlive the engine or be reset first. Without one the alert is
    // only logged.
    void setAlertPresenter(AlertPresenter *presenter) { m_alertPresenter = presenter; }
    void makeGroupNamed(const QList<const StripIdentity *> &strips, const QString &name);
    void makeLocationNamed(const QList<const StripIdentity *> &strips, const QString &name);
    void makeTagNamed(const QList<const StripIdentity *> &strips, const QString &name);
    void editGroupLamps(const QString &groupID, const QList<const StripIdentity *> &strips);
    void editLocationLamps(const QString &locationID, const QList<const StripIdentity *> &strips);
    void editTagLamps(const QString &name, const QList<const StripIdentity *> &strips);
    void removeGroupWithID(const QString &groupID);
    void removeLocationWithID(const QString &locationID);
    void removeTag(const QString &name);

    // ---- lamp commands ----
    // Target identifiers: a lamp's "id" (or its first 12 digits where the rest is
    // "0000"), a zone ("lampid-N"), a group's or location's "id", a tag's name, "0" for
    // every lamp. Power always goes out in the ...On forms; a settings dictionary sends
    // power only when it differs from the recorded power, and colour when it holds one
    // of "colour", "brightness", "saturation", "warmth". A multizone lamp given fewer
    // than all four gets one message per zone. The commanded power and colour values
    // are recorded at once. Main thread.
    void allOn(bool on);
    void lampOn(const QString &lampID, bool on);
    void groupOn(const QString &groupID, bool on);
    void tagOn(const QString &tagName, bool on);
    void locationOn(const QString &locationID, bool on);
    void sendSettingsToLamp(const PlistDict &settings, const QString &lampID);
    // "0", a group, a location or a tag; a tag wins over a location, a location over a group.
    void sendSettingsToGroup(const PlistDict &settings, const QString &groupID);
    void sendSettingsToTag(const PlistDict &settings, const QString &tagName);
    void sendSettingsToLocation(const PlistDict &settings, const QString &locationID);
    // Lamps take the new label and report it back; a group or location record takes it at
    // once and its members are sent the assignment with the stored update time.
    void renameLampNewName(const QString &lampID, const QString &name);
    void renameGroupNewName(const QString &groupID, const QString &name);
    void renameLocationNewName(const QString &locationID, const QString &name);

    // ---- rolled-up settings ----
    // "colour", "saturation", "brightness" (reals), "warmth" (integer) and "onoff" folded
    // over the members as a running pairwise average (see EngineRoomRollUp.cpp); the
    // default record when there are none. "0" stands for every lamp. A group's power
    // follows "groupPowerStateBasedOn"; a location's and a tag's is their last member's.
    PlistDict settingsForGroup(const QString &groupID) const;
    PlistDict settingsForLocation(const QString &locationID) const;
    PlistDict settingsForTag(const QString &tagName) const;
    // The four colour keys folded over the zones in list order (no "onoff").
    PlistDict settingsForMultiZoneLamp(const PlistDict &lamp) const;

private:
    enum class Delivery { Queue, AtOnce };

    // Groups and locations share their administration and their records.
    void makeMembershipNamed(Membership kind, const QList<const StripIdentity *> &strips, const QString &name);
    void editMembershipLamps(Membership kind, const QString &recordID, const QList<const StripIdentity *> &strips);
    void removeMembershipWithID(Membership kind, const QString &recordID);
    // An edit's sends and record changes without its alert; the record, when it is known.
    std::optional<PlistDict> applyMembershipEdit(Membership kind, const QString &recordID,
                                                 const QList<const StripIdentity *> &strips);
    std::optional<PlistDict> applyTagEdit(const QString &name, const QList<const StripIdentity *> &strips);
    void addMembershipFromReply(Membership kind, const QByteArray &payload, const QString &lampID);
    void addMembershipToLampWithID(Membership kind, const PlistDict &record, const QString &lampID);
    void addMembershipToKnownList(Membership kind, const PlistDict &record);

    // Lamp commands: send, then record what was commanded. The power forms answer
    // whether a record's power changed; tellPowerRecorded() then tells the delegate.
    bool commandPowerToLamp(bool on, const PlistDict &lamp);
    bool commandPowerToLamps(const QList<PlistDict> &lamps, bool on);
    void tellPowerRecorded(bool recorded);
    void commandColourToLamp(const PlistDict &settings, const PlistDict &lamp);
    void commandColourToLampZone(const PlistDict &settings, const PlistDict &lamp, qint64 zone);
    bool applySettingsToLamps(const PlistDict &settings, const QList<PlistDict> &lamps);
    void renameMembership(Membership kind, const QString &recordID, const QString &name);
    PlistDict rolledUpSettingsTakingLastPower(const std::optional<PlistArray> &members) const;
    // Every lamp whose "id" is the identifier, in registry order; with the 12-digit form
    // allowed, 12 digits also name the lamp whose "id" is those digits and "0000".
    QList<PlistDict> lampsMatching(const QString &lampID, bool twelveDigitForm) const;

    // DEVICE_SETGROUP or DEVICE_SETLOCATION with the record's GUID, label and update time.
    void sendMembershipToLamp(Membership kind, const PlistDict &record, const PlistDict &lamp);
    // LIGHT_GET to a lamp just found, ahead of the waiting polls.
    void sendFirstGetStateToLamp(const PlistDict &lamp);
    std::shared_ptr<UdpSocket> broadcastSocket(bool create);
    std::shared_ptr<UdpSocket> lampSocket(const QString &address);
    void sendToAddress(const QString &address, quint16 type, const QByteArray &datagram, bool createBroadcastSocket,
                       SendQueue::Kind kind);
    // Builds the datagram under the registry lock from the lamp's "MAC" and sends it from
    // the lamp's socket; nothing happens for a record without "address".
    template <typename Build>
    void sendToLamp(const PlistDict &lamp, quint16 type, Delivery delivery, Build build,
                    std::optional<SendQueue::Kind> kind = std::nullopt);
    // The socket goes with a queued datagram, so that a caller off the main thread keeps
    // none of its own (see SendQueue on where sockets are let go of).
    void deliver(std::shared_ptr<UdpSocket> socket, const QString &address, quint16 type,
                 const QByteArray &datagram, Delivery delivery, SendQueue::Kind kind);
    PlistDict composedColour(const PlistDict &base, const PlistDict &settings) const;
    quint64 tagMaskOfLamp(const PlistDict &lamp) const;

    // Destinations of the address-directed requests.
    QSet<QString> serviceDestinations() const;
    QSet<QString> requestDestinations() const;
    QSet<QString> knownAddressesSnapshot() const;
    template <typename Send>
    void forEachLamp(Send send);

    void saveKnownIPs();
    // A lamp answered on its own socket from the address it was asked at.
    void noteAnswerFromAddress(const QString &address);

    void heartbeatLoop();
    double heartbeatSpeed() const;
    int statePollsPerSlowPoll() const;
    void arpScan();

    // Whether a reply naming that lamp comes from an address where a record of that lamp
    // answers; true for a lamp without a record.
    bool comesFromLampAddress(const QString &lampID, const QHostAddress &sender) const;
    void receiveStateService(const QByteArray &payload, const QString &lampID, const QByteArray &mac,
                             const QHostAddress &sender, quint16 senderPort);
    void receiveLabel(const QByteArray &field, const QString &lampID, const QString &failureLine,
                      const QByteArray &payload);
    void receiveZoneColour(const QByteArray &payload, qsizetype offset, const QString &lampID, qint64 zone);

    UserDefaults &m_defaults;
    const Options m_options;
    const qsizetype m_lampCap;
    std::atomic<QVLIFXEngineDelegate *> m_delegate{nullptr};

    mutable std::recursive_mutex m_registryMutex;
    // Guarded by m_registryMutex.
    std::optional<PlistArray> m_respondingLamps;
    // The registry's records by "address", and every record with each "id", in
    // registry order.
    QHash<QString, PlistDict> m_lampsByAddress;
    QHash<QString, QList<PlistDict>> m_lampsByID;
    std::optional<PlistArray> m_knownGroups;
    std::optional<PlistArray> m_knownLocations;
    std::optional<PlistArray> m_knownTags;
    std::optional<QSet<QString>> m_knownIPs;
    std::shared_ptr<UdpSocket> m_broadcastSocket;
    QHash<QString, std::shared_ptr<UdpSocket>> m_lampSockets;
    bool m_registryFullLogged = false;

    std::atomic<bool> m_embargoGroupsAndLocations{false};
    std::atomic<bool> m_powerNoticePending{false};

    SendQueue m_queue;
    ProductCatalogue m_catalogue{m_options.productCataloguePath};
    AlertPresenter *m_alertPresenter = nullptr;

    StoppableThread m_heartbeat;
    std::thread m_arpThread;
    std::atomic<bool> m_arpStopping{false};
    mutable std::mutex m_droppedNamesMutex;
    mutable QSet<QString> m_droppedManualNames; // logged once each
    std::atomic<bool> m_knownIPsSavePending{false};
};
