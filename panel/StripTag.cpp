/*
 * Reads an object's "tag" property as a StripTag; a number that matches no enumerator is passed on
 * unchanged.
 */
#include "panel/StripTag.h"

#include <QObject>
#include <QVariant>

StripTag stripTagOf(const QObject *object)
{
    if (!object)
        return StripTag::None;
    const QVariant tag = object->property("tag");
    bool isNumber = false;
    const int value = tag.toInt(&isNumber);
    return isNumber ? static_cast<StripTag>(value) : StripTag::None;
}
