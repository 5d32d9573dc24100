/*
 * Refuses every registration and logs the stored reason once per object.
 */
#include "platform/NoGlobalHotKeys.h"

#include "foundation/Log.h"

#include <utility>

using namespace Qt::StringLiterals;

NoGlobalHotKeys::NoGlobalHotKeys(QString reason, QObject *parent) : GlobalHotKeys(parent), m_reason(std::move(reason))
{
}

NoGlobalHotKeys::~NoGlobalHotKeys() = default;

bool NoGlobalHotKeys::registerHotKey(int id, int functionKey, Modifier modifier)
{
    static_cast<void>(id);
    static_cast<void>(functionKey);
    static_cast<void>(modifier);
    // Later attempts fail silently, so registering ten keys gives one log line.
    if (!m_logged) {
        m_logged = true;
        logLine(u"global hot keys are not available: %1; the hot keys do nothing"_s.arg(m_reason));
    }
    return false;
}
