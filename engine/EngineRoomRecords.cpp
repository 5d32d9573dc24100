// Group, location, tag and version records.
//
// PLACEHOLDERS: the receive path already hands group, location and tag-label
// replies to the operations below, but the records they build (known groups, locations
// and tags, a lamp's group and location, vendor, product and capabilities) are not in
// place yet. Until they are, these operations do
// nothing and the replies change no record.
#include "engine/EngineRoom.h"

#include <QDateTime>

using namespace Qt::StringLiterals;

// Placeholder: a lamp's DEVICE_STATEGROUP payload.
void EngineRoom::addGroupFromReply(const QByteArray &, const QString &) {}

// Placeholder: a lamp's DEVICE_STATELOCATION payload.
void EngineRoom::addLocationFromReply(const QByteArray &, const QString &) {}

// Placeholder: a tag label learnt from DEVICE_STATETAGLABELS (mask above 0).
void EngineRoom::addTagLabelToKnownTagsForTag(const QString &, quint64) {}

PlistArray EngineRoom::tagArrayForTags(quint64 mask) const
{
    PlistArray tags;
    std::lock_guard lock(m_registryMutex);
    if (!m_knownTags)
        return tags;
    for (const PlistValue &value : m_knownTags->values())
        if (static_cast<quint64>(value.toDict().integer(u"tag"_s)) & mask)
            tags.append(value);
    return tags;
}

quint64 EngineRoom::nanosecondssinceepoch()
{
    return static_cast<quint64>(QDateTime::currentSecsSinceEpoch()) * 1000000000ull;
}
