/*
 * Checks how stored settings and hooks steer the shell: whether the window leaves the taskbar,
 * which host the web pages use, when location updates start, and how the version text is built.
 * The settings tests write to a property list in a temporary directory and read the outcome
 * through the code under test. Outside effects are replaced by callbacks that record or refuse, so
 * no browser opens and no position source of the system is used.
 */
#include "app/LocationServices.h"
#include "app/ProcessMode.h"
#include "foundation/UserDefaults.h"
#include "update/BundleVersion.h"
#include "update/WebPages.h"

#include <gtest/gtest.h>

#include <QGeoPositionInfoSource>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace {

class ShellSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_defaults = std::make_unique<UserDefaults>(m_dir.filePath(u"Glowmere.plist"_s));
    }
    // Declared before the defaults, so the directory outlives the object that works on a file in
    // it.
    QTemporaryDir m_dir;
    std::unique_ptr<UserDefaults> m_defaults;
};

TEST_F(ShellSettingsTest, HideDockIconTakesTheWindowOutOfTheTaskbarOnlyWithATray)
{
    struct Case
    {
        PlistValue stored; // null: absent
        bool tray;
        ProcessMode mode;
        bool toolWindow;
    };
    // The text YES counts as true. In the last row the mode is still MenuBarOnly, but without a
    // tray the window keeps its normal type, as the user would have no other way to reach it.
    const Case cases[] = {
        {PlistValue(), true, ProcessMode::Foreground, false},
        {PlistValue(false), true, ProcessMode::Foreground, false},
        {PlistValue(true), true, ProcessMode::MenuBarOnly, true},
        {PlistValue(u"YES"_s), true, ProcessMode::MenuBarOnly, true},
        {PlistValue(true), false, ProcessMode::MenuBarOnly, false}, // no tray: keep the window
    };
    // A registered YES is not the user's choice.
    PlistDict registered;
    registered.insert(u"hideDockIcon"_s, PlistValue(true));
    m_defaults->registerDefaults(registered);
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.stored.toBool() << (c.stored.isNull() ? " absent" : "")
                                        << (c.tray ? " tray" : " no tray"));
        // With null stored, an ordinary lookup would fall back to the registered YES; the first
        // row expects Foreground, so the mode must come from the user's own value.
        m_defaults->setValue(u"hideDockIcon"_s, c.stored);
        const ProcessMode mode = processModeFromDefaults(*m_defaults);
        EXPECT_EQ(mode, c.mode);
        // A new window for each row keeps the type set by one case out of the next.
        QWidget window;
        applyProcessMode(mode, &window, c.tray);
        EXPECT_EQ(window.windowType() == Qt::Tool, c.toolWindow);
    }
}

TEST_F(ShellSettingsTest, WebPagesUseTheHostSettingAndRefuseOneThatChangesThePath)
{
    // The callback holds a reference to this list, so it is declared before the pages and outlives
    // them.
    QList<QUrl> opened;
    WebPages pages(*m_defaults, [&opened](const QUrl &url) {
        opened << url;
        return true;
    });
    struct Case
    {
        const char16_t *host; // null: absent
        const char16_t *manual;
    };
    const Case cases[] = {
        {nullptr, u"https://www.glowmere.app/mac/Glowmere/manual/index.html"},
        {u"help.example.org", u"https://help.example.org/mac/Glowmere/manual/index.html"},
        {u" 127.0.0.1:8443 ", u"https://127.0.0.1:8443/mac/Glowmere/manual/index.html"},
        {u"", u"https://www.glowmere.app/mac/Glowmere/manual/index.html"},
        {u"evil.example/x?", u"https://www.glowmere.app/mac/Glowmere/manual/index.html"},
        {u"user@evil.example", u"https://www.glowmere.app/mac/Glowmere/manual/index.html"},
        {u"bad host", u"https://www.glowmere.app/mac/Glowmere/manual/index.html"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.host ? QString::fromUtf16(c.host).toStdString() : "absent");
        // The pages object was made before this change, so the host must be looked up at each
        // request and not kept from construction.
        m_defaults->setValue(WebPages::hostKey(), c.host ? PlistValue(QString::fromUtf16(c.host)) : PlistValue());
        EXPECT_EQ(pages.manualUrl().toString(), QString::fromUtf16(c.manual));
    }

    m_defaults->setValue(WebPages::hostKey(), PlistValue(u"help.example.org"_s));
    EXPECT_TRUE(pages.visitHelp());
    EXPECT_TRUE(pages.visitHome());
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[0].toString(), u"https://help.example.org/mac/Glowmere/manual/index.html"_s);
    EXPECT_EQ(opened[1].toString(), u"https://help.example.org/mac/Glowmere/"_s);

    // The visit methods pass on the opener's answer, so a failed opening reaches the caller.
    WebPages refused(*m_defaults, [](const QUrl &) { return false; });
    EXPECT_FALSE(refused.visitHome());
}

// A position source that makes no contact with any location service.
class StillSource final : public QGeoPositionInfoSource
{
public:
    explicit StillSource(QObject *parent) : QGeoPositionInfoSource(parent) {}
    void setUpdateInterval(int) override {}
    QGeoPositionInfo lastKnownPosition(bool) const override { return {}; }
    PositioningMethods supportedPositioningMethods() const override { return AllPositioningMethods; }
    int minimumUpdateInterval() const override { return 0; }
    Error error() const override { return NoError; }
    // Starting is the one call that leaves a trace here, for the test to count.
    void startUpdates() override { ++started; }
    void stopUpdates() override {}
    void requestUpdate(int) override {}
    int started = 0;
};

TEST(LocationServicesTest, StartsOnceAndOnlyWhenASchedulesNeedsIt)
{
    LocationServices location;
    int made = 0;
    location.setSourceMaker([&made](QObject *parent) {
        ++made;
        // The source is parented to the object passed in, which then deletes it under Qt's
        // ownership rules.
        return new StillSource(parent);
    });
    location.startIfRequired(); // the default hook: no schedule needs a position
    EXPECT_EQ(made, 0);
    EXPECT_EQ(location.source(), nullptr);

    bool required = true;
    location.setRequiresLocation([&required] { return required; });
    // The spy is attached before the first start, or it would miss the signal.
    QSignalSpy started(&location, &LocationServices::sourceStarted);
    // The first call goes through the condition and the second turns the source on directly; the
    // second must find the existing source and neither make nor start another.
    location.startIfRequired();
    location.turnOnLocationManagerIfNecessary();
    EXPECT_EQ(made, 1);
    ASSERT_NE(location.source(), nullptr);
    // The cast holds because the maker above creates nothing but StillSource objects.
    EXPECT_EQ(static_cast<StillSource *>(location.source())->started, 1);
    EXPECT_EQ(started.size(), 1);
}

TEST(LocationServicesTest, NoSourceAvailableLeavesItOffAndTriesAgainNextTime)
{
    LocationServices location;
    int asked = 0;
    location.setSourceMaker([&asked](QObject *) -> QGeoPositionInfoSource * {
        ++asked;
        return nullptr;
    });
    // A null source is not remembered as a final answer: each call asks the maker again, so two
    // calls give two requests.
    location.turnOnLocationManagerIfNecessary();
    location.turnOnLocationManagerIfNecessary();
    EXPECT_EQ(location.source(), nullptr);
    EXPECT_EQ(asked, 2);
}

} // namespace

TEST(BundleVersionTest, ReadsReleaseThenBuildInBrackets)
{
    // Three dotted numbers, a space and a build without blanks in brackets, as in "1.2.3 (45)".
    EXPECT_TRUE(QRegularExpression(u"^\\d+\\.\\d+\\.\\d+ \\(\\S+\\)$"_s).match(bundleVersionNumber()).hasMatch())
        << bundleVersionNumber().toStdString();
    // The opening bracket is part of the prefix, so the short version must be the entire text
    // before it; "1.2" would not pass for "1.2.3 (45)".
    EXPECT_TRUE(bundleVersionNumber().startsWith(bundleShortVersion() + u" ("_s));
}
