// The timeline chart's week view with 100 schedules on 50 lamps and with 400 on 200
// (switch-ons and offs across midnight, colour changes, dawns, effects): the time to
// build the event table, to work out every row's blocks as a drawing asks for them,
// and to draw the whole chart (blocks included) at 1188 x 800. The target for a
// drawing is under 16 ms, the worst of them included, at 400 schedules.
// Run it inside a private network namespace, as the tests are:
//   unshare --net --map-root-user sh -c 'ip link set lo up; ./timeline_chart_bench'
#include "bench/TimedRuns.h"
#include "colour/WarmthColour.h"
#include "foundation/UserDefaults.h"
#include "schedules/ChartDataSource.h"
#include "schedules/ScheduleList.h"
#include "schedules/qvGanttChart.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int Runs = 200;

void storeEffect(UserDefaults &defaults)
{
    PlistArray nodes;
    for (int i = 0; i < 4; ++i) {
        PlistDict node;
        node.insert(u"position"_s, i / 4.0);
        node.insert(u"colour"_s, WarmthColour::fromHsb(static_cast<float>(i) / 4.0f, 1.0f, 1.0f).archivedColour());
        nodes.append(node);
    }
    PlistDict effect;
    effect.insert(u"effectID"_s, u"fx"_s);
    effect.insert(u"name"_s, u"Rainbow"_s);
    effect.insert(u"cyclelength"_s, 1800);
    effect.insert(u"loops"_s, true);
    effect.insert(u"transitions"_s, 0.5);
    effect.insert(u"transitionmode"_s, u"HSB"_s);
    effect.insert(u"effectArchiveVersion"_s, u"3"_s);
    effect.insert(u"nodes"_s, nodes);
    PlistArray effects;
    effects.append(effect);
    defaults.setValue(u"effects"_s, effects);
}

void addSchedules(ScheduleList &list, int schedules, int lamps)
{
    const int kinds[] = {0, 0, 3, 5, 8};
    for (int i = 0; i < schedules; ++i) {
        auto action = list.newAction();
        const int lamp = i % lamps;
        const int kind = kinds[i % 5];
        action->setObjectForKey(kind, ActionKeys::Kind);
        action->setObjectForKey(u"lamp: Lamp %1"_s.arg(lamp), ActionKeys::Lamp);
        action->setObjectForKey(u"d073d5%1"_s.arg(lamp, 6, 10, QChar(u'0')), ActionKeys::LampID);
        action->setObjectForKey(u"%1:%2"_s.arg(6 + i % 17, 2, 10, QChar(u'0')).arg(i % 60, 2, 10, QChar(u'0')),
                                ActionKeys::OnTime);
        action->setObjectForKey(u"%1:30"_s.arg((i * 7) % 24, 2, 10, QChar(u'0')), ActionKeys::OffTime);
        action->setObjectForKey(true, ActionKeys::ColourBrightness);
        action->setObjectForKey((i * 6553) % 65536, ActionKeys::Colour);
        action->setObjectForKey(255, ActionKeys::Saturation);
        action->setObjectForKey(128 + i % 128, ActionKeys::Brightness);
        action->setObjectForKey(u"fx"_s, ActionKeys::EffectID);
        action->setObjectForKey(i % 3 != 0, ActionKeys::Weekdays[static_cast<std::size_t>(i % 7)]);
        list.addAction(action);
    }
}

void measure(int schedules)
{
    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath(u"settings.plist"_s));
    defaults.setValue(u"GCShowWeek"_s, true);
    defaults.setValue(u"GCSelectedWeekday"_s, 64);
    storeEffect(defaults);
    ScheduleList list(defaults);
    ChartDataSource source(list, defaults);
    addSchedules(list, schedules, schedules / 2);

    qvGanttChart chart(defaults);
    chart.resize(1188, 800);
    chart.setDelegate(&source);
    QImage image(chart.size(), QImage::Format_ARGB32_Premultiplied);

    int blocks = 0;
    const int rows = source.numberOfRowsInGanttChart(&chart);
    for (int row = 0; row < rows; ++row)
        blocks += static_cast<int>(source.qvGanttChartDataForRow(&chart, row).size());
    std::printf("%d schedules, %d rows, %d blocks in the week view, chart %d x %d\n", schedules, rows, blocks,
                chart.width(), chart.height());

    printFigures("event table built", timeRuns(Runs, [&](int) {
              source.clearRenderedEvents();
              static_cast<void>(source.getRenderedEvents());
          }));
    printFigures("blocks of every row worked out", timeRuns(Runs, [&](int) {
              for (int row = 0; row < rows; ++row)
                  static_cast<void>(source.qvGanttChartDataForRow(&chart, row));
          }));
    printFigures("week view drawn (blocks included)", timeRuns(Runs, [&](int) {
              image.fill(Qt::white);
              QPainter painter(&image);
              chart.draw(painter);
          }));
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    // The numbers of schedules may be given instead: timeline_chart_bench 400
    QList<int> sizes;
    for (const QString &argument : application.arguments().mid(1))
        sizes << argument.toInt();
    if (sizes.isEmpty())
        sizes = {100, 400};
    for (const int schedules : std::as_const(sizes))
        measure(schedules);
    return 0;
}
