/*
 * Plays the lamp's side of the protocol for one request at a time. answer checks header, target
 * and payload length in that order, then handle changes the state or gathers bare payloads, and
 * answer wraps each payload in a header. The lamp state and the staged zones belong to the caller
 * and carry everything remembered between requests, so the same pair must be passed for the same
 * lamp each time. Of the quirks, only those that shape reply contents are used here; delay,
 * dropping and the reply port are not read.
 */
#include "tools/lampsim/SimResponder.h"

#include "tools/lampsim/SimFrame.h"

#include <algorithm>

using namespace Qt::StringLiterals;
using namespace SimFrame;

namespace SimResponder {
namespace {

constexpr int MultiZoneBlock = 8;

// Shortest payload each message a lamp acts on must carry.
int minimumPayload(quint16 type)
{
    // answer tests this before calling handle, and that is what lets the set functions read at
    // fixed offsets without checks. A new message that reads its payload needs an entry here. Zone
    // colours need 15 bytes, for example, because the apply byte is at offset 14.
    switch (type) {
    case Type::SetLabel: return LabelSize;
    case Type::SetTags: return 8;
    case Type::SetTagLabels: return 8 + LabelSize;
    case Type::SetLocation:
    case Type::SetGroup: return GuidSize + LabelSize + 8;
    case Type::LightSetColor: return 13;
    case Type::LightSetPower: return 6;
    case Type::SetColorZones: return 15;
    case Type::GetColorZones: return 2;
    default: return 0;
    }
}

void appendColour(QByteArray &bytes, const SimZone &zone)
{
    appendU16(bytes, zone.hue);
    appendU16(bytes, zone.saturation);
    appendU16(bytes, zone.brightness);
    appendU16(bytes, zone.kelvin);
}

SimZone colourAt(const QByteArray &payload, int offset)
{
    return {u16At(payload, offset), u16At(payload, offset + 2), u16At(payload, offset + 4),
            u16At(payload, offset + 6)};
}

QByteArray guidLabelTime(const QByteArray &guid, const QString &label, quint64 updatedAt)
{
    QByteArray p = fixedSize(guid, GuidSize);
    p.append(labelField(label));
    appendU64(p, updatedAt);
    return p;
}

// The full payload is 8 + 2 + 2 + 32 + 8 = 52 bytes. The short form stops after power and adds 24
// zeros, giving 36.
QByteArray lightState(const SimLampState &s, bool withoutLabel)
{
    QByteArray p;
    appendColour(p, {s.hue, s.saturation, s.brightness, s.kelvin});
    appendU16(p, 0); // reserved
    appendU16(p, s.power);
    if (withoutLabel) {
        p.append(24, '\0');
        return p;
    }
    p.append(labelField(s.label));
    appendU64(p, 0); // reserved
    return p;
}

QByteArray tagLabel(quint64 mask, const QString &label)
{
    QByteArray p;
    appendU64(p, mask);
    p.append(labelField(label));
    return p;
}

// The count travels in a single byte, so it is capped at 255 instead of wrapping. Index limits
// elsewhere use this value too, which keeps them in step with what the lamp reports.
quint8 zoneCount(const SimLampState &s) { return static_cast<quint8>(std::min<qsizetype>(s.zones.size(), 255)); }

// `index` must lie below zoneCount; colourZones ensures it by clamping the end of the range.
QByteArray stateZone(const SimLampState &s, int index)
{
    QByteArray p;
    appendU8(p, zoneCount(s));
    appendU8(p, static_cast<quint8>(index));
    appendColour(p, s.zones.at(index));
    return p;
}

// One block of eight colours from `first`; places past the lamp's last zone are zero.
QByteArray stateMultiZone(const SimLampState &s, int first)
{
    QByteArray p;
    appendU8(p, zoneCount(s));
    appendU8(p, static_cast<quint8>(first));
    for (int k = 0; k < MultiZoneBlock; ++k)
        appendColour(p, first + k < zoneCount(s) ? s.zones.at(first + k) : SimZone{});
    return p;
}

struct Reply
{
    quint16 type;
    QByteArray payload;
};

// The requested end is clamped to the last zone, so asking for 0 to 255 on a 16-zone strip gives
// blocks starting at 0 and 8. A start beyond the last zone yields no replies and sets no problem.
QList<Reply> colourZones(const SimLampState &s, const QByteArray &payload, const SimQuirks &quirks,
                         QString *problem)
{
    const int count = zoneCount(s);
    if (count == 0) {
        *problem = u"not a multizone lamp"_s;
        return {};
    }
    const int start = u8At(payload, 0);
    const int last = std::min<int>(u8At(payload, 1), count - 1);
    QList<Reply> replies;
    if (quirks.zoneForm == ZoneReplyForm::PerZone503 || start == last) {
        for (int zone = start; zone <= last; ++zone)
            replies.append({Type::StateZone, stateZone(s, zone)});
    } else {
        // Blocks count from the requested start, not from multiples of eight. Zones 3 to 12 give
        // blocks at 3 and 11, and the second carries on past 12 up to zone 18 or zeros.
        for (int first = start; first <= last; first += MultiZoneBlock)
            replies.append({Type::StateMultiZone, stateMultiZone(s, first)});
    }
    return replies;
}

// Apply 0 only stages the colour, 2 only applies what was staged before, and any other value does
// both. Staging zones 0 to 3 with 0 and then sending zones 4 to 7 with 1 changes all eight at
// once.
void setColourZones(SimLampState &s, StagedZones &staged, const QByteArray &payload)
{
    const int apply = u8At(payload, 14);
    if (apply != 2) { // 2 applies what is staged and ignores this message's colour
        // Clamping here keeps every staged key a valid index for the write into s.zones below,
        // which may happen several messages later. It relies on the strip not getting shorter in
        // between.
        const int last = std::min<int>(u8At(payload, 1), static_cast<int>(zoneCount(s)) - 1);
        for (int zone = u8At(payload, 0); zone <= last; ++zone)
            staged.insert(zone, colourAt(payload, 2));
    }
    if (apply == 0)
        return;
    for (auto it = staged.cbegin(); it != staged.cend(); ++it)
        s.zones[it.key()] = it.value();
    // Without this, a later apply would write these colours again over newer ones.
    staged.clear();
}

void setColour(SimLampState &s, const QByteArray &payload)
{
    // Byte 0 of the payload is skipped; the colour fills bytes 1 to 8.
    const SimZone colour = colourAt(payload, 1);
    s.hue = colour.hue;
    s.saturation = colour.saturation;
    s.brightness = colour.brightness;
    s.kelvin = colour.kelvin;
    std::fill(s.zones.begin(), s.zones.end(), colour); // the whole strip takes the colour
}

// The mask may name several tags at once: 5 sets the label for keys 1 and 4. Only the labels
// change; which tags the lamp carries is in s.tags.
void setTagLabels(SimLampState &s, quint64 mask, const QString &label)
{
    for (int bit = 0; bit < 64; ++bit) {
        const quint64 value = quint64{1} << bit;
        if ((mask & value) == 0)
            continue;
        if (label.isEmpty())
            s.tagLabels.remove(value); // an empty label deletes the tag
        else
            s.tagLabels.insert(value, label);
    }
}

// Applies a set message and gives the replies to a get (or answered set) message.
QList<Reply> handle(SimLampState &s, StagedZones &staged, const SimQuirks &quirks, quint16 type,
                    const QByteArray &payload, QString *problem)
{
    // Payload reads below rely on answer having checked the minimum length. Messages that only
    // change state return an empty list, so the sender sees at most an acknowledgement.
    switch (type) {
    case Type::GetService: {
        QByteArray p;
        appendU8(p, static_cast<quint8>(quirks.service));
        appendU32(p, quirks.servicePort);
        return {{Type::StateService, p}};
    }
    case Type::LightGet: return {{Type::LightState, lightState(s, quirks.shortLightState)}};
    case Type::GetVersion: {
        QByteArray p;
        appendU32(p, s.vendor);
        appendU32(p, s.product);
        appendU32(p, s.version);
        return {{Type::StateVersion, p}};
    }
    // The mask is optional, so its length is tested here and not in minimumPayload. Each matching
    // label becomes a separate reply, in ascending order of tag bit.
    case Type::GetTagLabels: {
        // The application sends no mask and expects every tag; a mask, when sent, narrows it.
        const quint64 wanted = payload.size() >= 8 ? u64At(payload, 0) : ~quint64{0};
        QList<Reply> replies;
        for (auto it = s.tagLabels.cbegin(); it != s.tagLabels.cend(); ++it)
            if (it.key() & wanted)
                replies.append({Type::StateTagLabels, tagLabel(it.key(), it.value())});
        return replies;
    }
    case Type::GetTags: {
        QByteArray p;
        appendU64(p, s.tags);
        return {{Type::StateTags, p}};
    }
    case Type::GetGroup:
        return {{Type::StateGroup, guidLabelTime(s.groupGuid, s.groupLabel, s.groupUpdatedAt)}};
    case Type::GetLocation:
        return {{Type::StateLocation, guidLabelTime(s.locationGuid, s.locationLabel, s.locationUpdatedAt)}};
    case Type::GetColorZones: return colourZones(s, payload, quirks, problem);
    case Type::SetLabel:
        s.label = labelFromField(payload.mid(0, LabelSize));
        // The reply is built from the stored label, so the sender sees the text after any cut at
        // 32 bytes.
        return {{Type::StateLabel, labelField(s.label)}};
    case Type::SetGroup:
        s.groupGuid = payload.mid(0, GuidSize);
        s.groupLabel = labelFromField(payload.mid(GuidSize, LabelSize));
        s.groupUpdatedAt = u64At(payload, GuidSize + LabelSize);
        // Answering through the get case makes the reply show what was stored. The empty payload
        // is fine because that case reads none.
        return handle(s, staged, quirks, Type::GetGroup, {}, problem);
    case Type::SetLocation:
        s.locationGuid = payload.mid(0, GuidSize);
        s.locationLabel = labelFromField(payload.mid(GuidSize, LabelSize));
        s.locationUpdatedAt = u64At(payload, GuidSize + LabelSize);
        return handle(s, staged, quirks, Type::GetLocation, {}, problem);
    case Type::LightSetColor: setColour(s, payload); return {};
    case Type::LightSetPower: s.power = u16At(payload, 0); return {};
    case Type::SetColorZones:
        if (s.zones.isEmpty())
            *problem = u"not a multizone lamp"_s;
        else
            setColourZones(s, staged, payload);
        return {};
    case Type::SetTags: s.tags = u64At(payload, 0); return {};
    case Type::SetTagLabels: setTagLabels(s, u64At(payload, 0), labelFromField(payload.mid(8, LabelSize))); return {};
    default: *problem = u"%1 not understood"_s.arg(typeName(type)); return {};
    }
}

} // namespace

// The lamp's own target is padded before comparing, since targets from parseHeader have eight
// bytes.
bool targetMatches(const QByteArray &target, const QByteArray &own)
{
    return target == QByteArray(TargetSize, '\0') || target == fixedSize(own, TargetSize);
}

// `problem` stays empty for a message meant for another lamp, which tells it apart from a
// malformed one. A payload that is too short sets `problem` and gets no acknowledgement.
Outcome answer(SimLampState &state, StagedZones &staged, const SimQuirks &quirks, const QByteArray &request)
{
    Outcome outcome;
    const std::optional<Header> h = parseHeader(request, &outcome.problem);
    if (!h)
        return outcome;
    if (!targetMatches(h->target, state.target))
        return outcome; // another lamp's message: real lamps stay silent
    const QByteArray payload = request.mid(HeaderSize);
    if (payload.size() < minimumPayload(h->type)) {
        outcome.problem = u"%1 payload of %2 bytes is shorter than %3"_s.arg(typeName(h->type))
                              .arg(payload.size())
                              .arg(minimumPayload(h->type));
        return outcome;
    }
    outcome.forThisLamp = true;
    const QByteArray own = fixedSize(state.target, TargetSize);
    // The acknowledgement is added before handle runs, so it goes out even for a type handle does
    // not understand. Echoing source and sequence lets the sender match it to the request.
    if (h->ackRequired)
        outcome.replies.append(header(Type::Acknowledgement, HeaderSize, own, false, false, h->source, h->sequence));
    for (Reply &reply : handle(state, staged, quirks, h->type, payload, &outcome.problem)) {
        // Cutting before the header is built keeps the size field true to the datagram: a 52-byte
        // payload cut to 10 is sent with size 46. A limit longer than the payload changes nothing.
        if (quirks.truncatePayloadTo >= 0)
            reply.payload.truncate(quirks.truncatePayloadTo);
        QByteArray bytes = header(reply.type, static_cast<quint16>(HeaderSize + reply.payload.size()), own,
                                  false, false, h->source, h->sequence);
        bytes.append(reply.payload);
        outcome.replies.append(bytes);
    }
    return outcome;
}

} // namespace SimResponder
