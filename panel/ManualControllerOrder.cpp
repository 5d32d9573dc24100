#include "foundation/Log.h"
#include "foundation/UserDefaults.h"
#include "panel/ControlStripView.h"
#include "panel/LampControlStrip.h"
#include "panel/LayoutManager.h"
#include "panel/ManualController.h"
#include "panel/StripContainer.h"

#include <QHash>
#include <QSet>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

const QString SortOrderKey = u"sortOrder"_s;

QString orderKey(const QString &stripID, bool group) { return (group ? u"g:"_s : u"l:"_s) + stripID; }

} // namespace

QHash<QString, LampControlStrip *> ManualController::stripsByOrderKey() const
{
    QHash<QString, LampControlStrip *> byKey;
    for (auto it = m_collection.crbegin(); it != m_collection.crend(); ++it) // the first of a key wins
        byKey.insert(orderKey((*it)->getID(), (*it)->isGroup()), *it);
    return byKey;
}

LampControlStrip *ManualController::getStripAtSortedPosition(int position) const
{
    return stripAtSortedPosition(m_defaults.arrayForKey(SortOrderKey), position, stripsByOrderKey());
}

LampControlStrip *ManualController::stripAtSortedPosition(const PlistArray &order, int position,
                                                          const QHash<QString, LampControlStrip *> &byKey) const
{
    if (position < 0 || position >= order.size()) {
        logLine(LogLevel::Packet, u"getStripAtSortedPosition: returning nil because requested position %1 is greater "
                                  "than the number of items in sortedArray"_s.arg(position));
        return nullptr;
    }
    const PlistDict entry = order.at(position).toDict();
    const QString stripID = entry.string(u"ID"_s);
    if (LampControlStrip *strip = byKey.value(orderKey(stripID, entry.boolean(u"group"_s))))
        return strip;
    logLine(LogLevel::Packet, u"unable to find strip with ID '%1' in sortedArray"_s.arg(stripID));
    return nullptr;
}

void ManualController::applySortOrder()
{
    // The stored order is read once, and the strips are found by their key, so that a
    // build of many strips stays linear. Only the positions it holds are asked for: on
    // a first run none is stored yet (the order is stored once a strip has been
    // dragged, the layout switched or the application quit), and a build after new
    // lamps have come shows more strips than were stored.
    const PlistArray order = m_defaults.arrayForKey(SortOrderKey);
    const QHash<QString, LampControlStrip *> byKey = stripsByOrderKey();
    QList<LampControlStrip *> ordered;
    QSet<const LampControlStrip *> placed;
    const qsizetype consulted = std::min(m_collection.size(), order.size());
    for (int position = 0; position < consulted; ++position) {
        LampControlStrip *strip = stripAtSortedPosition(order, position, byKey);
        if (strip && !placed.contains(strip)) {
            ordered.append(strip);
            placed.insert(strip);
        }
    }
    for (LampControlStrip *strip : std::as_const(m_collection)) {
        if (!placed.contains(strip))
            ordered.append(strip);
    }
    m_collection = ordered;
    indexStrips();
}

void ManualController::saveStripOrder()
{
    PlistArray order;
    for (qsizetype i = 0; i < m_collection.size(); ++i) {
        PlistDict entry;
        entry.insert(u"ID"_s, m_collection.at(i)->getID());
        entry.insert(u"group"_s, m_collection.at(i)->isGroup());
        entry.insert(SortOrderKey, qint64(i));
        order.append(entry);
    }
    logLine(LogLevel::Detailed, u"saving sortOrder to defaults. It has %1 items"_s.arg(order.size()));
    m_defaults.setValue(SortOrderKey, order);
}

int ManualController::positionForPointExcludeStrip(QPointF point, const LampControlStrip *strip) const
{
    // A strip that is making room is found at the place it is moving to: found where it
    // stands mid-move, it would be swapped back under the mouse, and the dragged strip
    // would drop beside the place it was let go.
    for (qsizetype i = 0; i < m_collection.size(); ++i) {
        const LampControlStrip *other = m_collection.at(i);
        const ControlStripView *view = other->getControlStripView();
        if (other != strip && view && !view->isHidden()
            && StripContainer::restingGeometry(view).contains(point.toPoint()))
            return static_cast<int>(i);
    }
    return -1;
}

void ManualController::insertStripIntoPosition(LampControlStrip *strip, int position)
{
    const qsizetype old = m_collection.indexOf(strip);
    if (old < 0 || position < 0)
        return;
    m_collection.removeAt(old);
    m_collection.insert(std::min<qsizetype>(position, m_collection.size()), strip);
    indexStrips();
    recalculateControlStripPositions();
}

void ManualController::viewDidBeginDragging()
{
    if (m_layoutManager)
        m_layoutManager->saveWindowState();
}

void ManualController::changePositionOfStripBasedOnPoint(LampControlStrip *strip, QPointF point)
{
    const qsizetype old = m_collection.indexOf(strip);
    const int target = positionForPointExcludeStrip(point, strip);
    if (target != -1 && target != old)
        insertStripIntoPosition(strip, target);
}

void ManualController::viewDidFinishDragging()
{
    recalculateControlStripPositions();
    saveStripOrder();
}
