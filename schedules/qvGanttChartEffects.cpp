// The chart's effect blocks: one cycle of the effect drawn at the chart's time scale.
#include "schedules/qvGanttChart.h"

#include "effects/EffectRecord.h"
#include "effects/EffectRep.h"
#include "effects/EffectStore.h"
#include "foundation/UserDefaults.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

std::optional<PlistDict> qvGanttChart::effectFromID(const QString &effectID) const
{
    // Read from the settings at each call, so an edited effect shows at the next drawing.
    const PlistArray effects = m_defaults.arrayForKey(EffectStore::EffectsKey);
    for (const PlistValue &entry : effects.values()) {
        if (!entry.isDict())
            continue;
        const PlistDict record = entry.toDict();
        const PlistValue id = record.value(EffectRecord::EffectIDKey);
        // The type is checked first, so an entry whose identifier is missing or not text never
        // matches, even when an empty identifier is asked for.
        if (id.isString() && id.toString() == effectID)
            return record;
    }
    return std::nullopt;
}

QImage qvGanttChart::effectImage(const PlistDict &record, int columns) const
{
    // One cycle spans as many hour columns as it lasts: the shown width is one day,
    // or seven. The cycle length is kept within a day, so the image never outgrows
    // the chart.
    const double days = columns >= 168 ? 7.0 : 1.0;
    const double cycleSeconds = static_cast<double>(EffectRecord::validCycleLength(record.value(EffectRecord::CycleLengthKey)));
    // Pixels per second times the cycle's seconds. A chart 1140 wide has 960 pixels for the hours,
    // so a 900 second cycle is 960 / 86400 * 900 = 10 pixels wide in the day view and 1 in the
    // week view.
    const double cycleWidth = (width() - TitleWidth) / days / SecondsPerDay * cycleSeconds;
    // At least one pixel: a short cycle would round to 0, and scaling to no width gives a null
    // image.
    const int imageWidth = std::max(1, static_cast<int>(std::lround(cycleWidth)));

    const QImage bar = EffectRep::imageRepresentation(EffectRecord::decodedNodes(record),
                                                      EffectRecord::validTransitions(record.value(EffectRecord::TransitionsKey)),
                                                      record.string(EffectRecord::TransitionModeKey), true);
    return bar.scaled(imageWidth, static_cast<int>(EffectImageHeight), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QImage qvGanttChart::imageForEffectID(const QString &effectID) const
{
    const std::optional<PlistDict> record = effectFromID(effectID);
    if (!record)
        return {};
    // Without a delegate the scale of a single day is used.
    const int columns = m_delegate ? m_delegate.get()->numberOfColumnsInGanttChart(this) : 24;
    return effectImage(*record, columns);
}

std::optional<QBrush> qvGanttChart::effectFill(const QString &effectID, double x1, const Geometry &geometry,
                                               EffectLooks &looks) const
{
    auto found = looks.find(effectID);
    if (found == looks.end()) {
        // Stays empty when the effect is not found, and is stored that way too, so a missing
        // effect is also searched for only once per drawing.
        std::optional<EffectLook> look;
        if (const std::optional<PlistDict> record = effectFromID(effectID)) {
            look = EffectLook{};
            look->cycle = effectImage(*record, geometry.columns);
            look->loops = record->boolean(EffectRecord::LoopsKey);
            const EffectNodes nodes = EffectRecord::decodedNodes(*record);
            look->lastColour = nodes.isEmpty() ? QColor(Qt::transparent) : nodes.last().colour.toQColor();
        }
        found = looks.insert(effectID, look);
    }
    // With nothing returned, drawBlocks() keeps the fill of the block before.
    if (!found.value() || found.value()->cycle.isNull())
        return std::nullopt;
    const EffectLook &look = *found.value();
    // A texture brush repeats its image, which carries the cycle on through the whole block.
    if (look.loops)
        return QBrush(look.cycle);

    // Played once: one cycle from the block's start, then the colour it ends on.
    QImage once(std::max(1, static_cast<int>(std::ceil(geometry.width))), look.cycle.height(),
                QImage::Format_ARGB32_Premultiplied);
    once.fill(look.lastColour);
    QPainter painter(&once);
    painter.drawImage(QPointF(x1, 0.0), look.cycle);
    // Painting has to be finished before the image is handed to the brush.
    painter.end();
    return QBrush(once);
}
