/*
 * Builds weekday masks from a schedule's day flags and converts them to and from text.
 * firingDays() picks between the plain and the shifted mask, both made by the same loop.
 */
#include "schedules/WeekdayMask.h"

#include "schedules/ActionKind.h"

namespace WeekdayMask {

namespace {

// Day i of the weekday flags (Monday first) in the plain mask and in the shifted one.
int mask(const Action &action, bool shifted)
{
    int result = 0;
    for (std::size_t i = 0; i < ActionKeys::Weekdays.size(); ++i) {
        if (!action.objectForKey(ActionKeys::Weekdays[i]).toBool())
            continue;
        const int day = Monday >> i;
        // Wednesday is i = 2: 64 >> 2 = 16, or 8 when shifted. Shifted Sunday wraps from 1 to 64.
        result |= shifted ? dayAfter(day) : day;
    }
    return result;
}

} // namespace

int ofAction(const Action &action)
{
    return mask(action, false);
}

int shiftedOfAction(const Action &action)
{
    return mask(action, true);
}

int firingDays(const Action &action, Action::Part part)
{
    const bool afterMidnight =
        part == Action::Part::End && timesUsedBy(action.kind()).start && action.crossesMidnight();
    return afterMidnight ? shiftedOfAction(action) : ofAction(action);
}

QString text(int mask)
{
    return QString::asprintf("%03d", mask);
}

int fromText(const QString &text)
{
    bool ok = false;
    // The base is fixed at 10 because a detected base would take the leading zero of "064" for
    // octal and give 52.
    const int mask = text.toInt(&ok, 10);
    return ok && mask >= 0 && mask <= EveryDay ? mask : 0;
}

} // namespace WeekdayMask
