/*
 * Builds the dictionaries an explorer view shows from lamp records. displayCopyOfLamp() copies
 * each entry first and then rewrites or removes keys in the copy, so the lamp's own record is left
 * alone; explorerDictionary() files those copies by label under one "Lights" entry.
 */
#include "explorer/LampDataCopy.h"

#include "engine/LampCapabilities.h"
#include "engine/RecordKeys.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

// A record without a label, or a value that is not a dictionary, stays as it was.
void replaceByLabel(PlistDict &copy, const QString &key)
{
    const PlistValue record = copy.value(key);
    if (record.isDict() && record.toDict().contains(RecordKeys::labelKey))
        copy.insert(key, record.toDict().value(RecordKeys::labelKey));
}

// Replaces the number by text, after passing it through `shown`. An absent key is skipped, so no
// figure is made up for it.
void replaceByNumber(PlistDict &copy, const QString &key, qint64 (*shown)(qint64), const QString &format)
{
    if (copy.contains(key))
        copy.insert(key, format.arg(shown(copy.integer(key))));
}

} // namespace

PlistDict LampDataCopy::displayCopyOfLamp(const PlistDict &lamp)
{
    PlistDict copy;
    const QMap<QString, PlistValue> entries = lamp.entries();
    for (auto it = entries.cbegin(); it != entries.cend(); ++it)
        copy.insert(it.key(), it.value());

    // Has to read the on/off value before the next line removes it.
    copy.insert(u"powerstate"_s, copy.boolean(RecordKeys::onoffKey) ? u"YES"_s : u"NO"_s);
    copy.remove(RecordKeys::onoffKey);
    replaceByLabel(copy, RecordKeys::groupKey);
    replaceByLabel(copy, RecordKeys::locationKey);
    // Warmth is stored counting down from 9000: a stored 5500 is shown as "3500 kelvin".
    replaceByNumber(copy, RecordKeys::warmthKey, [](qint64 n) { return 9000 - n; }, u"%1 kelvin"_s);
    replaceByNumber(copy, RecordKeys::colourKey, [](qint64 n) { return n; }, u"%1"_s);
    // Saturation is stored inverted: 55 is shown as 200, and 0 as 255.
    replaceByNumber(copy, RecordKeys::saturationKey, [](qint64 n) { return 255 - n; }, u"%1"_s);
    replaceByNumber(copy, RecordKeys::brightnessKey, [](qint64 n) { return n; }, u"%1"_s);
    for (const QString &key : {RecordKeys::macKey, lampCapabilitiesKey, RecordKeys::serviceKey, u"socket"_s})
        copy.remove(key);

    if (copy.contains(RecordKeys::tagsKey)) {
        QStringList labels;
        for (const PlistValue &tag : copy.array(RecordKeys::tagsKey).values()) {
            if (const QString label = tag.toDict().string(RecordKeys::labelKey); !label.isEmpty())
                labels.append(label);
        }
        // Tags without a label are passed over, and when none is left the key goes too, so no
        // empty row remains.
        if (labels.isEmpty())
            copy.remove(RecordKeys::tagsKey);
        else
            copy.insert(RecordKeys::tagsKey, labels.join(u", "_s));
    }
    return copy;
}

PlistDict LampDataCopy::explorerDictionary(const PlistArray &lamps)
{
    PlistDict lights;
    for (const PlistValue &lamp : lamps.values()) {
        const PlistDict copy = displayCopyOfLamp(lamp.toDict());
        lights.insert(copy.string(RecordKeys::labelKey), copy);
    }
    PlistDict root;
    root.insert(u"Lights"_s, lights);
    return root;
}
