/*
 * Exercises the settings store from its public calls down to the file it writes. A store answers
 * from stored values first and registered defaults second, saves the stored ones at each real
 * change, and then signals the keys that changed. The tests compare three views of that state:
 * what the store answers, what a separate read of the file gives, and what was signalled or
 * logged. They also cover damaged, unreadable and oversized contents, failed saves and use from
 * several threads. The last test works on the process-wide store and has to put the log level
 * back.
 */
#include "foundation/UserDefaults.h"

#include "foundation/Log.h"
#include "foundation/PlistFile.h"
#include "tests/foundation/BinaryPlistBuilder.h"
#include "tests/foundation/IndependentPlistReader.h"
#include "tests/foundation/StderrCapture.h"
#include "tests/support/GuardedFifo.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <atomic>
#include <functional>
#include <limits>
#include <optional>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Gives each test a temporary folder of its own, removed with the fixture. The file's parent
// folder does not exist at first, so a test that starts with setValue() also relies on the store
// creating it.
class UserDefaultsTest : public ::testing::Test
{
protected:
    QString path() const { return m_dir.filePath(u"Glowmere/Glowmere.plist"_s); }
    // Lists hidden and system entries too, so that leftover temporary files, named pipes and links
    // that lead nowhere are counted and not silently skipped.
    QStringList folderEntries() const
    {
        return QDir(m_dir.filePath(u"Glowmere"_s))
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }
    // Reads the file without going through a store, so it shows what was really saved and not what
    // a store holds in memory. A failed read is recorded as a test failure but does not end the
    // test.
    PlistDict onDisk() const
    {
        const PlistReadResult read = PlistFile::readFile(path());
        EXPECT_TRUE(read.ok()) << read.error.toStdString();
        return read.value.toDict();
    }
    // Makes the folder first, because no store may have saved yet. The file is closed on return,
    // so the bytes are in place before a store opens it. A failed assertion here leaves only this
    // helper, not the calling test.
    void writeRaw(const QByteArray &bytes) const
    {
        QDir().mkpath(m_dir.filePath(u"Glowmere"_s));
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    QTemporaryDir m_dir;
};

// Null values are kept as entries, which the tests of setValues() need: there a key with a null
// value means that the key is to be removed.
PlistDict dictOf(std::initializer_list<std::pair<QString, PlistValue>> entries)
{
    PlistDict dict;
    for (const auto &[key, value] : entries)
        dict.insert(key, value);
    return dict;
}

} // namespace

TEST_F(UserDefaultsTest, RegisteredValuesAnswerUntilStoredAndNeverReachTheFile)
{
    {
        // The inner scope ends this store before the second one opens the same file, so the later
        // checks can rest only on what was saved.
        UserDefaults defaults(path());
        defaults.registerDefaults(dictOf({{u"heartbeatSpeed"_s, 5}, {u"presets"_s, PlistArray()}}));
        // A second registration adds to the first: heartbeatSpeed must still answer 5 afterwards.
        defaults.registerDefaults(dictOf({{u"transitionMins"_s, 2.5}}));
        EXPECT_EQ(defaults.integerForKey(u"heartbeatSpeed"_s), 5);
        EXPECT_EQ(defaults.doubleForKey(u"transitionMins"_s), 2.5);
        EXPECT_FALSE(defaults.isStored(u"heartbeatSpeed"_s));
        // storedValue() looks at the stored layer alone, whereas integerForKey() falls through to
        // the registered 5.
        EXPECT_TRUE(defaults.storedValue(u"heartbeatSpeed"_s).isNull());
        EXPECT_FALSE(QFile::exists(path())); // nothing stored, nothing written

        defaults.setValue(u"heartbeatSpeed"_s, 9);
        defaults.setValue(u"noBroadcastSupport"_s, true);
        EXPECT_EQ(defaults.integerForKey(u"heartbeatSpeed"_s), 9);
        EXPECT_TRUE(defaults.isStored(u"heartbeatSpeed"_s));
        // Comparing the whole file shows that the registered presets and transitionMins were not
        // saved along with the two stored keys.
        EXPECT_EQ(onDisk(), dictOf({{u"heartbeatSpeed"_s, 9}, {u"noBroadcastSupport"_s, true}}));

        defaults.removeValue(u"heartbeatSpeed"_s);
        EXPECT_EQ(defaults.integerForKey(u"heartbeatSpeed"_s), 5); // the registered value again
        defaults.setValue(u"noBroadcastSupport"_s, PlistValue()); // null removes
        EXPECT_FALSE(defaults.isStored(u"noBroadcastSupport"_s));
        defaults.setValue(u"kept"_s, u"yes"_s);
        EXPECT_EQ(onDisk(), dictOf({{u"kept"_s, u"yes"_s}}));
    }
    // A new run sees what was stored and none of what was registered.
    UserDefaults again(path());
    EXPECT_EQ(again.stringForKey(u"kept"_s), u"yes"_s);
    EXPECT_TRUE(again.value(u"heartbeatSpeed"_s).isNull());
    EXPECT_EQ(again.storedSnapshot(), dictOf({{u"kept"_s, u"yes"_s}}));
    EXPECT_EQ(folderEntries(), QStringList{u"Glowmere.plist"_s});
}

TEST_F(UserDefaultsTest, HandsOutAndTakesInCopies)
{
    UserDefaults defaults(path());
    PlistDict preset = dictOf({{u"name"_s, u"Evening"_s}, {u"lamps"_s, PlistArray()}});
    defaults.setValue(u"preset"_s, preset);
    defaults.registerDefaults(dictOf({{u"registered"_s, preset}}));
    preset.insert(u"name"_s, u"Changed by the caller"_s);
    // Changes the nested array as well. Dictionaries and arrays share their contents, so a store
    // that copied only the outer level would now show a 1 in lamps.
    preset.array(u"lamps"_s).append(1);

    for (const QString &key : {u"preset"_s, u"registered"_s}) {
        SCOPED_TRACE(key.toStdString());
        PlistDict handedOut = defaults.dictionaryForKey(key);
        handedOut.insert(u"name"_s, u"Changed by a reader"_s);
        handedOut.array(u"lamps"_s).append(2);
        // Writes through the temporary handle that value() returns. The insert would land in the
        // store if value() gave out its own dictionary and not a deep copy.
        defaults.value(key).toDict().insert(u"extra"_s, 1);
        EXPECT_EQ(defaults.value(key), PlistValue(dictOf({{u"name"_s, u"Evening"_s}, {u"lamps"_s, PlistArray()}})));
    }
    PlistDict snapshot = defaults.storedSnapshot();
    // The snapshot must be deep too, since this reaches into a dictionary nested inside it.
    snapshot.dict(u"preset"_s).insert(u"name"_s, u"Changed in the export"_s);
    EXPECT_EQ(defaults.dictionaryForKey(u"preset"_s).string(u"name"_s), u"Evening"_s);
}

TEST_F(UserDefaultsTest, TypedReadersFollowTheTextToNumberRules)
{
    UserDefaults defaults(path());
    PlistArray list;
    list.append(u"192.168.1.20"_s);
    defaults.setValue(u"half"_s, u"0.5"_s);
    defaults.setValue(u"seven"_s, u"7abc"_s);
    defaults.setValue(u"real"_s, 2.75);
    defaults.setValue(u"flag"_s, true);
    defaults.setValue(u"yes"_s, u"YES"_s);
    defaults.setValue(u"list"_s, list);
    // Each row is one key read in four ways. The missing key and the array both give an empty
    // text, 0, 0.0 and false, while the flag true reads as the text "1" and the number 1.
    const struct {
        QString key;
        QString text;
        qint64 integer;
        double real;
        bool flag;
    } cases[] = {
        {u"half"_s, u"0.5"_s, 0, 0.5, false}, {u"seven"_s, u"7abc"_s, 7, 7.0, true},
        {u"real"_s, u"2.75"_s, 2, 2.75, true}, {u"flag"_s, u"1"_s, 1, 1.0, true},
        {u"yes"_s, u"YES"_s, 0, 0.0, true},   {u"missing"_s, QString(), 0, 0.0, false},
        {u"list"_s, QString(), 0, 0.0, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key.toStdString());
        EXPECT_EQ(defaults.stringForKey(c.key), c.text);
        EXPECT_EQ(defaults.integerForKey(c.key), c.integer);
        EXPECT_DOUBLE_EQ(defaults.doubleForKey(c.key), c.real);
        EXPECT_EQ(defaults.boolForKey(c.key), c.flag);
    }
    EXPECT_EQ(defaults.arrayForKey(u"list"_s), list);
    // Asking for a container where a text or a different container is stored gives an empty one,
    // with no conversion such as a one-item array.
    EXPECT_TRUE(defaults.arrayForKey(u"half"_s).isEmpty());
    EXPECT_TRUE(defaults.dictionaryForKey(u"list"_s).isEmpty());
}

TEST_F(UserDefaultsTest, SignalsEachChangeOnceItIsSaved)
{
    UserDefaults defaults(path());
    QStringList seen;
    // The slot runs inside the call that made the change and reads the file there, so "a=one" can
    // be seen only if the save came before the signal. For a removed key the file has no entry and
    // the text is empty, hence "a=".
    QObject::connect(&defaults, &UserDefaults::valueChanged, &defaults, [&](const QString &key) {
        seen.append(key + u'=' + onDisk().string(key));
    });
    defaults.setValue(u"a"_s, u"one"_s);
    defaults.setValue(u"b"_s, 2);
    defaults.removeValue(u"a"_s);
    EXPECT_EQ(seen, (QStringList{u"a=one"_s, u"b=2"_s, u"a="_s}));
}

TEST_F(UserDefaultsTest, SeveralValuesAreStoredTogetherOrNotAtAll)
{
    UserDefaults defaults(path());
    defaults.setValue(u"a"_s, 1);
    QList<PlistDict> seenOnDisk;
    QObject::connect(&defaults, &UserDefaults::valueChanged, &defaults, [&] { seenOnDisk.append(onDisk()); });
    // The null removes "a", while "b" and "c" are added. If the keys were saved one at a time, the
    // first slot call would find a file with only part of the change. Three equal readings show
    // that one save held it all, and that the removal is signalled as well.
    ASSERT_TRUE(defaults.setValues(dictOf({{u"a"_s, PlistValue()}, {u"b"_s, 2}, {u"c"_s, u"three"_s}})));
    const PlistDict together = dictOf({{u"b"_s, 2}, {u"c"_s, u"three"_s}});
    EXPECT_EQ(seenOnDisk, (QList<PlistDict>{together, together, together})) << "saved once, before any signal";

    PlistArray cycle;
    // An array that contains itself cannot be written out. The clear() further down opens the loop
    // again once the store has refused it.
    cycle.append(cycle);
    seenOnDisk.clear();
    StderrCapture log;
    // "b" alone would be acceptable, but the bad "d" refuses the whole batch, so "b" stays 2 in
    // memory and on disk and no signal is sent.
    EXPECT_FALSE(defaults.setValues(dictOf({{u"b"_s, 20}, {u"d"_s, cycle}})));
    cycle.clear();
    EXPECT_TRUE(log.text().contains(u"\"d\" not stored"_s));
    EXPECT_EQ(defaults.storedSnapshot(), together);
    EXPECT_EQ(onDisk(), together);
    EXPECT_TRUE(seenOnDisk.isEmpty());
}

TEST_F(UserDefaultsTest, UnreadableFileIsKeptAsideAndTheRunGoesOn)
{
    BinaryPlistBuilder cyclic;
    // Two arrays that refer to each other by index: object 0 holds object 1, and object 1 holds
    // object 0.
    cyclic.objects = {cyclic.array({1}), cyclic.array({0})};
    const QByteArray valid = PlistFile::toXml(dictOf({{u"presets"_s, PlistArray()}}));
    const struct {
        const char *name;
        QByteArray bytes;
        QString reason;
    } cases[] = {
        {"garbage", "not a property list at all", u"not a property list"_s},
        {"empty", "", u"empty"_s},
        {"truncated", valid.left(valid.size() / 2), u"XML"_s},
        {"not a dictionary", PlistFile::toXml(PlistArray()), u"not a dictionary"_s},
        {"cyclic binary", cyclic.build(), u"cycle"_s},
        // {"é\0": 1}: libplist would stop the program on this key.
        {"key holding U+0000",
         QByteArray::fromHex("62706c6973743030d101026200e900001001080b100000000000000101000000000000000300000000000000"
                             "000000000000000012"),
         u"U+0000"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        writeRaw(c.bytes);
        StderrCapture log;
        // Opening the store is what moves the bad file aside and logs it, so the capture must
        // begin before this line and is read right after it.
        UserDefaults defaults(path());
        const QString logged = log.text();
        defaults.registerDefaults(dictOf({{u"heartbeatSpeed"_s, 5}}));
        EXPECT_EQ(defaults.integerForKey(u"heartbeatSpeed"_s), 5);
        EXPECT_TRUE(defaults.storedSnapshot().isEmpty());

        const QStringList aside = QDir(m_dir.filePath(u"Glowmere"_s)).entryList({u"Glowmere.plist.corrupt-*"_s});
        // Exactly one match is expected because each round deletes its own file at the end.
        // Without that, the copies of earlier cases would be counted here.
        ASSERT_EQ(aside.size(), 1);
        EXPECT_TRUE(QRegularExpression(u"^Glowmere\\.plist\\.corrupt-\\d{8}-\\d{6}$"_s).match(aside.at(0)).hasMatch());
        const QString asidePath = m_dir.filePath(u"Glowmere/"_s + aside.at(0));
        EXPECT_TRUE(logged.contains(path())) << logged.toStdString();
        EXPECT_TRUE(logged.contains(asidePath)) << logged.toStdString();
        EXPECT_TRUE(logged.contains(c.reason)) << logged.toStdString();
        EXPECT_EQ(defaults.movedAsidePath(), asidePath);
        EXPECT_TRUE(defaults.movedAsideReason().contains(c.reason));

        // The path is free after the move, so a new save starts a fresh file. The bytes put aside
        // are compared only afterwards, which shows that this save did not touch them.
        defaults.setValue(u"kept"_s, 1);
        EXPECT_EQ(onDisk(), dictOf({{u"kept"_s, 1}}));
        QFile kept(asidePath);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), c.bytes);
        QFile::remove(asidePath);
    }
}

TEST_F(UserDefaultsTest, CopiesLeftByAnInterruptedSaveAreRemovedAtOpen)
{
    // Age is one of the conditions for removal: Ab3dE9 and Qq1Ww2 have names of the same form, yet
    // the one modified just now must stay, since another process could still be writing it.
    const QDateTime hourAgo = QDateTime::currentDateTime().addSecs(-3600);
    const auto place = [&](const QString &name, const QDateTime &modified) {
        QFile file(m_dir.filePath(u"Glowmere/"_s + name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(PlistFile::toXml(dictOf({{u"a"_s, 1}})));
        file.flush(); // the close would set the time again
        ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
    };
    writeRaw(PlistFile::toXml(dictOf({{u"kept"_s, 1}})));
    place(u"Glowmere.plist.Ab3dE9"_s, hourAgo);           // a stray copy: removed
    place(u"Glowmere.plist.Zz9Yy8"_s, hourAgo);           // another: removed
    place(u"Glowmere.plist.Qq1Ww2"_s, QDateTime::currentDateTime()); // perhaps a save under way
    place(u"Glowmere.plist.corrupt-20240101-120000"_s, hourAgo);    // a kept unreadable file
    place(u"Glowmere.plist.ab-d_9"_s, hourAgo);           // not a name our saves use
    place(u"Other.plist.Ab3dE9"_s, hourAgo);              // not ours
    // The clean-up happens while the store is being opened; no change or save is needed to set it
    // off.
    UserDefaults defaults(path());
    EXPECT_EQ(defaults.integerForKey(u"kept"_s), 1);
    QStringList left = folderEntries();
    // Sorts by character code, capitals before small letters, so Qq1Ww2 comes ahead of ab-d_9
    // whatever order the folder listing had.
    left.sort();
    EXPECT_EQ(left.join(u' ').toStdString(),
              "Glowmere.plist Glowmere.plist.Qq1Ww2 Glowmere.plist.ab-d_9 Glowmere.plist.corrupt-20240101-120000 "
              "Other.plist.Ab3dE9");
}

TEST_F(UserDefaultsTest, TextXmlCannotCarryIsSavedInAFormOtherReadersTake)
{
    UserDefaults defaults(path());
    // U+000B is a control character that XML 1.0 does not allow, not even as a character
    // reference, so the store has to choose the binary form.
    defaults.setValue(u"label"_s, u"Desk\u000BLamp"_s);
    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray saved = file.readAll();
    file.close();
    EXPECT_TRUE(saved.startsWith("bplist00"));
    // Uses a different reader, because the store's own reader might accept a mistake that its
    // writer makes.
    const std::optional<QJsonDocument> independent = IndependentPlistReader::readWithPlistlib(saved);
    ASSERT_TRUE(independent.has_value()) << "plistlib refused the file";
    EXPECT_EQ(independent->object(), (QJsonObject{{u"label"_s, u"Desk\u000BLamp"_s}}));
    EXPECT_EQ(UserDefaults(path()).stringForKey(u"label"_s), u"Desk\u000BLamp"_s);

    // Once no such text is left, the file is XML again.
    defaults.setValue(u"label"_s, u"Desk Lamp"_s);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray xml = file.readAll();
    EXPECT_TRUE(xml.startsWith("<?xml"));
    EXPECT_EQ(IndependentPlistReader::xmlError(xml), QString());
}

TEST_F(UserDefaultsTest, ValuesOfTheWrongKindAreLoggedOnceAndPassedOver)
{
    UserDefaults defaults(path());
    // Two keys have a registered value to fall back on. The other wrongly filled keys have none,
    // so their readers return an empty result.
    defaults.registerDefaults(dictOf({{u"heartbeatSpeed"_s, 1.0}, {u"badgeIcon"_s, true}}));
    PlistArray addresses;
    addresses.append(u"127.0.0.10"_s);
    defaults.setValue(u"manualIPAddresses"_s, addresses);
    defaults.setValue(u"heartbeatSpeed"_s, u"fast"_s);
    defaults.setValue(u"badgeIcon"_s, QByteArray("\x01", 1));
    defaults.setValue(u"presets"_s, u"none"_s);
    // Counts as a number by the same rule that reads "7abc" as 7, so it must not appear in the
    // log.
    defaults.setValue(u"verbosity"_s, u"2 please"_s); // a leading number is read as one
    StderrCapture log;
    EXPECT_EQ(defaults.stringForKey(u"manualIPAddresses"_s), QString());
    EXPECT_EQ(defaults.doubleForKey(u"heartbeatSpeed"_s), 1.0);
    EXPECT_TRUE(defaults.boolForKey(u"badgeIcon"_s));
    EXPECT_TRUE(defaults.arrayForKey(u"presets"_s).isEmpty());
    EXPECT_EQ(defaults.integerForKey(u"verbosity"_s), 2);
    EXPECT_EQ(defaults.doubleForKey(u"heartbeatSpeed"_s), 1.0); // once is enough
    // Reading the capture also restores standard error, so the second capture further down starts
    // from the real stream.
    const QString logged = log.text();
    // The whole log is compared. Its lines follow the order of the reads, not of the setValue()
    // calls, and heartbeatSpeed appears once although it was read twice.
    EXPECT_EQ(logged.split(u'\n', Qt::SkipEmptyParts),
              (QStringList{
                  u"User defaults: \"manualIPAddresses\" holds an array of 1 values, not text; using \"\" instead"_s,
                  u"User defaults: \"heartbeatSpeed\" holds the text \"fast\", not a number; using 1 instead"_s,
                  u"User defaults: \"badgeIcon\" holds data of 1 bytes, not a yes-or-no value; using true instead"_s,
                  u"User defaults: \"presets\" holds the text \"none\", not an array; using an empty array instead"_s,
              }));

    // A new wrong value is told of again.
    StderrCapture again;
    // Storing a different wrong text makes the key eligible for logging again; the once-only rule
    // holds per wrong value, not for the life of the store.
    defaults.setValue(u"heartbeatSpeed"_s, u"faster"_s);
    EXPECT_EQ(defaults.doubleForKey(u"heartbeatSpeed"_s), 1.0);
    EXPECT_TRUE(again.text().contains(u"the text \"faster\""_s));
}

// Whatever cannot be read at the path is left as it is and nothing replaces it; the
// user is told why at every change, and once it can be read, its values are taken
// under the run's own changes and saving goes on.
TEST_F(UserDefaultsTest, WhatCannotBeReadAtThePathIsNeverOverwrittenAndIsTriedAgain)
{
    // Nothing exists here at first, not even the folder, which is what makes the link lead nowhere
    // until mend() writes the file.
    const QString target = m_dir.filePath(u"elsewhere/Glowmere.plist"_s);
    const struct {
        const char *name;
        std::function<void()> place;
        QString reason;
        // Tells whether the thing placed at the path is still of its own kind, so a store that
        // replaced the folder or link with a file would be caught.
        std::function<bool(const QFileInfo &)> intact;
        std::function<void()> mend; // makes the path readable, holding {"kept": 1, "a": 0}
    } cases[] = {
        {"folder", [&] { ASSERT_TRUE(QDir().mkpath(path())); }, u"is a folder, not a file"_s,
         [](const QFileInfo &at) { return at.isDir(); },
         [&] {
             // The folder occupies the path itself and has to go before a file can be written
             // there.
             ASSERT_TRUE(QDir(path()).removeRecursively());
             writeRaw(PlistFile::toXml(dictOf({{u"kept"_s, 1}, {u"a"_s, 0}})));
         }},
        {"symbolic link that leads nowhere",
         [&] {
             QDir().mkpath(m_dir.filePath(u"Glowmere"_s));
             ASSERT_TRUE(QFile::link(target, path()));
         },
         u"is a symbolic link to %1, which does not exist"_s.arg(target),
         [](const QFileInfo &at) { return at.isSymLink(); },
         [&] {
             const PlistDict held = dictOf({{u"kept"_s, 1}, {u"a"_s, 0}});
             // Writes to the link's target and leaves the link alone, so the path becomes readable
             // through it.
             ASSERT_TRUE(PlistFile::writeFileAtomically(target, PlistFile::toXml(held)));
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        c.place();
        StderrCapture log;
        UserDefaults defaults(path());
        EXPECT_TRUE(defaults.unreadableReason().contains(c.reason)) << defaults.unreadableReason().toStdString();
        QSignalSpy failed(&defaults, &UserDefaults::saveFailed);
        // False means not saved, not refused: the value still takes effect in memory, as the check
        // for 1 below shows.
        EXPECT_FALSE(defaults.setValue(u"a"_s, 1));
        EXPECT_FALSE(defaults.setValue(u"b"_s, 2));
        EXPECT_TRUE(log.text().contains(c.reason));
        // One announcement for each of the two changes; the reason is not reported just once.
        ASSERT_EQ(failed.count(), 2);
        EXPECT_EQ(failed.at(0).at(0).toString(), path());
        EXPECT_TRUE(failed.at(0).at(1).toString().contains(c.reason)) << failed.at(0).at(1).toString().toStdString();
        EXPECT_EQ(defaults.integerForKey(u"a"_s), 1); // in effect for the run
        EXPECT_TRUE(c.intact(QFileInfo(path())));
        // A single entry means that nothing was moved aside and no temporary file was left next to
        // the path.
        EXPECT_EQ(folderEntries(), QStringList{u"Glowmere.plist"_s});
        EXPECT_EQ(defaults.saveCount(), 0u);

        c.mend();
        QSignalSpy changed(&defaults, &UserDefaults::valueChanged);
        // This change makes the store try the path again. The file gives kept = 1 and a = 0, then
        // the run's own a = 1 and b = 2 go on top, and c = 3 is added.
        EXPECT_TRUE(defaults.setValue(u"c"_s, 3));
        EXPECT_TRUE(defaults.unreadableReason().isEmpty());
        const PlistDict all = dictOf({{u"kept"_s, 1}, {u"a"_s, 1}, {u"b"_s, 2}, {u"c"_s, 3}});
        EXPECT_EQ(defaults.storedSnapshot(), all);
        EXPECT_EQ(UserDefaults(path()).storedSnapshot(), all);
        // "a" and "b" already had these values for anyone asking the store, so they are not
        // signalled now. The file's 0 for "a" never shows.
        EXPECT_EQ(changed.count(), 2) << "\"kept\" from the file, and \"c\"";
        // For the link this removes the link itself, and the next line removes its target, so the
        // next round starts with nothing at the path.
        QFile::remove(path());
        QFile::remove(target);
    }
}

TEST_F(UserDefaultsTest, ANamedPipeAtThePathIsNotWaitedOn)
{
    QDir().mkpath(m_dir.filePath(u"Glowmere"_s));
    const GuardedFifo fifo(path());
    ASSERT_TRUE(fifo.made());
    QElapsedTimer clock;
    // Opening a named pipe for reading normally blocks until some writer opens it, so a store that
    // simply opened the path could hang here. Both the opening and the later change, which tries
    // the path again, must fit in the 2 seconds.
    clock.start();
    std::optional<UserDefaults> defaults;
    defaults.emplace(path());
    EXPECT_LT(clock.elapsed(), 2000);
    EXPECT_TRUE(defaults->unreadableReason().contains(u"is a named pipe, not a file"_s))
        << defaults->unreadableReason().toStdString();
    EXPECT_FALSE(defaults->setValue(u"a"_s, 1));
    EXPECT_LT(clock.elapsed(), 2000);
    // Still present but not a regular file: the failed change did not put a file in place of the
    // pipe.
    EXPECT_TRUE(QFileInfo(path()).exists() && !QFileInfo(path()).isFile());
}

TEST_F(UserDefaultsTest, RefusesValuesThatCannotBeSavedAndAnnouncesFailedSaves)
{
    UserDefaults defaults(path());
    defaults.setValue(u"presets"_s, u"before"_s);
    PlistArray cycle;
    cycle.append(cycle);
    PlistArray withNull;
    // A null given directly to setValue() means removal, but inside an array it has no such
    // meaning and cannot be saved, so the value is refused.
    withNull.append(PlistValue());
    StderrCapture log;
    QSignalSpy failed(&defaults, &UserDefaults::saveFailed);
    EXPECT_FALSE(defaults.setValue(u"presets"_s, cycle));
    EXPECT_FALSE(defaults.setValue(u"presets"_s, withNull));
    // Registered values go through the same kind of check. This one is logged as not registered,
    // and its key then answers null.
    defaults.registerDefaults(dictOf({{u"loop"_s, cycle}}));
    cycle.clear();
    EXPECT_EQ(defaults.stringForKey(u"presets"_s), u"before"_s);
    EXPECT_TRUE(defaults.value(u"loop"_s).isNull());
    EXPECT_EQ(onDisk(), dictOf({{u"presets"_s, u"before"_s}}));

    // The folder turns into a file: the save fails and is announced, the value lives on
    // in memory, and the next change saves it once the folder is back.
    ASSERT_TRUE(QDir(m_dir.filePath(u"Glowmere"_s)).removeRecursively());
    // A plain file with the folder's name makes it impossible to create the folder again, so the
    // next save has nowhere to go.
    QFile blocker(m_dir.filePath(u"Glowmere"_s));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // Unlike the refused values above, this one is valid and only its save fails. It therefore
    // replaces "before" in memory while the call still returns false.
    EXPECT_FALSE(defaults.setValue(u"presets"_s, u"after"_s));
    const QString logged = log.text();
    EXPECT_EQ(defaults.stringForKey(u"presets"_s), u"after"_s);
    EXPECT_EQ(logged.count(u"not stored"_s), 2) << logged.toStdString();
    EXPECT_TRUE(logged.contains(u"not registered"_s)) << logged.toStdString();
    EXPECT_TRUE(logged.contains(u"could not save \"presets\""_s)) << logged.toStdString();
    ASSERT_EQ(failed.count(), 3); // the two refused values, and the save
    EXPECT_EQ(failed.at(2).at(0).toString(), path());
    // The message must name the place that blocked the save, which is the folder and not just the
    // file.
    EXPECT_TRUE(failed.at(2).at(1).toString().contains(m_dir.filePath(u"Glowmere"_s)));

    ASSERT_TRUE(QFile::remove(m_dir.filePath(u"Glowmere"_s)));
    // Changing an unrelated key is enough: a save writes the whole stored state, so "after"
    // reaches the disk together with "other".
    EXPECT_TRUE(defaults.setValue(u"other"_s, 1));
    EXPECT_EQ(onDisk(), dictOf({{u"presets"_s, u"after"_s}, {u"other"_s, 1}}));
}

TEST_F(UserDefaultsTest, AChangeThatChangesNothingWritesNothing)
{
    UserDefaults defaults(path());
    PlistArray presets;
    presets.append(dictOf({{u"name"_s, u"Evening"_s}}));
    ASSERT_TRUE(defaults.setValue(u"presets"_s, presets));
    ASSERT_EQ(defaults.saveCount(), 1u);
    QSignalSpy changed(&defaults, &UserDefaults::valueChanged);
    // A separate array with equal contents, so the store has to compare by value; comparing
    // handles would take it for a change.
    PlistArray same;
    same.append(dictOf({{u"name"_s, u"Evening"_s}}));
    EXPECT_TRUE(defaults.setValue(u"presets"_s, same));
    EXPECT_TRUE(defaults.removeValue(u"never stored"_s));
    // Neither entry changes anything: one equals what is stored, and the other removes a key that
    // is not there. Such calls count as successes but cause no save and no signal.
    EXPECT_TRUE(defaults.setValues(dictOf({{u"presets"_s, same}, {u"absent"_s, PlistValue()}})));
    EXPECT_EQ(defaults.saveCount(), 1u);
    EXPECT_EQ(changed.count(), 0);

    // Sixteen values in one change are one write.
    PlistDict sixteen;
    for (int i = 0; i < 16; ++i)
        sixteen.insert(u"f%1clip"_s.arg(i), u"none"_s);
    EXPECT_TRUE(defaults.setValues(sixteen));
    EXPECT_EQ(defaults.saveCount(), 2u);
    // Signals are sent per key even though the save is shared, so one write goes with sixteen
    // signals.
    EXPECT_EQ(changed.count(), 16);
}

// With 100,000 presets the XML would be larger than the reader takes: the file is
// written in binary, and read back whole.
TEST_F(UserDefaultsTest, WhatIsWrittenAtTheSizeLimitIsReadBack)
{
    PlistArray presets;
    for (int i = 0; i < 100'000; ++i) {
        PlistArray strips;
        strips.append(dictOf({{u"id"_s, u"d073d5%1"_s.arg(i % 1000, 6, 10, QChar(u'0'))},
                              {u"brightness"_s, i % 256},
                              {u"onoff"_s, true}}));
        // Pads the index to ten digits, giving fourteen in all: 42 becomes "20240000000042". Every
        // preset thus has a text of its own.
        const QString stamp = u"2024%1"_s.arg(i, 10, 10, QChar(u'0'));
        presets.append(dictOf({{u"name"_s, u"Preset number %1"_s.arg(i)},
                               {u"ID"_s, stamp},
                               {u"integerId"_s, stamp},
                               {u"strips"_s, strips}}));
    }
    QString tooLarge;
    // Establishes the premise of the test: as XML these presets go past the size limit, and
    // toXml() then returns nothing and fills in the message. If the entries became smaller, the
    // checks below would no longer exercise the switch to binary.
    ASSERT_TRUE(PlistFile::toXml(presets, &tooLarge).isEmpty());
    ASSERT_TRUE(tooLarge.contains(u"more than the 33554432"_s)) << tooLarge.toStdString();
    {
        UserDefaults defaults(path());
        ASSERT_TRUE(defaults.setValue(u"presets"_s, presets));
    }
    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.read(8), QByteArray("bplist00"));
    file.close();
    UserDefaults again(path());
    // An empty path here means that the file was accepted on opening; a refused file would have
    // been moved aside and the store would start empty.
    EXPECT_TRUE(again.movedAsidePath().isEmpty()) << again.movedAsideReason().toStdString();
    // Compares inside EXPECT_TRUE because EXPECT_EQ would print both arrays on a failure, with
    // 100,000 presets each.
    EXPECT_TRUE(again.arrayForKey(u"presets"_s) == presets);
}

// A change past what could be read back is refused whole, and announced; what was
// stored stays, on disk too.
TEST_F(UserDefaultsTest, AChangeThatCouldNotBeReadBackIsRefused)
{
    UserDefaults defaults(path());
    ASSERT_TRUE(defaults.setValue(u"kept"_s, 1));
    PlistArray many;
    // The bound is inclusive, so the array gets one item more than maxObjects: 0 to 1,000,000
    // makes 1,000,001 values.
    for (qint64 i = 0; i <= PlistReadLimits{}.maxObjects; ++i)
        many.append(i);
    const struct {
        const char *name;
        // The data case has exactly maxBytes bytes of content, so whatever the file format adds
        // around it takes the file over the limit.
        PlistValue value;
        QString reason;
    } cases[] = {
        {"too many values", many, u"more than 1000000 values"_s},
        {"too many bytes", QByteArray(PlistReadLimits{}.maxBytes, 'x'), u"more than the 33554432"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QSignalSpy failed(&defaults, &UserDefaults::saveFailed);
        EXPECT_FALSE(defaults.setValue(u"big"_s, c.value));
        // The change of "kept" to 2 would be fine alone; it must be dropped with the oversized
        // value, which the checks for 1 confirm.
        EXPECT_FALSE(defaults.setValues(dictOf({{u"big"_s, c.value}, {u"kept"_s, 2}})));
        ASSERT_EQ(failed.count(), 2);
        EXPECT_TRUE(failed.at(0).at(1).toString().contains(c.reason)) << failed.at(0).at(1).toString().toStdString();
        EXPECT_TRUE(failed.at(0).at(1).toString().contains(u"the change was not made"_s));
        EXPECT_EQ(defaults.storedSnapshot(), dictOf({{u"kept"_s, 1}}));
        EXPECT_EQ(onDisk(), dictOf({{u"kept"_s, 1}}));
    }
}

TEST_F(UserDefaultsTest, TheFileOnDiskIsAlwaysWhole)
{
    UserDefaults defaults(path());
    // Builds a value that can be checked from within: n is stored next to a list of n entries, so
    // a mixture of two versions does not add up.
    auto state = [](int n) {
        PlistArray list;
        for (int i = 0; i < n; ++i)
            list.append(u"entry number %1, long enough to take a while to write"_s.arg(i));
        return dictOf({{u"n"_s, n}, {u"list"_s, list}});
    };
    // Saved before the reader thread starts, as its first read would otherwise find no file and
    // count as broken.
    defaults.setValue(u"state"_s, state(0));
    std::atomic<bool> done{false};
    std::atomic<int> reads{0};
    std::atomic<int> broken{0};
    std::thread reader([&] {
        while (!done.load()) {
            // Each version on disk holds "n" and a list of exactly n entries.
            const PlistReadResult read = PlistFile::readFile(path());
            const PlistDict saved = read.value.toDict().dict(u"state"_s);
            if (!read.ok() || saved.array(u"list"_s).size() != saved.integer(u"n"_s))
                ++broken;
            ++reads;
        }
    });
    for (int n = 1; n <= 200; ++n)
        defaults.setValue(u"state"_s, state(n));
    // Set only after the last save, so the reader overlaps with the writing throughout. The join
    // must come before the counters are judged.
    done = true;
    reader.join();
    EXPECT_GT(reads.load(), 0);
    EXPECT_EQ(broken.load(), 0);
    EXPECT_EQ(onDisk().dict(u"state"_s).integer(u"n"_s), 200);
    EXPECT_EQ(folderEntries(), QStringList{u"Glowmere.plist"_s}); // no temporary files left
}

TEST_F(UserDefaultsTest, ReadersAndWritersOnManyThreads)
{
    UserDefaults defaults(path());
    // Gives readers a matching pair (0 and 0) before any writer has stored one.
    defaults.registerDefaults(dictOf({{u"pair"_s, dictOf({{u"a"_s, 0}, {u"b"_s, 0}})}}));
    std::atomic<int> mismatches{0};
    std::atomic<bool> done{false};
    std::vector<std::thread> threads;
    for (int w = 0; w < 2; ++w) {
        threads.emplace_back([&, w] {
            for (int i = 1; i <= 100; ++i) {
                // Keeps the writers' numbers apart: writer 0 uses 1 to 100 and writer 1 uses 1001
                // to 1100. A pair mixed from both writers can therefore never look equal.
                const int n = w * 1000 + i;
                defaults.setValue(u"pair"_s, dictOf({{u"a"_s, n}, {u"b"_s, n}}));
                defaults.setValue(u"writer%1"_s.arg(w), n);
            }
        });
    }
    for (int r = 0; r < 4; ++r) {
        threads.emplace_back([&] {
            while (!done.load()) {
                // Takes both numbers in one call. Two separate reads could fall on either side of
                // a write and differ without any fault in the store.
                PlistDict pair = defaults.dictionaryForKey(u"pair"_s);
                if (pair.integer(u"a"_s) != pair.integer(u"b"_s))
                    ++mismatches;
                pair.insert(u"a"_s, -1); // a reader's copy is its own
                (void)defaults.storedSnapshot();
                (void)defaults.integerForKey(u"writer0"_s);
            }
        });
    }
    // The first two threads are the writers and end by themselves. The readers run until done is
    // set, so joining one of them before that would wait for ever.
    threads[0].join();
    threads[1].join();
    done = true;
    for (size_t t = 2; t < threads.size(); ++t)
        threads[t].join();
    EXPECT_EQ(mismatches.load(), 0);
    EXPECT_EQ(defaults.integerForKey(u"writer0"_s), 100);
    EXPECT_EQ(defaults.integerForKey(u"writer1"_s), 1100);
    // The last save holds the last state.
    EXPECT_EQ(onDisk(), defaults.storedSnapshot());
}

TEST(UserDefaultsStandard, LivesInTheConfigFolderAndDrivesTheLogLevel)
{
    // This object is shared by the whole process, so what the test stores or registers in it
    // outlives the test unless it is undone.
    UserDefaults &defaults = UserDefaults::standard();
    EXPECT_EQ(&defaults, &UserDefaults::standard());
    EXPECT_EQ(defaults.filePath(), QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                                       + u"/Glowmere/Glowmere.plist"_s);
    EXPECT_TRUE(defaults.filePath().startsWith(qEnvironmentVariable("XDG_CONFIG_HOME")));

    // Remembered so that the last line can bring the level back for tests that run afterwards.
    const int before = Log::verbosity();
    defaults.registerDefaults(dictOf({{u"verbosity"_s, 1}}));
    EXPECT_EQ(Log::verbosity(), 1);
    defaults.setValue(u"verbosity"_s, 3);
    EXPECT_EQ(Log::verbosity(), 3);
    defaults.setValue(u"verbosity"_s, u"2"_s);
    EXPECT_EQ(Log::verbosity(), 2);
    // The level is an int, so a larger stored number must be capped. Plain truncation of this
    // value to 32 bits would give -1.
    defaults.setValue(u"verbosity"_s, std::numeric_limits<qint64>::max());
    EXPECT_EQ(Log::verbosity(), std::numeric_limits<int>::max());
    defaults.removeValue(u"verbosity"_s);
    EXPECT_EQ(Log::verbosity(), 1); // back to the registered value

    // A private store leaves the log level alone.
    QTemporaryDir dir;
    UserDefaults other(dir.filePath(u"Other.plist"_s));
    // Uses the same key in a store at another path: only the standard store is tied to the log
    // level, which stays at 1.
    other.setValue(u"verbosity"_s, 3);
    EXPECT_EQ(Log::verbosity(), 1);
    // No stored verbosity is left at this point, so registering the earlier level is enough to
    // make it the effective one again.
    defaults.registerDefaults(dictOf({{u"verbosity"_s, before}}));
}
