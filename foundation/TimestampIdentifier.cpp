/*
 * Formats a moment to the second and steps forward past identifiers already in use, remembering
 * those given in process-wide state.
 */
#include "foundation/TimestampIdentifier.h"

#include <QSet>

#include <mutex>

using namespace Qt::StringLiterals;

namespace TimestampIdentifier {

QString next(const QDateTime &now, const std::function<bool(const QString &)> &isTaken)
{
    static std::mutex mutex;
    static QSet<QString> given;
    const std::lock_guard lock(mutex);
    QDateTime moment = now;
    QString identifier = moment.toString(u"yyyyMMddHHmmss"_s);
    // The lock is held while `isTaken` runs, so that callback must not call next() itself. A taken
    // second 59 moves on to 00 of the next minute.
    while (given.contains(identifier) || (isTaken && isTaken(identifier))) {
        moment = moment.addSecs(1);
        identifier = moment.toString(u"yyyyMMddHHmmss"_s);
    }
    given.insert(identifier);
    return identifier;
}

QString next() { return next(QDateTime::currentDateTime()); }

} // namespace TimestampIdentifier
