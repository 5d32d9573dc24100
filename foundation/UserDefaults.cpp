/*
 * Keeps settings in two layers, values registered in memory and values stored in a property-list
 * file, with a stored value hiding the registered one. Reads take m_mutex briefly and hand out
 * deep copies. Every setter ends in change() on a map, which holds m_saveMutex from start to
 * finish and takes m_mutex inside it only for short steps; that order must be kept. If the file
 * cannot be read, changes stay in memory until a later change manages to attach it. Signals go out
 * after both locks are released.
 */
#include "foundation/UserDefaults.h"

#include "foundation/Log.h"
#include "foundation/PlistFile.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

const QString keptForTheRun = u"; the change is kept for this run, and the next change tries again to save it"_s;
const QString notMade = u"; the change was not made"_s;

// Empty when `value` can be stored under `key` and saved in the domain's file.
QString refusalFor(const QString &key, const PlistValue &value)
{
    // The key and value are tried in a dictionary of their own, so the answer does not depend on
    // what else is stored.
    PlistDict domain;
    domain.insert(key, value);
    return PlistFile::checkWritable(domain);
}

} // namespace

UserDefaults::UserDefaults(const QString &filePath, QObject *parent) : QObject(parent), m_filePath(filePath)
{
    removeStaleSaveCopies();
    // The list of loaded keys is dropped: nobody can be connected to valueChanged() while the
    // constructor runs.
    QStringList loaded;
    m_attached = attach(&loaded);
    if (!m_attached)
        logLine(LogLevel::Error, u"User defaults: %1; it is left as it is, and nothing is saved until it can be read"_s
                                     .arg(m_unreadableReason));
}

UserDefaults::~UserDefaults() = default;

QString UserDefaults::standardFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u"/Glowmere/Glowmere.plist"_s;
}

UserDefaults &UserDefaults::standard()
{
    // Initialisation of a local static runs once even when several threads arrive together. The
    // instance is never deleted, so it stays usable during shutdown.
    static UserDefaults *const instance = [] {
        auto *defaults = new UserDefaults(standardFilePath());
        // Whichever thread asks first, the store belongs to the main thread.
        if (QCoreApplication *app = QCoreApplication::instance(); app && defaults->thread() != app->thread())
            defaults->moveToThread(app->thread());
        // Set only here, so a store opened on another file does not change the program-wide log
        // verbosity.
        defaults->m_drivesVerbosity = true;
        defaults->followVerbosity();
        return defaults;
    }();
    return *instance;
}

QString UserDefaults::filePath() const { return m_filePath; }

// Returns true when saving to the path may go on: the file was taken in, was moved out of the way,
// or gave nothing to read. A file that could not be opened, or a bad one that could not be moved,
// gives false, so that change() does not overwrite it. The steps inside take m_mutex themselves,
// so the caller must not hold it.
bool UserDefaults::attach(QStringList *changed)
{
    const PlistReadResult read = PlistFile::readFile(m_filePath);
    QString unreadable;
    if (read.file == PlistReadResult::File::Unopened) {
        unreadable = read.error;
    } else if (read.file == PlistReadResult::File::Read) {
        if (read.ok() && read.value.isDict()) {
            takeStoredFile(read.value.toDict(), changed);
        } else {
            QString error;
            if (!moveAside(read.ok() ? u"its top value is not a dictionary"_s : read.error, &error))
                unreadable = error;
        }
    }
    const std::lock_guard lock(m_mutex);
    m_unreadableReason = unreadable;
    return unreadable.isEmpty();
}

// At start nothing is stored yet; a file read only later is taken under what the run
// has changed meanwhile.
void UserDefaults::takeStoredFile(const PlistDict &file, QStringList *changed)
{
    QMap<QString, PlistValue> entries = file.entries();
    const std::lock_guard lock(m_mutex);
    // Say the run set A to 1 while the file, unreadable then, held A = 0 and B = 2. The result is
    // A = 1 and B = 2, and only B is reported as changed. A key listed here but no longer stored
    // was removed during the run, so the file's value for it is dropped.
    for (const QString &key : std::as_const(m_changedUnread)) {
        if (m_stored.contains(key))
            entries.insert(key, m_stored.value(key));
        else
            entries.remove(key);
    }
    m_changedUnread.clear();
    PlistDict taken;
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
        taken.insert(it.key(), it.value());
        if (!(m_stored.value(it.key()) == it.value()))
            changed->append(it.key());
    }
    for (const QString &key : m_stored.keys()) {
        if (!entries.contains(key))
            changed->append(key);
    }
    // A key with a new value may be logged again if that value is of the wrong kind too.
    for (const QString &key : std::as_const(*changed))
        m_wrongKindLogged.remove(key);
    m_stored = taken;
}

// A save writes a complete copy beside the file and renames it over the file; a run
// stopped between the two leaves the copy behind. A copy written in the last minute may
// belong to a save under way in another process and is left alone.
void UserDefaults::removeStaleSaveCopies() const
{
    const QFileInfo file(m_filePath);
    // The file filter's question marks match any character; this narrows the match to a dot and
    // six letters or digits, so that other neighbours of the file are not deleted.
    static const QRegularExpression suffix(u"^\\.[A-Za-z0-9]{6}$"_s);
    const QDateTime recent = QDateTime::currentDateTimeUtc().addSecs(-60);
    const QFileInfoList copies = QDir(file.absolutePath()).entryInfoList({file.fileName() + u".??????"_s}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo &copy : copies) {
        if (copy.isSymLink() || !suffix.match(copy.fileName().mid(file.fileName().size())).hasMatch()
            || copy.lastModified().toUTC() > recent)
            continue;
        if (QFile::remove(copy.filePath()))
            logLine(LogLevel::Ordinary, u"User defaults: removed %1, left behind by an interrupted save"_s.arg(copy.filePath()));
        else
            logLine(LogLevel::Error, u"User defaults: cannot remove %1, left behind by an interrupted save"_s.arg(copy.filePath()));
    }
}

bool UserDefaults::moveAside(const QString &reason, QString *error)
{
    const QString base = m_filePath + u".corrupt-"_s + QDateTime::currentDateTime().toString(u"yyyyMMdd-hhmmss"_s);
    QString aside = base;
    // A second file moved aside within the same second gets "-1" after its name, the next "-2", so
    // an earlier one is not replaced.
    for (int n = 1; QFile::exists(aside); ++n)
        aside = base + u'-' + QString::number(n);
    QFile file(m_filePath);
    if (file.rename(aside)) {
        {
            const std::lock_guard lock(m_mutex);
            m_movedAsidePath = aside;
            m_movedAsideReason = reason;
        }
        logLine(LogLevel::Error,
                u"User defaults: %1 could not be read (%2); moved it aside to %3 and continuing with the registered values"_s
                    .arg(m_filePath, reason, aside));
        return true;
    }
    *error =
        u"%1 could not be read (%2) nor moved aside to %3 (%4)"_s.arg(m_filePath, reason, aside, file.errorString());
    return false;
}

// Each default is judged alone: a refused one is logged and the others are still registered,
// unlike setValues(), which takes all or none. Nothing is written to the file and no
// valueChanged() is sent.
void UserDefaults::registerDefaults(const PlistDict &defaults)
{
    const QMap<QString, PlistValue> entries = defaults.entries();
    QMap<QString, PlistValue> accepted;
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
        const QString refused = refusalFor(it.key(), it.value());
        if (refused.isEmpty())
            accepted.insert(it.key(), it.value().deepCopy());
        else
            logLine(LogLevel::Error, u"User defaults: default for \"%1\" not registered: %2"_s.arg(it.key(), refused));
    }
    {
        const std::lock_guard lock(m_mutex);
        for (auto it = accepted.cbegin(); it != accepted.cend(); ++it) {
            if (it.value().isNull())
                m_registered.remove(it.key());
            else
                m_registered.insert(it.key(), it.value());
        }
    }
    // Done after the lock is released, because followVerbosity() reads the setting through
    // valueOfKind(), which takes m_mutex again.
    if (accepted.contains(verbosityKey))
        followVerbosity();
}

// Values inside the domains are never changed in place (they go in and come out as
// deep copies), so a value taken under the lock may be copied after it is released.
PlistValue UserDefaults::value(const QString &key) const
{
    PlistValue found;
    {
        const std::lock_guard lock(m_mutex);
        found = m_stored.contains(key) ? m_stored.value(key) : m_registered.value(key);
    }
    return found.deepCopy();
}

PlistValue UserDefaults::storedValue(const QString &key) const
{
    PlistValue found;
    {
        const std::lock_guard lock(m_mutex);
        found = m_stored.value(key);
    }
    return found.deepCopy();
}

bool UserDefaults::isStored(const QString &key) const
{
    const std::lock_guard lock(m_mutex);
    return m_stored.contains(key);
}

// The typed readers below all come through here. With "fast" stored and 5 registered, a number
// reader gets 5 and the log says so once. With no fitting registered value the result is null,
// which the readers convert to 0, false or empty.
PlistValue UserDefaults::valueOfKind(const QString &key, SettingKind kind) const
{
    PlistValue found;
    PlistValue used;
    {
        const std::lock_guard lock(m_mutex);
        found = m_stored.contains(key) ? m_stored.value(key) : m_registered.value(key);
        if (SettingKinds::fits(found, kind))
            return found.deepCopy();
        const PlistValue registered = m_registered.value(key);
        if (m_stored.contains(key) && SettingKinds::fits(registered, kind))
            used = registered.deepCopy();
        // The test and the insert happen under one lock, so of several threads reading the same
        // bad value only one logs it. The mark is cleared when the key's value changes.
        if (m_wrongKindLogged.contains(key))
            return used;
        m_wrongKindLogged.insert(key);
    }
    QString instead;
    switch (kind) {
    case SettingKind::Text: instead = u"\"%1\""_s.arg(used.toString()); break;
    case SettingKind::Number: instead = QString::number(used.toReal(), 'g', 17); break;
    case SettingKind::Flag: instead = used.toBool() ? u"true"_s : u"false"_s; break;
    case SettingKind::Data: instead = u"no data"_s; break;
    case SettingKind::Array: instead = u"an empty array"_s; break;
    case SettingKind::Dictionary: instead = u"an empty dictionary"_s; break;
    }
    // Relies on the order of SettingKind, where Data, Array and Dictionary come last: the simple
    // kinds already show the value used, while these say "empty" until a registered value replaces
    // that text.
    if (!used.isNull() && kind >= SettingKind::Data)
        instead = SettingKinds::describe(used);
    // A single arg() call fills all places in one pass, so a "%2" inside a stored text is not
    // taken for a placeholder.
    logLine(LogLevel::Error, u"User defaults: \"%1\" holds %2, not %3; using %4 instead"_s.arg(
                                 key, SettingKinds::describe(found), SettingKinds::wanted(kind), instead));
    return used;
}

QString UserDefaults::stringForKey(const QString &key) const { return valueOfKind(key, SettingKind::Text).toString(); }
qint64 UserDefaults::integerForKey(const QString &key) const
{
    return valueOfKind(key, SettingKind::Number).toInteger();
}
double UserDefaults::doubleForKey(const QString &key) const { return valueOfKind(key, SettingKind::Number).toReal(); }
bool UserDefaults::boolForKey(const QString &key) const { return valueOfKind(key, SettingKind::Flag).toBool(); }
PlistArray UserDefaults::arrayForKey(const QString &key) const
{
    return valueOfKind(key, SettingKind::Array).toArray();
}
PlistDict UserDefaults::dictionaryForKey(const QString &key) const
{
    return valueOfKind(key, SettingKind::Dictionary).toDict();
}

QString UserDefaults::movedAsidePath() const
{
    const std::lock_guard lock(m_mutex);
    return m_movedAsidePath;
}

QString UserDefaults::movedAsideReason() const
{
    const std::lock_guard lock(m_mutex);
    return m_movedAsideReason;
}

QString UserDefaults::unreadableReason() const
{
    const std::lock_guard lock(m_mutex);
    return m_unreadableReason;
}

bool UserDefaults::setValue(const QString &key, const PlistValue &value)
{
    // Null stands for removal in change(), so there is no value to check.
    if (!value.isNull()) {
        if (const QString refused = refusalFor(key, value); !refused.isEmpty())
            return refuse(u"\"%1\" not stored: %2"_s.arg(key, refused), refused);
    }
    return change(key, value.deepCopy());
}

bool UserDefaults::removeValue(const QString &key) { return change(key, PlistValue()); }

// All values are checked before the first is applied, so one refusal leaves the stored values as
// they were. An empty dictionary returns true at once and does not retry an earlier failed save.
bool UserDefaults::setValues(const PlistDict &values)
{
    QMap<QString, PlistValue> changes;
    const QMap<QString, PlistValue> entries = values.entries();
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
        if (!it.value().isNull()) {
            if (const QString refused = refusalFor(it.key(), it.value()); !refused.isEmpty())
                return refuse(u"\"%1\" not stored, nor any value with it: %2"_s.arg(it.key(), refused), refused);
        }
        changes.insert(it.key(), it.value().deepCopy());
    }
    return changes.isEmpty() || change(changes, u"%1 values"_s.arg(changes.size()));
}

PlistDict UserDefaults::storedSnapshot() const
{
    QMap<QString, PlistValue> entries;
    {
        // Only the map is copied under the lock; the deep copies, which may take longer, are made
        // after it is released.
        const std::lock_guard lock(m_mutex);
        entries = m_stored.entries();
    }
    PlistDict snapshot;
    for (auto it = entries.cbegin(); it != entries.cend(); ++it)
        snapshot.insert(it.key(), it.value().deepCopy());
    return snapshot;
}

bool UserDefaults::change(const QString &key, const PlistValue &value)
{
    QMap<QString, PlistValue> changes;
    changes.insert(key, value);
    return change(changes, u"\"%1\""_s.arg(key));
}

// False has two meanings. After a refusal the stored values are unchanged; after a failed save the
// new values are already in memory and value() returns them.
bool UserDefaults::change(const QMap<QString, PlistValue> &changes, const QString &what)
{
    QStringList changed; // keys whose value is new, for valueChanged()
    QString failure;
    bool refused = false;
    {
        // Held until the file is written, so that two changes reach the disk in the order they
        // were applied. It also keeps m_stored from changing between the copy taken below and the
        // update after encoding.
        const std::lock_guard save(m_saveMutex);
        if (!m_attached)
            m_attached = attach(&changed);
        QStringList changing;
        PlistDict domain; // a shallow copy of the persistent domain as this change leaves it
        {
            const std::lock_guard lock(m_mutex);
            for (auto it = changes.cbegin(); it != changes.cend(); ++it) {
                if (!(m_stored.value(it.key()) == it.value()))
                    changing.append(it.key());
            }
            // Setting an equal value normally ends here. It goes on when a late attach() brought
            // in keys that must be announced, or when an earlier save failed: setting 5 again
            // after a failed write of 5 writes the file and sends no valueChanged().
            if (changing.isEmpty() && changed.isEmpty() && !m_unsaved)
                return true;
            const QMap<QString, PlistValue> entries = m_stored.entries();
            for (auto it = entries.cbegin(); it != entries.cend(); ++it)
                domain.insert(it.key(), it.value());
        }
        for (const QString &key : std::as_const(changing)) {
            if (changes.value(key).isNull())
                domain.remove(key);
            else
                domain.insert(key, changes.value(key));
        }
        // What could not be read back is not written, nor kept: it would stop every
        // later save too.
        QString error;
        // The whole domain is encoded before m_stored is touched, so a refusal needs no undoing,
        // and without m_mutex held, so readers do not wait for it.
        const QByteArray bytes = PlistFile::toXmlOrBinary(domain, &error);
        if (bytes.isEmpty()) {
            refused = true;
            failure = error;
        } else {
            {
                const std::lock_guard lock(m_mutex);
                for (const QString &key : std::as_const(changing)) {
                    if (changes.value(key).isNull())
                        m_stored.remove(key);
                    else
                        m_stored.insert(key, changes.value(key));
                    m_wrongKindLogged.remove(key);
                }
                if (!m_attached)
                    failure = m_unreadableReason + keptForTheRun;
            }
            changed.append(changing);
            if (!m_attached) {
                // Remembered so that takeStoredFile() can put these changes over the file's values
                // once it can be read.
                for (const QString &key : std::as_const(changing))
                    m_changedUnread.insert(key);
                m_unsaved = true;
            } else if (PlistFile::writeFileAtomically(m_filePath, bytes, &error)) {
                m_unsaved = false;
                ++m_saveCount;
            } else {
                m_unsaved = true;
                failure = error + keptForTheRun;
            }
        }
    }
    if (changed.contains(verbosityKey))
        followVerbosity();
    // Both locks are released by now, so a directly connected slot may call value() or setValue().
    // After a refusal the list can still hold keys that attach() loaded, and those are announced.
    for (const QString &key : std::as_const(changed))
        Q_EMIT valueChanged(key);
    if (failure.isEmpty())
        return true;
    if (refused)
        return refuse(u"%1 not stored: %2"_s.arg(what, failure), failure);
    logLine(LogLevel::Error, u"User defaults: could not save %1: %2"_s.arg(what, failure));
    Q_EMIT saveFailed(m_filePath, failure);
    return false;
}

// Gives callers one way to report a change that was not made: it logs, signals and returns the
// false they pass on.
bool UserDefaults::refuse(const QString &logged, const QString &reason)
{
    logLine(LogLevel::Error, u"User defaults: "_s + logged);
    Q_EMIT saveFailed(m_filePath, reason + notMade);
    return false;
}

void UserDefaults::followVerbosity()
{
    if (!m_drivesVerbosity)
        return;
    const qint64 level = integerForKey(verbosityKey);
    // Clamping before the cast keeps a huge setting huge: 5000000000 becomes 2147483647, where a
    // plain cast to a 32-bit int would give 705032704.
    Log::setVerbosity(static_cast<int>(
        std::clamp<qint64>(level, std::numeric_limits<int>::min(), std::numeric_limits<int>::max())));
}
