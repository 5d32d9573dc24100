/*
 * Runs the fetching of sunrise and sunset times against an HTTP server on this computer. The
 * keeper sends the stored position, turns the UTC times of the reply into local "hh:mm" texts and
 * stores them; the daily check then also moves linked schedules to them and writes the stamp
 * dailyChecksLastPerformed. That stamp is the state most tests turn on: a recent one holds a fetch
 * back, and a plain fetch does not write it. The remaining tests cover the reading of replies and
 * addresses by themselves, and the box in which the user sees and enters the position.
 */
#include "tests/schedules/ScheduleFixture.h"
#include "tests/support/LoopbackHttpServer.h"

#include "schedules/LocationBox.h"
#include "schedules/SunTimes.h"

#include <QDoubleSpinBox>
#include <QGeoPositionInfoSource>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSignalSpy>

using namespace Qt::StringLiterals;

namespace {

using Outcome = SunTimesKeeper::FetchOutcome;

// Wednesday 12 June 2024: London keeps summer time (UTC+1).
const QDate Wednesday(2024, 6, 12);

// A reply of the service, every time in UTC as it writes them.
const QByteArray Reply = R"({"results":{"sunrise":"3:43:05 AM","sunset":"8:18:21 PM","solar_noon":"12:00:43 PM",)"
                         R"("day_length":"16:35:16","civil_twilight_begin":"2:57:40 AM",)"
                         R"("civil_twilight_end":"9:03:46 PM","nautical_twilight_begin":"1:39:10 AM",)"
                         R"("nautical_twilight_end":"10:22:16 PM","astronomical_twilight_begin":"12:10:01 AM",)"
                         R"("astronomical_twilight_end":"11:50:00 PM"},"status":"OK","tzid":"UTC"})";

// The clock, the defaults and the server are shared by the whole of a test. The server's list of
// requests keeps growing, so tests with several rounds compare it with an earlier count.
class SunTimesTest : public ScheduleFixture
{
protected:
    // Leaves all that a successful fetch needs: a host setting that points at the local server, a
    // usable reply and a position. Tests then take away or spoil the part they are about.
    SunTimesTest()
    {
        clock.setLocal(Wednesday, QTime(10, 0));
        server.answer(200, Reply);
        defaults.setValue(SunTimes::HostKey, server.base());
        defaults.setValue(u"latitude"_s, 51.5074);
        defaults.setValue(u"longitude"_s, -0.1278);
    }

    // Waits for a fetch under way to end; nothing when none was started.
    std::optional<Outcome> settle(QSignalSpy &spy)
    {
        // Some outcomes, such as Skipped or a missing position, can be signalled before this is
        // reached. Waiting regardless would then last the full ten seconds for a signal that has
        // already come.
        if (spy.isEmpty() && sunTimes.isFetchingSunTimes())
            spy.wait(10000);
        if (spy.isEmpty())
            return std::nullopt;
        // Taken out of the spy, so one signal cannot be counted twice.
        return spy.takeLast().at(0).value<Outcome>();
    }
    std::optional<Outcome> fetch()
    {
        // The spy has to exist before the call, as the outcome may be signalled from within it.
        QSignalSpy spy(&sunTimes, &SunTimesKeeper::sunTimesFetchFinished);
        sunTimes.fetchSunriseSunetTimes();
        return settle(spy);
    }
    // An empty result means that the check saw no reason to fetch, which is different from a fetch
    // that failed.
    std::optional<Outcome> check()
    {
        QSignalSpy spy(&sunTimes, &SunTimesKeeper::sunTimesFetchFinished);
        sunTimes.checkDailyTimes();
        return settle(spy);
    }
    QStringList storedTimes() const
    {
        return {defaults.stringForKey(u"sunrise"_s), defaults.stringForKey(u"sunset"_s)};
    }
    // On and off at any times the test likes: the daily check overwrites both, on with sunset and
    // off with sunrise.
    std::shared_ptr<Action> linked(const QString &on, const QString &off, bool enabled = true)
    {
        return add({{u"action"_s, 0}, {u"linksunrisesunset"_s, true}, {u"ontime"_s, on}, {u"offtime"_s, off},
                    {u"enabled"_s, enabled}});
    }

    LoopbackHttpServer server;
};

TEST_F(SunTimesTest, AsksForTheStoredPositionWithADecimalPointWhateverTheLocale)
{
    const QLocale before;
    // German writes a comma as the decimal sign. A request built with the locale would ask for
    // 51,507400.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const auto outcome = fetch();
    // The default locale holds for the whole process, so it is put back before anything is
    // checked.
    QLocale::setDefault(before);
    EXPECT_EQ(outcome, Outcome::Stored);
    EXPECT_EQ(server.requests(), QStringList{u"/json?lat=51.507400&lng=-0.127800"_s});
}

TEST_F(SunTimesTest, TheSunriseTypeChoosesWhichPairOfTimesIsStored)
{
    struct Row
    {
        PlistValue type; // null: absent
        QStringList stored;
    };
    // The type may be stored as text or as a number. The UTC times gain one hour and lose their
    // seconds without rounding: 2:57:40 AM becomes 03:57, not 03:58. Dusk at 11:50 PM wraps past
    // midnight to 00:50.
    const Row rows[] = {
        {PlistValue(), {u"04:43"_s, u"21:18"_s}},
        {u"0"_s, {u"04:43"_s, u"21:18"_s}},
        {u"1"_s, {u"03:57"_s, u"22:03"_s}},
        {2, {u"02:39"_s, u"23:22"_s}},
        // Astronomical dusk falls after midnight local time.
        {u"3"_s, {u"01:10"_s, u"00:50"_s}},
    };
    for (const Row &row : rows) {
        // Cleared for each row, so that the times of the row before cannot pass for a result.
        defaults.removeValue(u"sunrise"_s);
        defaults.removeValue(u"sunset"_s);
        defaults.setValue(u"sunrisetype"_s, row.type);
        EXPECT_EQ(fetch(), Outcome::Stored);
        EXPECT_EQ(storedTimes(), row.stored) << row.type.toString().toStdString();
    }
    // There is no pair of times for type 7. The fetch fails, and the times of the last row stay.
    defaults.setValue(u"sunrisetype"_s, u"7"_s);
    EXPECT_EQ(fetch(), Outcome::Failed);
    EXPECT_EQ(storedTimes(), rows[4].stored);
}

TEST_F(SunTimesTest, TheZoneOffsetAppliesInFullInHalfAndQuarterHourZones)
{
    struct Row
    {
        const char *zone;
        QDate date;
        QString utc;
        QString local;
    };
    // Offsets of +5:30, +5:45, and -3:30 in winter or -2:30 in summer. In Kathmandu 23:30 UTC
    // becomes 05:15 by wrapping round midnight. St John's stands in two rows because the date
    // decides between its two offsets: 10:05 gives 06:35 or 07:35.
    const Row rows[] = {
        {"Asia/Kolkata", Wednesday, u"12:45:00 AM"_s, u"06:15"_s},
        {"Asia/Kathmandu", Wednesday, u"11:30:00 PM"_s, u"05:15"_s},
        {"America/St_Johns", QDate(2024, 1, 10), u"10:05:00 AM"_s, u"06:35"_s},
        {"America/St_Johns", Wednesday, u"10:05:00 AM"_s, u"07:35"_s},
        {"Europe/London", QDate(2024, 1, 10), u"8:06:12 AM"_s, u"08:06"_s},
    };
    for (const Row &row : rows) {
        const auto time = SunTimes::timeOfDay(row.utc);
        ASSERT_TRUE(time);
        EXPECT_EQ(SunTimes::localTimeText(*time, row.date, QTimeZone(row.zone)), row.local) << row.zone;
    }

    // Through the fetch, in the zone's current offset.
    FakeClock kolkata("Asia/Kolkata");
    // The keeper takes its zone from the clock it is given, so changing the clock is enough to
    // move the fetch to Kolkata: 13:05 UTC is stored as 18:35.
    kolkata.setLocal(Wednesday, QTime(9, 0));
    manager.setClock(&kolkata);
    server.answer(200, R"({"results":{"sunrise":"12:45:00 AM","sunset":"1:05:00 PM"}})");
    EXPECT_EQ(fetch(), Outcome::Stored);
    EXPECT_EQ(storedTimes(), (QStringList{u"06:15"_s, u"18:35"_s}));
}

TEST_F(SunTimesTest, AFailedFetchKeepsTheTimesAndTheStampAndIsRetriedAtTheNextCheck)
{
    struct Row
    {
        const char *what;
        int status;
        QByteArray body;
    };
    // The first row sends a complete reply with status 500, so the status has to be judged before
    // the body. In "unreadable times" the sunset looks like a time but is out of range.
    const Row rows[] = {
        {"server error", 500, Reply},
        {"not found", 404, "{}"},
        {"garbage", 200, "\x01\xff<html>nothing here</html>"},
        {"no results", 200, R"({"status":"INVALID_REQUEST"})"},
        {"results not a record", 200, R"({"results":"none"})"},
        {"unreadable times", 200, R"({"results":{"sunrise":"soon","sunset":"25:99:00 PM"}})"},
        // Half a reply is no reply: neither time is taken.
        {"sunrise unreadable", 200, R"({"results":{"sunrise":"soon","sunset":"8:18:21 PM"}})"},
        {"sunset missing", 200, R"({"results":{"sunrise":"3:43:05 AM"}})"},
        {"empty body", 200, ""},
    };
    // Old enough for the check to be due; with a recent stamp no row would reach the server.
    const QDateTime stamp = clock.now().addSecs(-2 * SunTimesKeeper::DaySecs);
    // Done while no schedule is linked, so that loading does not start a fetch of its own.
    manager.awakeFromNib();
    const auto sunny = linked(u"19:00"_s, u"06:00"_s);
    for (const Row &row : rows) {
        defaults.setValue(u"sunrise"_s, u"05:00"_s);
        defaults.setValue(u"sunset"_s, u"20:00"_s);
        defaults.setValue(u"dailyChecksLastPerformed"_s, stamp);
        server.answer(row.status, row.body);
        EXPECT_EQ(check(), Outcome::Failed) << row.what;
        EXPECT_EQ(storedTimes(), (QStringList{u"05:00"_s, u"20:00"_s})) << row.what;
        // Had a failure moved the stamp, the next check would take the day as done and the old
        // times would stand for another day.
        EXPECT_EQ(defaults.value(u"dailyChecksLastPerformed"_s).toDate(), stamp) << row.what;
        EXPECT_EQ(sunny->objectForKey(u"ontime"_s).toString(), u"19:00"_s) << row.what;
        EXPECT_EQ(sunny->objectForKey(u"offtime"_s).toString(), u"06:00"_s) << row.what;
    }

    // An hour later the service answers: the check runs again and succeeds.
    const qsizetype asked = server.requests().size();
    // The clock moves by one hour only. The check runs again because the stamp is still the old
    // one, not because a new day has begun.
    clock.advanceSecs(3600);
    server.answer(200, Reply);
    EXPECT_EQ(check(), Outcome::Stored);
    EXPECT_EQ(server.requests().size(), asked + 1);
    EXPECT_EQ(defaults.value(u"dailyChecksLastPerformed"_s).toDate(), clock.now());
}

TEST(SunTimesServiceTest, AReplyGivesBothTimesOrNeither)
{
    const SunTimes::Kind kind = *SunTimes::kindForType(0);
    const QTimeZone london("Europe/London");
    struct Row
    {
        QString text;
        std::optional<SunTimes::DayTimes> times;
        // Empty when both times were read; otherwise the reason, which ends up in the message
        // shown to the user.
        QString problem;
    };
    // The bad value is quoted in the problem, and a missing key is named. The last row begins with
    // a zero character, which must not be taken for the end of the text or upset the parser.
    const Row rows[] = {
        {QString::fromUtf8(Reply), SunTimes::DayTimes{u"04:43"_s, u"21:18"_s}, {}},
        {uR"({"results":{"sunrise":"3:43:05 AM","sunset":"soon"}})"_s, std::nullopt,
         u"the reply's \"sunset\" of \"soon\" is not a time of day"_s},
        {uR"({"results":{"sunset":"8:18:21 PM"}})"_s, std::nullopt, u"the reply has no \"sunrise\""_s},
        {uR"({"results":"none"})"_s, std::nullopt, u"the reply holds no times"_s},
        {u"\u0000{{{"_s, std::nullopt, u"the reply holds no times"_s},
    };
    for (const Row &row : rows) {
        QString problem;
        EXPECT_EQ(SunTimes::readReply(row.text, kind, Wednesday, london, &problem), row.times)
            << row.text.toStdString();
        EXPECT_EQ(problem, row.problem);
    }
}

// Launching means a new manager over stored records. A fetch needs a schedule that follows the
// sun, and times that are either missing or older than a day.
TEST_F(SunTimesTest, ALinkedScheduleFetchesMissingOrStaleTimesAtLaunch)
{
    struct Row
    {
        const char *what;
        bool linked;
        bool timesStored;
        qint64 stampAgeSecs; // -1: no stamp
        bool fetched;
    };
    // In the second row the stamp is only an hour old, but with no times stored it must not hold
    // the fetch back.
    const Row rows[] = {
        {"no times yet", true, false, -1, true},
        {"no times, though checked an hour ago", true, false, 3600, true},
        {"times two days old", true, true, 2 * SunTimesKeeper::DaySecs, true},
        {"times of this morning", true, true, 3600, false},
        {"nothing follows the sun", false, false, -1, false},
    };
    for (const Row &row : rows) {
        defaults.removeValue(u"sunrise"_s);
        defaults.removeValue(u"sunset"_s);
        if (row.timesStored) {
            defaults.setValue(u"sunrise"_s, u"05:00"_s);
            defaults.setValue(u"sunset"_s, u"20:00"_s);
        }
        // A null value stands for no stamp at all.
        defaults.setValue(u"dailyChecksLastPerformed"_s,
                          row.stampAgeSecs < 0 ? PlistValue() : PlistValue(clock.now().addSecs(-row.stampAgeSecs)));
        // A complete record is copied from a new action and written to the store by hand, so the
        // manager under test meets it only when it loads.
        PlistDict record = list.newAction()->getDictionary();
        record.insert(u"linksunrisesunset"_s, row.linked);
        record.insert(u"ontime"_s, u"18:00"_s);
        PlistArray records;
        records.append(record);
        defaults.setValue(ScheduleListKey, records);

        const qsizetype asked = server.requests().size();
        ScheduleManager launched(defaults);
        launched.setClock(&clock);
        // Both the clock and the spy are in place before awakeFromNib, which decides on the fetch
        // and starts it.
        QSignalSpy fetched(&launched.sunTimes(), &SunTimesKeeper::sunTimesFetchFinished);
        launched.awakeFromNib();
        if (row.fetched) {
            ASSERT_TRUE(fetched.wait(10000)) << row.what;
            EXPECT_EQ(storedTimes(), (QStringList{u"04:43"_s, u"21:18"_s})) << row.what;
            // The linked schedule is moved to them and the day's check is stamped.
            EXPECT_EQ(launched.list().collection().at(0)->objectForKey(u"ontime"_s).toString(), u"21:18"_s) << row.what;
            EXPECT_EQ(defaults.value(u"dailyChecksLastPerformed"_s).toDate(), clock.now()) << row.what;
        }
        // This also covers the rows without a fetch, for which nothing is waited for above.
        EXPECT_EQ(server.requests().size() - asked, row.fetched ? 1 : 0) << row.what;
    }
}

TEST_F(SunTimesTest, AFailedFetchIsShownOnTheLocationTabWithWhenItIsTriedAgain)
{
    LocationBox box(sunTimes, defaults);
    // The box is never shown on screen, so isVisible would be false in any case. isHidden tells
    // whether the label itself was hidden.
    EXPECT_TRUE(box.fetchStatusLabel()->isHidden());

    server.answer(200, R"({"results":{"sunrise":"3:43:05 AM","sunset":"soon"}})");
    EXPECT_EQ(fetch(), Outcome::Failed);
    EXPECT_FALSE(box.fetchStatusLabel()->isHidden());
    // The message joins the time of the failure, the problem found in the reply and the time of
    // the next try, an hour after 10:00.
    EXPECT_EQ(box.fetchStatusLabel()->text(),
              u"The sunrise and sunset times could not be fetched at 10:00: the reply's \"sunset\" of \"soon\" is "
              u"not a time of day. Glowmere tries again at 11:00."_s);
    EXPECT_TRUE(sunTimes.isAdjustingTimes()) << "the hourly check tries again";

    // Without a position nothing is tried until one is known.
    defaults.removeValue(u"longitude"_s);
    // This failure comes without a request. The message therefore tells the user what to do
    // instead of naming a time for the next try.
    EXPECT_EQ(fetch(), Outcome::Failed);
    EXPECT_TRUE(box.fetchStatusLabel()->text().contains(u"no position is known"_s));
    EXPECT_TRUE(box.fetchStatusLabel()->text().endsWith(u"Enter your latitude and longitude above and choose Use This "
                                                        u"Location."_s));

    // A fetch that stores the times takes the message away.
    defaults.setValue(u"longitude"_s, -0.1278);
    server.answer(200, Reply);
    EXPECT_EQ(fetch(), Outcome::Stored);
    EXPECT_TRUE(box.fetchStatusLabel()->isHidden());
}

// A silent server must end in Failed like any other fault, with the stored sunrise kept and no
// stamp written.
TEST_F(SunTimesTest, AServerThatNeverAnswersTimesOut)
{
    defaults.setValue(u"sunrise"_s, u"05:00"_s);
    // Far below the ten seconds that settle waits, so the keeper's own timeout is what ends the
    // fetch.
    sunTimes.setSunTimesTimeout(std::chrono::milliseconds(200));
    server.stayQuiet();
    EXPECT_EQ(fetch(), Outcome::Failed);
    EXPECT_EQ(defaults.stringForKey(u"sunrise"_s), u"05:00"_s);
    EXPECT_FALSE(defaults.isStored(u"dailyChecksLastPerformed"_s));
}

TEST_F(SunTimesTest, TheDailyCheckMovesLinkedSchedulesToSunsetAndSunriseOnceADay)
{
    // The list has to be loaded, or the check could not store it afterwards. Nothing is linked
    // yet, so this does not fetch.
    manager.awakeFromNib();
    QSignalSpy changed(&list, &ScheduleList::actionsChanged);
    const auto plain = add({{u"action"_s, 0}, {u"ontime"_s, u"18:00"_s}, {u"offtime"_s, u"23:00"_s}});
    // Filled by the editor as on at sunrise, off at sunset; and one that is switched off.
    const auto dayTime = linked(u"05:00"_s, u"21:00"_s);
    const auto disabled = linked(u"19:00"_s, u"06:00"_s, false);
    // Forgets the signals of the three additions, so that only those of the check are counted.
    changed.clear();

    EXPECT_EQ(check(), Outcome::Stored);
    // Both end up on at sunset and off at sunrise, although the first had been filled in the other
    // way round and the second is disabled.
    for (const auto &action : {dayTime, disabled}) {
        EXPECT_EQ(action->objectForKey(u"ontime"_s).toString(), u"21:18"_s);
        EXPECT_EQ(action->objectForKey(u"offtime"_s).toString(), u"04:43"_s);
    }
    EXPECT_EQ(plain->objectForKey(u"ontime"_s).toString(), u"18:00"_s);
    EXPECT_EQ(plain->objectForKey(u"offtime"_s).toString(), u"23:00"_s);
    EXPECT_EQ(defaults.value(u"dailyChecksLastPerformed"_s).toDate(), clock.now());
    // Re-aimed at the new times, the chart told, and the list stored.
    EXPECT_EQ(changed.size(), 1);
    // 21:18 is minute 1278; finding it here shows that the scheduler took up the moved time.
    EXPECT_TRUE(scheduler.orderedList().contains(21 * 60 + 18));
    const PlistArray stored = defaults.arrayForKey(ScheduleListKey);
    ASSERT_EQ(stored.size(), 3);
    // Records are stored in the order they were added, so index 1 is the schedule that ran from
    // 05:00 to 21:00.
    EXPECT_EQ(stored.at(1).toDict().value(u"ontime"_s).toString(), u"21:18"_s);

    // Within the day nothing is asked; a day later, or once invalidated, it runs again.
    clock.advanceSecs(SunTimesKeeper::DaySecs - 60);
    // One minute short of a day the check does nothing; the 120 seconds added next take it one
    // minute past the day.
    EXPECT_EQ(check(), std::nullopt);
    EXPECT_EQ(server.requests().size(), 1);
    clock.advanceSecs(120);
    EXPECT_EQ(check(), Outcome::Stored);
    sunTimes.invalidateChecksLastPerformed();
    EXPECT_EQ(check(), Outcome::Stored);
    // The first check, the one a day later and the one after the invalidation.
    EXPECT_EQ(server.requests().size(), 3);
}

TEST_F(SunTimesTest, NoPositionMeansNoRequest)
{
    struct Row
    {
        PlistValue latitude, longitude; // null: absent
    };
    // A zero in either coordinate counts as not set, so the last two rows fail like a missing
    // value even though such places exist.
    const Row rows[] = {
        {PlistValue(), PlistValue()},
        {51.5, PlistValue()},
        {0.0, 30.0},  // on the equator
        {51.5, 0.0},  // on the zero meridian
    };
    for (const Row &row : rows) {
        defaults.setValue(u"latitude"_s, row.latitude);
        defaults.setValue(u"longitude"_s, row.longitude);
        // Failed rather than Skipped, and reported without asking the server, whose list of
        // requests stays empty.
        EXPECT_EQ(fetch(), Outcome::Failed);
    }
    EXPECT_TRUE(server.requests().isEmpty());
    // The daily check does not even try without both coordinates stored.
    defaults.removeValue(u"longitude"_s);
    EXPECT_EQ(check(), std::nullopt);
}

// The second call starts no request of its own but joins the one under way, and both callers hear
// the outcome.
TEST_F(SunTimesTest, AFetchAskedForWhileOneIsUnderWayEndsWithIt)
{
    QSignalSpy spy(&sunTimes, &SunTimesKeeper::sunTimesFetchFinished);
    QList<Outcome> heard;
    sunTimes.fetchSunriseSunetTimes([&heard](Outcome outcome) { heard << outcome; });
    sunTimes.fetchSunriseSunetTimes([&heard](Outcome outcome) { heard << outcome; });
    // The callbacks write to the list declared in this test, so the fetch must have ended before
    // the test does.
    ASSERT_TRUE(spy.wait(10000));
    EXPECT_EQ(heard, (QList<Outcome>{Outcome::Stored, Outcome::Stored}));
    EXPECT_EQ(server.requests().size(), 1);
}

TEST_F(SunTimesTest, ARecentStampLetsTheStoredTimesStand)
{
    defaults.setValue(u"dailyChecksLastPerformed"_s, clock.now().addSecs(-3600));
    // Held back by the stamp alone: Skipped is neither a success nor a failure, and the server is
    // not asked.
    EXPECT_EQ(fetch(), Outcome::Skipped);
    // A stamp in the future, left by a clock that was set back, holds nothing.
    defaults.setValue(u"dailyChecksLastPerformed"_s, clock.now().addDays(400));
    // Going by age alone, a stamp 400 days ahead would look recent until the clock caught up with
    // it.
    EXPECT_EQ(fetch(), Outcome::Stored);
    EXPECT_EQ(server.requests().size(), 1);
}

// A position source that reports what the test hands it.
class HandSource final : public QGeoPositionInfoSource
{
public:
    explicit HandSource(QObject *parent = nullptr) : QGeoPositionInfoSource(parent) {}
    void setUpdateInterval(int) override {}
    // No position is known beforehand, so the keeper learns of one only through report.
    QGeoPositionInfo lastKnownPosition(bool) const override { return {}; }
    PositioningMethods supportedPositioningMethods() const override { return AllPositioningMethods; }
    int minimumUpdateInterval() const override { return 0; }
    Error error() const override { return NoError; }
    void startUpdates() override {}
    void stopUpdates() override {}
    void requestUpdate(int) override {}

    // The accuracy is part of what is reported, since a change in it alone makes a report count as
    // new.
    void report(double latitude, double longitude, double accuracy)
    {
        QGeoPositionInfo info(QGeoCoordinate(latitude, longitude), QDateTime::currentDateTimeUtc());
        info.setAttribute(QGeoPositionInfo::HorizontalAccuracy, accuracy);
        Q_EMIT positionUpdated(info);
    }
};

TEST_F(SunTimesTest, APositionIsStoredWhenItChangesAndTheFirstOneFetchesTheTimes)
{
    // Without this the stored London position would stand, and the report would not be the first
    // position known.
    defaults.removeValue(u"latitude"_s);
    defaults.removeValue(u"longitude"_s);
    HandSource source;
    sunTimes.watchPositionSource(&source);
    QSignalSpy fetched(&sunTimes, &SunTimesKeeper::sunTimesFetchFinished);

    source.report(48.8566, 2.3522, 65.0);
    ASSERT_TRUE(fetched.wait(10000));
    EXPECT_EQ(server.requests(), QStringList{u"/json?lat=48.856600&lng=2.352200"_s});
    EXPECT_EQ(storedTimes(), (QStringList{u"04:43"_s, u"21:18"_s}));
    // The fetch set off by a position does not stand in for the daily check, which remains due.
    EXPECT_FALSE(defaults.isStored(u"dailyChecksLastPerformed"_s));

    // The same report again changes nothing; a new one is stored but, with times
    // known, fetches nothing until the daily check.
    defaults.setValue(u"latitude"_s, 1.0);
    // The latitude was overwritten with 1.0 as a marker. It is still 1.0 afterwards, so the
    // repeated report wrote nothing.
    source.report(48.8566, 2.3522, 65.0);
    EXPECT_EQ(defaults.doubleForKey(u"latitude"_s), 1.0);
    // The same place with an accuracy of 20 instead of 65 metres: this counts as a new report and
    // is stored.
    source.report(48.8566, 2.3522, 20.0);
    EXPECT_EQ(defaults.doubleForKey(u"latitude"_s), 48.8566);
    source.report(45.764, 4.8357, 20.0);
    EXPECT_EQ(defaults.doubleForKey(u"longitude"_s), 4.8357);
    EXPECT_FALSE(sunTimes.isFetchingSunTimes());
    // Still the one request of the first report; the two stored later asked for nothing.
    EXPECT_EQ(server.requests().size(), 1);
}

TEST_F(SunTimesTest, LocationIsRequiredOnlyWhileASchedulesFollowsTheSun)
{
    EXPECT_FALSE(sunTimes.requiresLocationManager());
    const auto plain = add({{u"action"_s, 0}});
    EXPECT_FALSE(sunTimes.requiresLocationManager());
    // A disabled schedule counts too, in keeping with the daily check, which moves disabled
    // schedules as well.
    const auto sunny = linked(u"20:00"_s, u"06:00"_s, false);
    EXPECT_TRUE(sunTimes.requiresLocationManager());
    list.removeAction(sunny.get());
    EXPECT_FALSE(sunTimes.requiresLocationManager());
}

TEST(SunTimesServiceTest, TheHostSettingIsServedOverHttpsAndInTheClearOnlyOnLoopback)
{
    struct Row
    {
        QString setting;
        QString url;
    };
    // Coordinates are always written with six decimals, so 1.5 is sent as 1.500000.
    const QString query = u"/json?lat=1.500000&lng=-2.250000"_s;
    const QString fallback = u"https://api.sunrise-sunset.org"_s + query;
    const Row rows[] = {
        {QString(), fallback},
        {u"sun.example.org"_s, u"https://sun.example.org"_s + query},
        {u" sun.example.org:8443 "_s, u"https://sun.example.org:8443"_s + query},
        {u"http://127.0.0.1:8080"_s, u"http://127.0.0.1:8080"_s + query},
        {u"http://[::1]:8080"_s, u"http://[::1]:8080"_s + query},
        // The position would travel in the clear, or the setting names more than a host.
        {u"http://sun.example.org"_s, fallback},
        {u"http://127.example.org"_s, fallback},
        {u"sun.example.org/json?lat=0"_s, fallback},
        {u"evil@sun.example.org"_s, fallback},
        {u"ftp://sun.example.org"_s, fallback},
    };
    for (const Row &row : rows)
        EXPECT_EQ(SunTimes::requestUrl(row.setting, 1.5, -2.25).toString(), row.url) << row.setting.toStdString();
}

// The rule is asked with the address to fetch and the one that led there. A step may stay as well
// protected as it was or improve, from loopback to https, but never go from https to http, not
// even on this computer.
TEST(SunTimesServiceTest, TheRequestAndItsRedirectsStayOnHttpsOrOnThisComputer)
{
    struct Row
    {
        const char16_t *url;
        const char16_t *from; // empty: the first request
        bool allowed;
    };
    // The last row shows that loopback alone is not enough: the scheme must still be http or
    // https.
    const Row rows[] = {
        {u"https://sun.example.org/json", u"", true},
        {u"http://127.0.0.1:8080/json", u"", true},
        {u"http://sun.example.org/json", u"", false},
        {u"https://other.example.org/json", u"https://sun.example.org/json", true},
        {u"https://sun.example.org/json", u"http://127.0.0.1:8080/json", true},
        {u"http://127.0.0.1:8080/json", u"http://127.0.0.1:8080/old", true},
        // Less safe than where it came from, or in the clear off this computer.
        {u"http://127.0.0.1:8080/json", u"https://sun.example.org/json", false},
        {u"http://sun.example.org/json", u"http://127.0.0.1:8080/json", false},
        {u"ftp://127.0.0.1/json", u"http://127.0.0.1:8080/json", false},
    };
    for (const Row &row : rows)
        EXPECT_EQ(SunTimes::mayFetch(QUrl(QString::fromUtf16(row.url)), QUrl(QString::fromUtf16(row.from))),
                  row.allowed)
            << QString::fromUtf16(row.url).toStdString() << " from " << QString::fromUtf16(row.from).toStdString();
}

TEST(SunTimesServiceTest, TimesOfDayAreReadInTheServicesFormsOnly)
{
    struct Row
    {
        QString text;
        std::optional<QTime> time;
    };
    // 12 AM is hour 0. Seconds may be missing, pm may be in small letters, and a time without AM
    // or PM is read on the 24-hour clock. An hour of 13 with PM contradicts itself and is refused,
    // as is a full date and time.
    const Row rows[] = {
        {u"7:27:02 AM"_s, QTime(7, 27, 2)},
        {u"12:10:01 AM"_s, QTime(0, 10, 1)},
        {u"11:50:00 PM"_s, QTime(23, 50)},
        {u" 7:27 pm "_s, QTime(19, 27)},
        {u"19:27:02"_s, QTime(19, 27, 2)},
        {u"6:05"_s, QTime(6, 5)},
        {QString(), std::nullopt},
        {u"soon"_s, std::nullopt},
        {u"25:00"_s, std::nullopt},
        {u"13:00:00 PM"_s, std::nullopt},
        {u"2024-06-12T03:43:05+00:00"_s, std::nullopt},
    };
    for (const Row &row : rows)
        EXPECT_EQ(SunTimes::timeOfDay(row.text), row.time) << row.text.toStdString();
}

TEST_F(SunTimesTest, TheLocationBoxHandsAnEnteredPositionOnAndFollowsTheStoredOne)
{
    defaults.setValue(u"sunrise"_s, u"05:00"_s);
    defaults.setValue(u"sunset"_s, u"20:00"_s);
    // A stamp of this very moment would make an ordinary fetch end as Skipped, which is what the
    // button has to overrule.
    defaults.setValue(u"dailyChecksLastPerformed"_s, clock.now());
    LocationBox box(sunTimes, defaults);
    // QDoubleSpinBox rounds to its number of decimals, two unless told otherwise. The field must
    // keep at least four, or 51.5074 would come back as 51.51 and be stored like that.
    EXPECT_DOUBLE_EQ(box.latitudeField()->value(), 51.5074);
    EXPECT_EQ(box.timesLabel()->text(), u"Today: sunrise 05:00, sunset 20:00"_s);

    box.latitudeField()->setValue(-33.8688);
    box.longitudeField()->setValue(151.2093);
    // Setting the fields asks for nothing yet; the fetch comes with the click, so the spy is set
    // up just before it.
    QSignalSpy fetched(&sunTimes, &SunTimesKeeper::sunTimesFetchFinished);
    box.useButton()->click();
    ASSERT_TRUE(fetched.wait(10000));
    // Entered by hand, the position is used at once, whatever the day's stamp said.
    EXPECT_EQ(server.requests(), QStringList{u"/json?lat=-33.868800&lng=151.209300"_s});
    EXPECT_EQ(defaults.doubleForKey(u"longitude"_s), 151.2093);
    // The label was filled when the box was built and has to follow the newly stored times by
    // itself.
    EXPECT_EQ(box.timesLabel()->text(), u"Today: sunrise 04:43, sunset 21:18"_s);

    // Written past the box, as the keeper does when a position is reported. The field must show
    // it, or a later click would put the old value back.
    defaults.setValue(u"longitude"_s, 2.5);
    EXPECT_DOUBLE_EQ(box.longitudeField()->value(), 2.5);
}

} // namespace
