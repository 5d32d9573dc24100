/*
 * Checks the values that apply when the user has stored nothing, and the cap on a stored
 * verbosity. The tables are compared row by row with expected keys, values and types, then
 * registered on a settings object to show that they answer reads but stay out of the file.
 * Persistence is tested by opening a second UserDefaults on the same path, which knows only what
 * the first one wrote.
 */
#include "settings/RegisteredDefaults.h"

#include "foundation/UserDefaults.h"
#include "update/UpdateWindowController.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <optional>
#include <span>

using namespace Qt::StringLiterals;

namespace {

using Type = PlistValue::Type;

// The type is stated beside the value so that a change of kind, such as text "30" becoming the
// integer 30, is reported by itself.
struct Registered
{
    QString key;
    PlistValue value;
    Type type;
};

// The values as the settings' readers expect them, with the type each is registered
// as: a few are text that their readers take as numbers.
const Registered expectedApplicationDefaults[] = {
    {u"transitionMins"_s, u"30"_s, Type::String},
    {u"presetTransition"_s, u"0.5"_s, Type::String},
    {u"silenceWarnings"_s, u"1"_s, Type::String},
    {u"sunrisetype"_s, u"0"_s, Type::String},
    {u"dayornight"_s, u"0"_s, Type::String},
    {u"GCSelectedWeekday"_s, u"64"_s, Type::String},
    {u"GCShowWeek"_s, 0, Type::Integer},
    {u"makeLightStrips"_s, true, Type::Boolean},
    {u"heartbeatSpeed"_s, 1.0, Type::Real},
    {u"scrollToDimTrackingSpeed"_s, 2.0, Type::Real},
    {u"defaultTransition"_s, 0.4, Type::Real},
    {u"exportPresets"_s, true, Type::Boolean},
    {u"exportSchedules"_s, true, Type::Boolean},
    {u"exportEffects"_s, true, Type::Boolean},
    {u"exportHotkeys"_s, true, Type::Boolean},
    {u"groupPowerStateBasedOn"_s, 1, Type::Integer},
    {u"groupOnOffChangesSettings"_s, false, Type::Boolean},
};

class RegisteredDefaultsTest : public ::testing::Test
{
protected:
    QString path() const { return m_dir.filePath(u"Glowmere.plist"_s); }

    QTemporaryDir m_dir;
};

// Works in both directions: the loop finds rows that are wrong or absent, and the comparison of
// the key lists at the end finds keys in the table that no row expects.
void expectTable(const PlistDict &actual, std::span<const Registered> expected)
{
    QStringList keys;
    for (const Registered &row : expected) {
        keys.append(row.key);
        const PlistValue value = actual.value(row.key);
        EXPECT_EQ(value.type(), row.type) << row.key.toStdString();
        EXPECT_TRUE(value == row.value) << row.key.toStdString() << " is " << value.toString().toStdString();
    }
    // The expected rows follow no alphabetical order, while the keys of the dictionary are
    // compared as a sorted list.
    keys.sort();
    EXPECT_EQ(actual.keys(), keys);
}

TEST_F(RegisteredDefaultsTest, TablesHoldExactlyTheRegisteredValuesAndTypes)
{
    expectTable(RegisteredDefaults::applicationDefaults(), expectedApplicationDefaults);
    const Registered updateCheck[] = {{u"automaticUpdateCheck"_s, true, Type::Boolean}};
    expectTable(UpdateWindowController::updateCheckDefaults(), updateCheck);
}

TEST_F(RegisteredDefaultsTest, RegisteredValuesApplyUntilTheUserStoresOneAndNeverReachTheFile)
{
    {
        UserDefaults defaults(path());
        RegisteredDefaults::registerApplicationDefaults(defaults);
        UpdateWindowController::registerUpdateCheckDefaults(defaults);
        EXPECT_TRUE(defaults.storedSnapshot().isEmpty());

        // Registered as the text "0.5" and "64" on the next line, yet the typed readers turn both
        // into numbers.
        EXPECT_EQ(defaults.doubleForKey(u"presetTransition"_s), 0.5);
        EXPECT_EQ(defaults.integerForKey(u"GCSelectedWeekday"_s), 64);
        EXPECT_TRUE(defaults.boolForKey(u"automaticUpdateCheck"_s));
        EXPECT_DOUBLE_EQ(defaults.doubleForKey(u"defaultTransition"_s), 0.4);

        defaults.setValue(u"heartbeatSpeed"_s, 2.5);
        EXPECT_EQ(defaults.doubleForKey(u"heartbeatSpeed"_s), 2.5);
    }
    // A later run sees only what the user stored.
    UserDefaults reread(path());
    EXPECT_EQ(reread.storedSnapshot().keys(), QStringList{u"heartbeatSpeed"_s});
    // Nothing is registered on this second object, so a null here shows that the registered true
    // was never written.
    EXPECT_TRUE(reread.value(u"exportPresets"_s).isNull());
}

TEST_F(RegisteredDefaultsTest, StoredVerbosityOfTwoOrMoreIsLoweredToOne)
{
    struct Case
    {
        // Empty means that the key is not stored at all; an empty result in the other field means
        // that it must still be absent afterwards.
        std::optional<PlistValue> stored;
        std::optional<qint64> after;
    };
    // Only values of two or more change: 3, 2.5 and the text "5" all become 1, while 1, 0 and -4
    // are kept as they are.
    const Case cases[] = {
        {PlistValue(3), 1},        {PlistValue(2), 1}, {PlistValue(1), 1},
        {PlistValue(0), 0},        {PlistValue(-4), -4}, {PlistValue(u"5"_s), 1},
        {PlistValue(2.5), 1},      {std::nullopt, std::nullopt},
    };
    for (const Case &c : cases) {
        // The cases share one path, so the file of the previous case goes first; otherwise the
        // absent case would find a verbosity left by 2.5.
        QFile::remove(path());
        UserDefaults defaults(path());
        if (c.stored)
            defaults.setValue(u"verbosity"_s, *c.stored);
        const std::string label = c.stored ? c.stored->toString().toStdString() : "absent";

        RegisteredDefaults::capStoredVerbosity(defaults);

        if (!c.after) {
            EXPECT_FALSE(defaults.isStored(u"verbosity"_s)) << label;
            continue;
        }
        EXPECT_EQ(defaults.integerForKey(u"verbosity"_s), *c.after) << label;
        // A fresh object reads the file again, which shows that the lowered value was saved and
        // not just held in memory.
        EXPECT_EQ(UserDefaults(path()).integerForKey(u"verbosity"_s), *c.after) << label << " on disk";
    }
}

} // namespace
