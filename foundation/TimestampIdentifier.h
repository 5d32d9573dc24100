#pragma once

#include <QDateTime>
#include <QString>

#include <functional>

// Identifiers made from the local time of creation, 14 digits "yyyyMMddHHmmss", as
// presets, effects and the engine's scenes carry them; schedules find a preset or an
// effect by one. Every such identifier of the program comes from here, so that none is
// given twice in a run: one already given, or one that `isTaken` answers yes for (held
// by a stored record), moves the time on a second until one is free. Any thread.
namespace TimestampIdentifier {

QString next(const QDateTime &now, const std::function<bool(const QString &)> &isTaken = {});
// At the current local time.
QString next();

} // namespace TimestampIdentifier
