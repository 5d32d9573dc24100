#pragma once

#include "schedules/ChartEvent.h"
#include "schedules/qvGanttChartDelegate.h"

#include <QObject>
#include <QRectF>

#include <functional>
#include <memory>
#include <optional>

class Action;
class QWidget;
class ScheduleLampDirectory;
class ScheduleList;
class UserDefaults;

// The timeline chart's delegate: the enabled schedules of the list become per-lamp
// events, kept until the list tells of a change (or clearRenderedEvents()), and each
// row's blocks are worked out from them and the settings "GCShowWeek" and
// "GCSelectedWeekday" on every request. Main thread only.
class ChartDataSource final : public QObject, public qvGanttChartDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ChartDataSource)

public:
    using ActionList = ActionPtrList;
    // Opens the schedule editor on `action` for a click in the timeline chart, its
    // pop-over against `frame` (the block, in `chart`'s coordinates) at `edge`: the
    // left edge for the schedule that began the block, else the right.
    using ChartEditorOpener =
        std::function<void(const std::shared_ptr<Action> &action, QWidget *chart, const QRectF &frame, Qt::Edge edge)>;

    // `defaults` holds the presets and the chart's settings; it and `list` must outlive
    // the data source.
    ChartDataSource(const ScheduleList &list, const UserDefaults &defaults, QObject *parent = nullptr);
    ~ChartDataSource() override;

    // Not owned; must outlive this object. Without it a group schedule shows no lamps
    // and a first block without colour takes none from the lamp's strip.
    void setLampDirectory(const ScheduleLampDirectory *directory) { m_lampDirectory = directory; }
    // Set by the schedule editor; until then a click in the chart is only logged.
    void setChartEditorOpener(ChartEditorOpener opener) { m_chartEditorOpener = std::move(opener); }

    // The weekday mask of the schedule's days, and of the days after them, as text.
    static QString getBinaryForWeekdays(const Action &action);
    static QString getShiftedBinaryForWeekdays(const Action &action);
    static bool actionCrossesMidnight(const Action &action);
    // The per-lamp schedules that `action` stands for: itself for one lamp, a copy per
    // member of a group, location or tag, a copy per lamp entry a preset applies to.
    ActionList breakDownActionForRendering(const std::shared_ptr<Action> &action) const;
    // The event table, built on the first request after it was cleared; nothing while
    // no enabled schedule yields an event.
    const std::optional<RenderedEvents> &getRenderedEvents();
    const std::optional<RenderedEvents> &renderedEvents() const { return m_renderedEvents; }
    // The schedules changed in a way the chart shows: the table is built anew when next asked.
    void clearRenderedEvents() { m_renderedEvents.reset(); }

    int numberOfRowsInGanttChart(const qvGanttChart *chart) override;
    int numberOfColumnsInGanttChart(const qvGanttChart *chart) override;
    QString qvGanttChartTitleForRow(const qvGanttChart *chart, int row) override;
    ChartBlockList qvGanttChartDataForRow(const qvGanttChart *chart, int row) override;
    void clickInGantChartBlock(const std::shared_ptr<qvGanttChartBlock> &block) override;

private:
    ActionList membersOfGroup(const std::shared_ptr<Action> &action) const;
    ActionList lampsOfPreset(const std::shared_ptr<Action> &action) const;

    const ScheduleList &m_list;
    const UserDefaults &m_defaults;
    const ScheduleLampDirectory *m_lampDirectory = nullptr;
    ChartEditorOpener m_chartEditorOpener;
    std::optional<RenderedEvents> m_renderedEvents;
};
