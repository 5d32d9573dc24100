#include "colour/RBSlider.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProxyStyle>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

struct Report
{
    qint64 at; // milliseconds since the test's clock started
    int value;
};

class RecordingTarget final : public QObject, public FilteredTarget
{
public:
    explicit RecordingTarget(const QElapsedTimer &clock) : m_clock(clock) {}

    void handleControl(QWidget *control) override
    {
        filtered.append({m_clock.elapsed(), static_cast<QSlider *>(control)->value()});
    }
    void unfilteredAction(QWidget *control) override
    {
        unfiltered.append({m_clock.elapsed(), static_cast<QSlider *>(control)->value()});
    }

    QList<Report> filtered;
    QList<Report> unfiltered;

private:
    const QElapsedTimer &m_clock;
};

class RBSliderTest : public testing::Test
{
protected:
    void SetUp() override
    {
        slider.setRange(0, 1000);
        slider.resize(300, 30);
        slider.show();
        clock.start();
        slider.setFilteredTarget(&target);
    }

    // A change as the user makes it, through the keyboard.
    void userStep() { QTest::keyClick(&slider, Qt::Key_Right); }

    QElapsedTimer clock;
    RBSlider slider{Qt::Horizontal};
    RecordingTarget target{clock};
};

} // namespace

TEST_F(RBSliderTest, OneChangeReportsAtOnceAndOnceMoreAfterTheWindow)
{
    userStep();
    ASSERT_EQ(target.unfiltered.size(), 1);
    EXPECT_EQ(target.unfiltered[0].value, 1);
    EXPECT_TRUE(target.filtered.isEmpty());

    slider.setValue(500); // from code: reported by nobody, but read by the window's report
    ASSERT_TRUE(QTest::qWaitFor([&] { return !target.filtered.isEmpty(); }, 1000));
    EXPECT_GE(target.filtered[0].at, 95);
    EXPECT_EQ(target.filtered[0].value, 500);

    QTest::qWait(250); // past another window: no second report
    EXPECT_EQ(target.filtered.size(), 1);
    EXPECT_EQ(target.unfiltered.size(), 1);
}

TEST_F(RBSliderTest, DragReportsOncePerWindowEndingWithTheFinalValue)
{
    int changes = 0;
    while (clock.elapsed() < 1000) {
        userStep();
        ++changes;
        QTest::qWait(30); // the drag's pace
    }
    const qint64 lastChange = clock.elapsed();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !slider.actionFilter()->isPending(); }, 1000));
    QTest::qWait(150); // past another window: no late report

    EXPECT_EQ(target.unfiltered.size(), changes);
    EXPECT_EQ(target.unfiltered.last().value, changes);
    // About ten windows in a second of changes, never two reports within one window.
    EXPECT_GE(target.filtered.size(), 7);
    EXPECT_LE(target.filtered.size(), 11);
    for (qsizetype i = 1; i < target.filtered.size(); ++i)
        EXPECT_GE(target.filtered[i].at - target.filtered[i - 1].at, 95) << i;
    EXPECT_EQ(target.filtered.last().value, changes);
    EXPECT_LE(target.filtered.last().at - lastChange, 150);
}

TEST_F(RBSliderTest, ALateChangeRidesOnTheOpenWindow)
{
    userStep();
    QTest::qWait(50); // the second change half-way through the window
    userStep();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !target.filtered.isEmpty(); }, 1000));
    EXPECT_LT(target.filtered[0].at, 140); // 0.1 s after the first change, not after the second
    EXPECT_EQ(target.filtered[0].value, 2);
    QTest::qWait(200); // past another window: no second report
    EXPECT_EQ(target.filtered.size(), 1);
}

TEST_F(RBSliderTest, ValuesSetFromCodeReportNothing)
{
    slider.setValue(10);
    slider.setSliderPosition(20);
    slider.triggerAction(QAbstractSlider::SliderSingleStepAdd);
    slider.setRange(50, 60); // moves the value too
    EXPECT_EQ(slider.value(), 50);
    QTest::qWait(250); // past the window: nothing reported
    EXPECT_TRUE(target.unfiltered.isEmpty());
    EXPECT_TRUE(target.filtered.isEmpty());
    EXPECT_FALSE(slider.actionFilter()->isPending());
}

TEST_F(RBSliderTest, MouseDragReports)
{
    const int y = slider.height() / 2;
    QTest::mousePress(&slider, Qt::LeftButton, {}, QPoint(5, y));
    for (int x = 20; x <= 280; x += 40)
        QTest::mouseMove(&slider, QPoint(x, y));
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, QPoint(280, y));
    ASSERT_FALSE(target.unfiltered.isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !target.filtered.isEmpty(); }, 1000));
    EXPECT_EQ(target.filtered.last().value, slider.value());
    EXPECT_GT(slider.value(), 500);
}

// A press on the groove steps the slider by pages while it is held, as most styles do.
class PagingStyle final : public QProxyStyle
{
public:
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_Slider_AbsoluteSetButtons)
            return Qt::NoButton;
        if (hint == SH_Slider_PageSetButtons)
            return Qt::LeftButton;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

TEST_F(RBSliderTest, APressHeldOnTheGrooveReportsEveryRepeatedStep)
{
    auto *style = new PagingStyle;
    style->setParent(&slider);
    slider.setStyle(style);
    slider.setPageStep(50);
    const QPoint groove(slider.width() - 5, slider.height() / 2);
    QTest::mousePress(&slider, Qt::LeftButton, {}, groove);
    ASSERT_TRUE(QTest::qWaitFor([&] { return slider.value() >= 200; }, 5000)) << "the press did not repeat";
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, groove);
    const int held = slider.value();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !slider.actionFilter()->isPending(); }, 1000));
    QTest::qWait(150); // past another window: no late report
    EXPECT_EQ(target.unfiltered.size(), held / 50);
    ASSERT_FALSE(target.filtered.isEmpty());
    EXPECT_EQ(target.filtered.last().value, held);
}

TEST_F(RBSliderTest, AnEmptyOrVanishedTargetStillCoalescesAndGetsNothing)
{
    slider.setFilteredTarget(nullptr);
    userStep();
    EXPECT_TRUE(slider.actionFilter()->isPending());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !slider.actionFilter()->isPending(); }, 1000));

    auto doomed = std::make_unique<RecordingTarget>(clock);
    slider.setFilteredTarget(doomed.get());
    userStep();
    EXPECT_EQ(doomed->unfiltered.size(), 1);
    doomed.reset(); // the strip is recycled mid-window
    EXPECT_EQ(slider.filteredTarget(), nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !slider.actionFilter()->isPending(); }, 1000));
    EXPECT_TRUE(target.filtered.isEmpty());
}

TEST(ActionFilter, AChangeDuringTheReportStartsNoNewWindow)
{
    int reports = 0;
    std::unique_ptr<ActionFilter> filter;
    filter = std::make_unique<ActionFilter>([&] {
        ++reports;
        filter->controlDidChange();
    });
    filter->controlDidChange();
    ASSERT_TRUE(QTest::qWaitFor([&] { return reports == 1; }, 1000));
    EXPECT_FALSE(filter->isPending());
    QTest::qWait(200); // past another window: no new one opened
    EXPECT_EQ(reports, 1);
}

TEST(ActionFilter, AnOwnerDeletedByItsReportIsSafe)
{
    auto *owner = new QObject;
    int reports = 0;
    auto *filter = new ActionFilter([&] { ++reports; delete owner; }, owner);
    filter->controlDidChange();
    ASSERT_TRUE(QTest::qWaitFor([&] { return reports == 1; }, 1000));
    QTest::qWait(50); // past the window: the deleted filter's timer never fires
}
