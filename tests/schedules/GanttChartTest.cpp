/*
 * Draws the Gantt chart into images and checks the blocks, pixels, clicks and ruler labels that
 * result. Rows come either from the fixture's data source, which builds them from schedules, or
 * from a stub delegate holding hand-made blocks. A test sets the rows, renders, and then reads
 * blocks() or sends a mouse release, so drawing has to come before both. Clicks reach the delegate
 * through the event loop, so events must be processed before the outcome is read. The later tests
 * use the schedule window's own chart, where the period pop-ups and the stored settings have to
 * stay in step.
 */
#include "tests/schedules/ChartFixture.h"

#include "colour/WarmthColour.h"
#include "foundation/Log.h"
#include "schedules/ChartPeriodControls.h"
#include "schedules/ScheduleEditorView.h"
#include "schedules/TimelineRuler.h"
#include "schedules/qvGanttChart.h"
#include "schedules/qvGanttChartBlock.h"
#include "tests/foundation/StderrCapture.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Rows and blocks set by the test; records the clicks reported.
class StubChartDelegate final : public QObject, public qvGanttChartDelegate
{
public:
    // One column is one hour: 24 for a day, and the tests set 168 for a week.
    int columns = 24;
    QStringList titles;
    QList<ChartBlockList> rows;
    QList<std::shared_ptr<Action>> clicked;

    int numberOfRowsInGanttChart(const qvGanttChart *) override { return static_cast<int>(rows.size()); }
    int numberOfColumnsInGanttChart(const qvGanttChart *) override { return columns; }
    // value() gives an empty string past the end of the list, so a test can fill rows and leave
    // titles empty.
    QString qvGanttChartTitleForRow(const qvGanttChart *, int row) override { return titles.value(row); }
    ChartBlockList qvGanttChartDataForRow(const qvGanttChart *, int row) override { return rows.value(row); }
    void clickInGantChartBlock(const std::shared_ptr<qvGanttChartBlock> &block) override
    {
        // The action is read when the report arrives, so the list shows which end the block stood
        // for at that moment, not at the mouse event.
        clicked << block->appropriateAction();
    }
};

// Counts the paint events a widget gets.
class PaintCounter final : public QObject
{
public:
    // The counter may leave scope before the widget does, as Qt drops a destroyed filter object
    // from the widget's filters.
    explicit PaintCounter(QWidget *widget) { widget->installEventFilter(this); }
    int count = 0;

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        // Returning false passes the event on, so the widget still paints while it is being
        // counted.
        return false;
    }
};

// Picks the item titled `text` with the keyboard, as a user would.
void choose(QComboBox *popUp, const QString &text)
{
    // findText() gives -1 for a missing title. The assertion then leaves this helper only, and the
    // calling test runs on.
    const int wanted = popUp->findText(text);
    ASSERT_GE(wanted, 0) << text.toStdString();
    // Key presses are used because setCurrentIndex() does not emit activated(), the signal for a
    // choice made by the user.
    while (popUp->currentIndex() < wanted)
        QTest::keyClick(popUp, Qt::Key_Down);
    while (popUp->currentIndex() > wanted)
        QTest::keyClick(popUp, Qt::Key_Up);
}

// Without a brightness the colour fields stay unset, which makes a block with no colour of its
// own. With one, hue 0 and saturation 255 give pure red, and the brightness shows as opacity: 128
// of 255 is about half.
ChartBlockData block(double from, double to, std::optional<double> brightness = {})
{
    ChartBlockData data;
    data.from = from;
    data.to = to;
    if (brightness) {
        data.colour = 0.0;
        data.saturation = 255.0;
        data.brightness = *brightness;
    }
    return data;
}

// Adds a free-standing chart to the fixture, apart from the one in the schedule window, so its
// size and delegate can be set at will.
class GanttChartTest : public ChartFixture
{
protected:
    // The sample positions rest on this width: 900 less the 180 points of titles leaves 720, or 30
    // for each of 24 columns. A test that resizes the chart has to work out its positions again.
    GanttChartTest() : chart(defaults) { chart.resize(900, 300); }

    // The chart drawn over `background`.
    QImage render(QColor background = Qt::white)
    {
        // This format keeps an alpha channel, so over a transparent background the opacity of a
        // fill can be read straight from the pixel.
        QImage image(chart.size(), QImage::Format_ARGB32);
        image.fill(background);
        QPainter painter(&image);
        chart.draw(painter);
        return image;
    }
    void release(QPointF at) { release(chart, at); }
    static void release(qvGanttChart &target, QPointF at)
    {
        // sendEvent() delivers at once and does not take ownership, so the event can live on the
        // stack. What the chart queues in response is still waiting when this returns.
        QMouseEvent event(QEvent::MouseButtonRelease, at, target.mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(&target, &event);
    }
    // An effect of two nodes, red then blue, stored under `id`.
    void storeEffect(const QString &id, double cycleLength, bool loops)
    {
        // The nodes split the cycle in half. With a cycle of 3600 seconds and 30 points to the
        // hour, points 0 to 15 are red and 15 to 30 blue.
        PlistArray nodes;
        const std::pair<double, WarmthColour> colours[] = {{0.0, WarmthColour::fromRgb(1, 0, 0)},
                                                           {0.5, WarmthColour::fromRgb(0, 0, 1)}};
        for (auto [position, colour] : colours) {
            PlistDict node;
            node.insert(u"position"_s, position);
            node.insert(u"colour"_s, colour.archivedColour());
            nodes.append(node);
        }
        PlistDict effect;
        effect.insert(u"effectID"_s, id);
        effect.insert(u"name"_s, id);
        effect.insert(u"cyclelength"_s, cycleLength);
        effect.insert(u"loops"_s, loops);
        effect.insert(u"transitions"_s, 0.0);
        effect.insert(u"transitionmode"_s, u"RGB"_s);
        effect.insert(u"effectArchiveVersion"_s, u"3"_s);
        effect.insert(u"nodes"_s, nodes);
        // The stored list is read, extended and written back, so a second call adds an effect
        // instead of replacing the first.
        PlistArray effects = defaults.arrayForKey(u"effects"_s);
        effects.append(effect);
        defaults.setValue(u"effects"_s, effects);
    }

    // Declared before the chart, so it is destroyed after it and the chart does not outlive its
    // delegate.
    StubChartDelegate stub;
    qvGanttChart chart;
};

TEST_F(GanttChartTest, AScheduleAcrossMidnightIsAnOpaqueRedBlockAtBothEndsOfTheDay)
{
    // The times run past midnight, so a single day shows two pieces: the end of the night before,
    // 0 to 6, and the start of the next one, 22 to 24.
    auto action = schedule(u"A"_s, {{u"action"_s, 0}, {u"ontime"_s, u"22:00"_s}, {u"offtime"_s, u"06:00"_s},
                                    {u"colourbrightness"_s, true}, {u"colour"_s, 0}, {u"saturation"_s, 255},
                                    {u"brightness"_s, 255}});
    showPeriod(32); // Tuesday
    chart.setDelegate(&dataSource);
    const QImage image = render();

    // The colour is compared exactly, alpha included. At x 270, the grid line of hour 3, it also
    // shows that the fill covers the grid.
    const QRgb red = qRgba(255, 0, 0, 255);
    // colW 30: hours 0-6 are x 180..360, hours 22-24 x 840..900.
    for (const int x : {190, 270, 350, 850, 890})
        EXPECT_EQ(image.pixel(x, 150), red) << x;
    // These points lie just outside the two blocks and midway between them, clear of the grid
    // lines at 180 + 30 * n.
    for (const int x : {370, 605, 835})
        EXPECT_EQ(image.pixel(x, 150), qRgba(255, 255, 255, 255)) << x;
    // Inset by 20 at the top and the bottom.
    EXPECT_EQ(image.pixel(275, 10), qRgba(255, 255, 255, 255));
    EXPECT_EQ(image.pixel(275, 25), red);

    ASSERT_EQ(chart.blocks().size(), 2);
    // The frame takes the full height of the row band, 0 to 300, although the fill is inset.
    // Clicks and the editor's position work with the frame.
    EXPECT_EQ(chart.blocks()[0]->frame(), QRectF(180, 0, 180, 300));
    EXPECT_EQ(chart.blocks()[0]->fromAction(), action);
    // The title, in the first 180 points, is drawn in black somewhere.
    bool titled = false;
    // The exact place of the glyphs depends on the font, so one dark pixel around the middle of
    // the row is enough.
    for (int x = 0; x < 180 && !titled; ++x)
        for (int y = 100; y < 200 && !titled; ++y)
            titled = qGray(image.pixel(x, y)) < 100;
    EXPECT_TRUE(titled);
}

TEST_F(GanttChartTest, BlocksArePlacedOnTheHourColumnsAndRowBands)
{
    struct Row
    {
        int width;
        int columns;
        int rows;
        double from, to;
        QRectF frame; // of the block in the last row
    };
    // The frames follow from (width - 180) / columns. For 1188 points and 168 columns that is 6 a
    // column, so hour 56 starts at 180 + 56 * 6 = 516. Three rows share 300 points, 100 each,
    // which puts the last row at y 200.
    const Row rows[] = {
        {900, 24, 1, 6, 22, {360, 0, 480, 300}},
        {1188, 168, 1, 56, 57, {516, 0, 6, 300}},
        {900, 24, 3, 0, 1, {180, 200, 30, 100}},
    };
    for (const Row &row : rows) {
        stub.columns = row.columns;
        // Each row gets the same single block, so the number of blocks drawn equals the number of
        // rows.
        stub.rows = QList<ChartBlockList>(row.rows, {block(row.from, row.to, 255)});
        chart.resize(row.width, 300);
        chart.setDelegate(&stub);
        render();
        ASSERT_EQ(chart.blocks().size(), row.rows);
        // Rows are drawn from the bottom band up.
        EXPECT_EQ(chart.blocks().first()->frame(), row.frame) << row.width << ' ' << row.rows;
        // blocks() is in drawing order, so its last entry is the first row, in the top band.
        EXPECT_EQ(chart.blocks().last()->frame().top(), 0.0);
    }
}

TEST_F(GanttChartTest, FillsShowBrightnessAsOpacityAndCarryOnWhenABlockHasNone)
{
    // Two hours are 60 points, so the blocks start at 180, 240, 300 and 360. The samples below lie
    // 45 points into each one.
    stub.rows = {{block(0, 2, 255), block(2, 4, 128), block(4, 6), block(6, 8, 255)}};
    // This block has a brightness of 255, yet it is expected to keep the half-opaque fill, so a
    // missing effect does not fall back to the block's own colour.
    stub.rows[0][3].effectID = u"gone"_s; // an effect no longer stored
    chart.setDelegate(&stub);
    const QImage image = render(Qt::transparent);
    // Sampled between the grid lines.
    EXPECT_EQ(image.pixel(180 + 45, 150), qRgba(255, 0, 0, 255));
    const QColor half = image.pixelColor(180 + 105, 150);
    EXPECT_NEAR(half.alpha(), 128, 2);
    // The format is not premultiplied, so red stays at 255 while the alpha alone is halved.
    EXPECT_EQ(half.red(), 255);
    // No colour, and a missing effect: the fill of the block before.
    EXPECT_EQ(image.pixelColor(180 + 165, 150).alpha(), half.alpha());
    EXPECT_EQ(image.pixelColor(180 + 225, 150).alpha(), half.alpha());
    // The first block drawn without colour is white.
    stub.rows = {{block(0, 2)}};
    // The draw before this one ended with a half-opaque red. White here shows that a fill carries
    // over within one draw, not into the next.
    EXPECT_EQ(render(Qt::transparent).pixel(210, 150), qRgba(255, 255, 255, 255));
}

TEST_F(GanttChartTest, EffectBlocksRepeatOneCycleAtTheChartsTimeScale)
{
    storeEffect(u"loop"_s, 3600, true);
    storeEffect(u"once"_s, 3600, false);
    chart.setDelegate(&stub);
    // One hour is one column.
    EXPECT_EQ(chart.imageForEffectID(u"loop"_s).size(), QSize(30, 10));
    // An unknown effect gives a null image, which is how a caller can tell that there is nothing
    // to tile.
    EXPECT_TRUE(chart.imageForEffectID(u"unknown"_s).isNull());
    stub.columns = 168;
    chart.resize(1188, 300);
    // No draw is needed in between: the width follows the chart's present size and column count,
    // and one hour is now (1188 - 180) / 168 = 6 points.
    EXPECT_EQ(chart.imageForEffectID(u"loop"_s).width(), 6);

    stub.columns = 24;
    chart.resize(900, 300);
    stub.rows = {{block(0, 6), block(12, 18)}};
    // The effects are set on blocks without colour, so the red and blue sampled below can only
    // come from the stored nodes.
    stub.rows[0][0].effectID = u"loop"_s;
    stub.rows[0][1].effectID = u"once"_s;
    const QImage image = render();
    // Looping: red then blue in each hour.
    for (const int hour : {0, 1, 4}) {
        EXPECT_EQ(image.pixelColor(180 + 30 * hour + 5, 150).red(), 255) << hour;
        EXPECT_EQ(image.pixelColor(180 + 30 * hour + 20, 150).blue(), 255) << hour;
    }
    // Once: the cycle from the block's start, then its last node's blue.
    EXPECT_EQ(image.pixelColor(180 + 360 + 5, 150).red(), 255);
    EXPECT_EQ(image.pixelColor(180 + 360 + 20, 150).blue(), 255);
    EXPECT_EQ(image.pixelColor(180 + 360 + 95, 150).blue(), 255);
    // Offset 95 is 3 * 30 + 5, which would be red again if the effect looped. No red here is what
    // tells one run from a repeated one.
    EXPECT_EQ(image.pixelColor(180 + 360 + 95, 150).red(), 0);
}

TEST_F(GanttChartTest, JunkEffectRecordsDrawWithinTheChart)
{
    PlistDict junk;
    junk.insert(u"effectID"_s, u"junk"_s);
    // At the chart's time scale this cycle would be far too wide for an image, so the width has to
    // be held to the 720 points of the columns.
    junk.insert(u"cyclelength"_s, 1e300);
    junk.insert(u"nodes"_s, u"not a list"_s);
    junk.insert(u"loops"_s, u"maybe"_s);
    PlistArray effects;
    // The lookup has to step over an entry that is not a dictionary to reach the record after it.
    effects.append(u"not a record"_s);
    effects.append(junk);
    defaults.setValue(u"effects"_s, effects);
    chart.setDelegate(&stub);
    EXPECT_LE(chart.imageForEffectID(u"junk"_s).width(), 900 - 180);
    stub.rows = {{block(0, 24)}};
    stub.rows[0][0].effectID = u"junk"_s;
    stub.rows[0][0].colour = 1e12; // out of range values are clamped
    render();
    // The block is still placed, so a bad effect costs its look and not its row.
    EXPECT_EQ(chart.blocks().size(), 1);
}

TEST_F(GanttChartTest, AClickReportsTheScheduleAtTheClickedEndAfterTheEvent)
{
    auto from = schedule(u"From"_s, {});
    auto to = schedule(u"To"_s, {});
    stub.rows = {{block(6, 22, 255)}};
    stub.rows[0][0].fromAction = from;
    stub.rows[0][0].toAction = to;
    chart.setDelegate(&stub);
    render();

    // The block spans x 360 to 840. The release at 400 is near its left end, and the one at 800
    // near its right.
    release({400, 150});
    EXPECT_TRUE(stub.clicked.isEmpty()); // queued, not called from the mouse event
    // The first click is reported before the second is sent, because the stub reads the end from
    // the block both clicks share.
    QCoreApplication::processEvents();
    release({800, 150});
    release({100, 150}); // the title column: no block
    QCoreApplication::processEvents();
    EXPECT_EQ(stub.clicked, (QList<std::shared_ptr<Action>>{from, to}));
    // The release in the title column left the block as the click at 800 had set it.
    EXPECT_EQ(chart.blocks().first()->appropriateAction(), to);
}

TEST_F(GanttChartTest, TheDataSourceOpensTheEditorAtTheClickedEdge)
{
    // A switch-on and a separate switch-off form one block, 6 to 22, so each edge belongs to a
    // different schedule.
    auto on = schedule(u"A"_s, {{u"action"_s, 1}, {u"ontime"_s, u"06:00"_s}});
    auto off = schedule(u"B"_s, {{u"action"_s, 2}, {u"ontime"_s, u"00:00"_s}, {u"offtime"_s, u"22:00"_s}});
    QList<std::tuple<std::shared_ptr<Action>, QWidget *, QRectF, Qt::Edge>> opened;
    // The opener stands in for the editor and writes to a local list, so the queued clicks have to
    // be handled before the test ends.
    dataSource.setChartEditorOpener([&](const std::shared_ptr<Action> &edited, QWidget *view, const QRectF &frame,
                                     Qt::Edge edge) { opened.append({edited, view, frame, edge}); });
    showPeriod(64);
    chart.setDelegate(&dataSource);
    render();
    ASSERT_EQ(chart.blocks().size(), 1);

    // Two clicks before either is reported: each keeps its own end.
    release({400, 150});
    // Both releases hit the same block. Reports that read just its latest end would name the right
    // edge twice.
    release({800, 150});
    QCoreApplication::processEvents();
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[0], std::make_tuple(on, static_cast<QWidget *>(&chart), QRectF(360, 0, 480, 300), Qt::LeftEdge));
    EXPECT_EQ(std::get<0>(opened[1]), off);
    EXPECT_EQ(std::get<3>(opened[1]), Qt::RightEdge);
}

TEST_F(GanttChartTest, AClickInTheScheduleWindowsChartEditsTheClickedSchedule)
{
    auto on = schedule(u"A"_s, {{u"action"_s, 1}, {u"ontime"_s, u"06:00"_s}});
    showPeriod(64);
    window.showScheduleWindow();
    qvGanttChart &shown = *window.ganttChart();
    // Drawing by hand fills in the blocks at once, without waiting for the window to be painted.
    QImage image(shown.size(), QImage::Format_ARGB32);
    QPainter painter(&image);
    shown.draw(painter);
    ASSERT_EQ(shown.blocks().size(), 1);

    // The window decides the size of this chart, so the point is taken from the block and not
    // written as a number.
    release(shown, shown.blocks().first()->frame().center());
    // The click is reported once the mouse event has been handled.
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor.currentItem() == on; }, 5000));
    EXPECT_TRUE(editor.editorView()->isVisible()) << "the pop-over is shown";
    EXPECT_EQ(editor.editorView()->controls().onTime->text(), u"06:00"_s);
}

TEST_F(GanttChartTest, EachRowsDataIsLoggedOnlyAtTheTracingLevel)
{
    stub.rows = {{block(6, 22, 255)}};
    chart.setDelegate(&stub);
    for (const int verbosity : {0, 1, 2, 3}) {
        Log::setVerbosity(verbosity);
        // A new capture in each pass keeps the output of one level from counting for the next.
        StderrCapture capture;
        render();
        EXPECT_EQ(capture.text().contains(u"drawing data for row 0 - "_s), verbosity >= 3) << verbosity;
    }
    // The level is shared by the whole process, so it goes back to 0 for the tests that follow.
    Log::setVerbosity(0);
}

TEST_F(GanttChartTest, WithNoRowsOnlyTheColumnLinesAreDrawn)
{
    chart.setDelegate(&stub);
    const QImage image = render();
    EXPECT_TRUE(chart.blocks().isEmpty());
    // The first grid line stands where the titles end, at x 180, and x 195 is the middle of the
    // first column.
    EXPECT_EQ(image.pixel(180, 150), qvGanttChart::GridColour.rgb());
    EXPECT_EQ(image.pixel(195, 150), QColor(Qt::white).rgb());
}

TEST_F(GanttChartTest, TheScheduleWindowShowsTheDayOrWeekTheUserChooses)
{
    auto saturday = schedule(u"S"_s, {{u"action"_s, 0}, {u"ontime"_s, u"08:00"_s}, {u"offtime"_s, u"09:00"_s}});
    // The seven digits run from Monday to Sunday, so the sixth one is Saturday.
    setDays(*saturday, "0000010");
    window.showScheduleWindow();
    qvGanttChart *shown = window.ganttChart();
    PaintCounter paints(shown);
    // Asks the data source directly, so the result does not wait for a repaint.
    const auto shownBlocks = [&] {
        QStringList text;
        for (const ChartBlockData &data : dataSource.qvGanttChartDataForRow(shown, 0))
            text << printed(data);
        return text;
    };
    // A Monday at first: the lamp's row has no block.
    EXPECT_EQ(dataSource.numberOfRowsInGanttChart(shown), 1);
    EXPECT_TRUE(shownBlocks().isEmpty());

    ChartPeriodControls *controls = window.chartPeriodControls();
    choose(controls->weekdayPopUp(), u"Saturday"_s);
    // The weekday is stored as one bit, with Monday 64 and half as much for each later day:
    // Saturday is 2.
    EXPECT_EQ(defaults.integerForKey(u"GCSelectedWeekday"_s), 2);
    EXPECT_EQ(shownBlocks(), QStringList{u"8-9 S>S"_s});
    // A changed setting only schedules a repaint, so the event loop has to run until it comes.
    QTRY_VERIFY(paints.count > 0);

    paints.count = 0;
    choose(controls->spanPopUp(), u"One week"_s);
    EXPECT_TRUE(defaults.boolForKey(u"GCShowWeek"_s));
    EXPECT_EQ(dataSource.numberOfColumnsInGanttChart(shown), 168);
    // The week starts on the chosen day, so Saturday's block keeps hours 8 to 9. With Monday first
    // it moves on by five days: 5 * 24 + 8 = 128.
    EXPECT_EQ(shownBlocks(), QStringList{u"8-9 S>S"_s});
    QTRY_VERIFY(paints.count > 0);
    choose(controls->weekdayPopUp(), u"Monday"_s);
    EXPECT_EQ(shownBlocks(), QStringList{u"128-129 S>S"_s});

    // Changed elsewhere (by an import, say), the settings move the controls.
    defaults.setValue(u"GCSelectedWeekday"_s, 16);
    defaults.setValue(u"GCShowWeek"_s, false);
    // The controls are read with no event processing in between, so they have to follow the
    // settings at once.
    EXPECT_EQ(controls->weekdayPopUp()->currentText(), u"Wednesday"_s);
    EXPECT_EQ(controls->spanPopUp()->currentText(), u"One day"_s);
}

TEST_F(GanttChartTest, TheChartSaysSoWhenNoScheduleIsEnabled)
{
    add({{u"action"_s, 1}, {u"ontime"_s, u"06:00"_s}, {u"lampid"_s, u"d073"_s}, {u"enabled"_s, false}});
    window.showScheduleWindow();
    EXPECT_EQ(window.ganttChart()->placeholderText(), u"No schedule is enabled."_s);
    // Enabling the one schedule gives its lamp a row again.
    list.toggleEnabled(0);
    EXPECT_EQ(dataSource.numberOfRowsInGanttChart(window.ganttChart()), 1);

    // The placeholder stands in for the grid.
    chart.setDelegate(&stub);
    chart.setPlaceholderText(u"Nothing"_s);
    const QImage image = render();
    // With no rows and no placeholder this pixel has the grid colour, so white shows that the grid
    // was left out.
    EXPECT_EQ(image.pixel(180, 150), QColor(Qt::white).rgb());
}

TEST_F(GanttChartTest, TheRulerLabelsTheShownDaysAndHoursWithoutOverlap)
{
    struct Row
    {
        double width;
        ChartBlocks::Period period;
        QStringList days;
    };
    // The columns are 30, 6 and about 9.2 points wide. The two narrow cases leave too little room
    // for a label at each hour.
    const Row rows[] = {
        {900, {false, 2}, {u"Saturday"_s}},
        {1188, {true, 2}, {u"Saturday"_s, u"Sunday"_s, u"Monday"_s, u"Tuesday"_s, u"Wednesday"_s, u"Thursday"_s,
                           u"Friday"_s}},
        {400, {false, 64}, {u"Monday"_s}},
    };
    const QFontMetricsF metrics(chart.font());
    for (const Row &row : rows) {
        const QList<TimelineRuler::Label> labels = TimelineRuler::labels(row.width, row.period, metrics);
        const double columnWidth = (row.width - qvGanttChart::TitleWidth) / row.period.hours();
        QStringList days;
        QList<QRectF> hours;
        for (const TimelineRuler::Label &label : labels) {
            // The labels come in one list. Those at the top edge name days, and the ones below
            // them name hours.
            if (label.rect.top() == 0.0) {
                days << label.text;
                // Over its own 24 columns.
                EXPECT_DOUBLE_EQ(label.rect.left(), qvGanttChart::TitleWidth + 24 * (days.size() - 1) * columnWidth);
                EXPECT_DOUBLE_EQ(label.rect.width(), 24 * columnWidth);
            } else {
                // Centred on the grid line of its hour.
                const double hour = (label.rect.center().x() - qvGanttChart::TitleWidth) / columnWidth;
                // Works back from the centre of the label to its hour, which has to come out whole
                // if the label sits on a grid line.
                EXPECT_DOUBLE_EQ(hour, std::round(hour)) << label.text.toStdString();
                // Hours run on through the week while labels start again each day: hour 30 reads
                // "06".
                EXPECT_EQ(label.text, QString::asprintf("%02d", static_cast<int>(std::round(hour)) % 24));
                for (const QRectF &other : std::as_const(hours))
                    EXPECT_FALSE(other.intersects(label.rect)) << label.text.toStdString() << " " << row.width;
                hours << label.rect;
            }
        }
        EXPECT_EQ(days, row.days) << row.width;
        // At least every six hours.
        EXPECT_GE(hours.size(), 4 * days.size()) << row.width;
    }
}

} // namespace
