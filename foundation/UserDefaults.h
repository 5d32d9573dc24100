#pragma once

#include "foundation/PlistValue.h"
#include "foundation/SettingKind.h"

#include <QObject>
#include <QSet>
#include <QString>

#include <mutex>

// The settings store: a registered domain of defaults, set up at each start and never
// written to disk, under a persistent domain kept as a property-list file. A lookup
// answers the stored value, else the registered one, else null.
//
// Values going in and coming out are deep copies, so that a caller who changes a
// returned dictionary changes nothing here. Every call may come from any thread.
// Each change is saved at once by writing a new file and renaming it over the old.
//
// A file that cannot be read as a dictionary is moved aside (to
// "<name>.corrupt-<yyyyMMdd-hhmmss>") and the run continues on the registered values.
// Should that move fail, nothing is saved during the run rather than overwrite it.
// Complete copies that an interrupted save left beside the file ("<name>.XXXXXX") are
// removed when the store is opened.
//
// The file is XML, or binary when some text holds a control character XML cannot carry.
class UserDefaults final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UserDefaults)

public:
    explicit UserDefaults(const QString &filePath, QObject *parent = nullptr);
    ~UserDefaults() override;

    // The application's store: <GenericConfigLocation>/Glowmere/Glowmere.plist
    // (XDG_CONFIG_HOME moves it). Created on first use; lives for the run. Its
    // effective "verbosity" sets the log level, on load, on registering and on every
    // change.
    static UserDefaults &standard();
    static QString standardFilePath();

    QString filePath() const;

    // Merged into the registered domain; never written to disk and not signalled.
    // A null value takes a key's default away.
    void registerDefaults(const PlistDict &defaults);
    // The stored value, else the registered value, else null.
    PlistValue value(const QString &key) const;
    // The persistent domain alone: null when the key is not stored.
    PlistValue storedValue(const QString &key) const;
    bool isStored(const QString &key) const;

    // Typed readers over value(), by PlistValue's rules: text reads as a number by its
    // leading numeric part, a missing key as 0, false or empty. A stored value of the
    // wrong kind (an array read as text, text without a number read as a number) is
    // passed over for the registered value, or else 0, false or empty, with one log line
    // naming the key, what was found and what is used instead.
    QString stringForKey(const QString &key) const;
    qint64 integerForKey(const QString &key) const;
    double doubleForKey(const QString &key) const;
    bool boolForKey(const QString &key) const;
    QByteArray dataForKey(const QString &key) const;
    // Empty when absent or of another type.
    PlistArray arrayForKey(const QString &key) const;
    PlistDict dictionaryForKey(const QString &key) const;

    // Stores `value` and saves; a null value removes the key. A value that cannot be
    // written to a property list (see PlistFile::checkWritable) is refused with a log
    // line and the key keeps its old value. A failed save is logged; the value stays
    // in memory for the run.
    void setValue(const QString &key, const PlistValue &value);
    void removeValue(const QString &key);
    // Stores every entry of `values` (a null one removes its key) as one change, saved
    // once. When one of them cannot be written, nothing is stored and it answers false.
    bool setValues(const PlistDict &values);

    // A deep copy of the persistent domain.
    PlistDict storedSnapshot() const;

    // Where the file was moved aside to when it could not be read at start, and why;
    // empty when it was read (or there was none).
    QString movedAsidePath() const;
    QString movedAsideReason() const;

Q_SIGNALS:
    // Emitted on the thread that made the change, once it has been saved.
    void valueChanged(const QString &key);

private:
    void load();
    void removeStaleSaveCopies() const;
    void moveAside(const QString &reason);
    PlistValue valueOfKind(const QString &key, SettingKind kind) const;
    void change(const QString &key, const PlistValue &value);
    // `what` names the change in a failed save's log line.
    void change(const QMap<QString, PlistValue> &changes, const QString &what);
    // Must be called without the lock held.
    void followVerbosity();

    const QString m_filePath;
    mutable std::mutex m_mutex;
    PlistDict m_registered;
    PlistDict m_stored;
    quint64 m_generation = 0; // bumped by every change, under m_mutex
    bool m_saveBlocked = false;
    QString m_movedAsidePath;
    QString m_movedAsideReason;
    mutable QSet<QString> m_wrongKindLogged; // keys whose wrong-kind value was logged, under m_mutex
    bool m_drivesVerbosity = false;

    std::mutex m_saveMutex; // orders writes to the file; taken after m_mutex is released
    quint64 m_savedGeneration = 0;
};
