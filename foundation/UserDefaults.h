#pragma once

#include "foundation/PlistValue.h"
#include "foundation/SettingKind.h"

#include <QObject>
#include <QSet>
#include <QString>

#include <atomic>
#include <mutex>

// The settings store: a registered domain of defaults, set up at each start and never
// written to disk, under a persistent domain kept as a property-list file. A lookup
// answers the stored value, else the registered one, else null.
//
// Values going in and coming out are deep copies, so that a caller who changes a
// returned dictionary changes nothing here. Every call may come from any thread.
// Each change is saved at once by writing a new file and renaming it over the old; a
// change that leaves every value as it was writes nothing.
//
// A file that cannot be read as a dictionary is moved aside (to
// "<name>.corrupt-<yyyyMMdd-hhmmss>") and the run continues on the registered values.
// What cannot be read at all (a folder, a named pipe, a file without permission, a
// symbolic link that leads nowhere), or a broken file that cannot be moved aside, is
// left where it is and never overwritten: each change tries again to read it, and once
// it can be read, its values are taken under those the run changed, and saving goes on.
// Complete copies that an interrupted save left beside the file ("<name>.XXXXXX") are
// removed when the store is opened.
//
// The file is XML, or binary when some text holds a control character XML cannot carry
// or the XML would be larger than a reader here takes.
class UserDefaults final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UserDefaults)

public:
    // The level of the log's detail (see Log).
    inline static const QString verbosityKey = QStringLiteral("verbosity");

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
    // Empty when absent or of another type.
    PlistArray arrayForKey(const QString &key) const;
    PlistDict dictionaryForKey(const QString &key) const;

    // Stores `value` and saves; a null value removes the key. True once the file holds
    // the change (or the change left everything as it was, with nothing else waiting to
    // be saved).
    //
    // False when the change was refused or not saved. A value that cannot be written to
    // a property list (see PlistFile::checkWritable) is refused with a log line, and so
    // is one that would make the file larger than it may be to be read back (which is
    // also announced by saveFailed()); the key keeps its old value. A save that fails is
    // logged and announced by saveFailed(); the change stays in effect for the run, and
    // the next change tries again to save.
    bool setValue(const QString &key, const PlistValue &value);
    bool removeValue(const QString &key);
    // Stores every entry of `values` (a null one removes its key) as one change, saved
    // once, with the answer of setValue(). When one of them is refused, none is stored.
    bool setValues(const PlistDict &values);

    // A deep copy of the persistent domain.
    PlistDict storedSnapshot() const;

    // How often this store has written its file.
    quint64 saveCount() const { return m_saveCount.load(); }

    // Where the file was moved aside to when it could not be read at start, and why;
    // empty when it was read (or there was none).
    QString movedAsidePath() const;
    QString movedAsideReason() const;
    // Why what is at the path could not be read, and is left as it is; empty once it has
    // been read (or there was nothing, or it was moved aside).
    QString unreadableReason() const;

Q_SIGNALS:
    // Emitted on the thread that made the change, once it has been saved or has failed
    // to be; also for the keys that a file read only after the start brought in.
    void valueChanged(const QString &key);
    // A change was not saved to the file at `path`, for `reason`. Emitted on the thread
    // that made the change, after its valueChanged().
    void saveFailed(const QString &path, const QString &reason);

private:
    // Reads what is at the path into the persistent domain; false when it cannot be read
    // and is left where it is. The keys whose value that changed are added to `changed`.
    bool attach(QStringList *changed);
    void takeStoredFile(const PlistDict &file, QStringList *changed);
    void removeStaleSaveCopies() const;
    // False when the file could not be moved; `error` then says why.
    bool moveAside(const QString &reason, QString *error);
    PlistValue valueOfKind(const QString &key, SettingKind kind) const;
    // Logs `logged`, announces `reason` and answers false.
    bool refuse(const QString &logged, const QString &reason);
    bool change(const QString &key, const PlistValue &value);
    // `what` names the change in a failed save's log line.
    bool change(const QMap<QString, PlistValue> &changes, const QString &what);
    // Must be called without the lock held.
    void followVerbosity();

    const QString m_filePath;
    mutable std::mutex m_mutex;
    PlistDict m_registered;
    PlistDict m_stored;
    QString m_movedAsidePath;
    QString m_movedAsideReason;
    QString m_unreadableReason;
    mutable QSet<QString> m_wrongKindLogged; // keys whose wrong-kind value was logged, under m_mutex
    bool m_drivesVerbosity = false;

    // Orders changes and the writes of the file; taken before m_mutex, never after it.
    std::mutex m_saveMutex;
    // Under m_saveMutex:
    bool m_attached = true;          // the store knows what the file holds
    bool m_unsaved = false;          // the persistent domain holds what the file lacks
    QSet<QString> m_changedUnread;   // keys changed while the file could not be read
    std::atomic<quint64> m_saveCount{0};
};
