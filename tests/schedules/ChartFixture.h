#pragma once

#include "schedules/ChartBlockData.h"
#include "schedules/ScheduleLampDirectory.h"
#include "tests/schedules/ScheduleFixture.h"

#include <QHash>

#include <cmath>

// Group members and strip settings the chart asks for, set by the test.
class FakeLampDirectory final : public ScheduleLampDirectory
{
public:
    QHash<QString, PlistArray> groups;
    QHash<QString, PlistDict> strips;

    std::optional<PlistArray> lightsArrayForGroup(const QString &groupID) const override
    {
        const auto found = groups.constFind(groupID);
        return found == groups.cend() ? std::nullopt : std::optional<PlistArray>(*found);
    }
    std::optional<PlistDict> getSettingsForLampID(const QString &lampID) const override
    {
        const auto found = strips.constFind(lampID);
        return found == strips.cend() ? std::nullopt : std::optional<PlistDict>(*found);
    }

    void addGroup(const QString &groupID, std::initializer_list<std::pair<QString, QString>> idAndLabel)
    {
        PlistArray members;
        for (const auto &[id, label] : idAndLabel) {
            PlistDict lamp;
            lamp.insert(QStringLiteral("id"), id);
            lamp.insert(QStringLiteral("label"), label);
            members.append(lamp);
        }
        groups.insert(groupID, members);
    }
};

// A schedule manager whose chart data source reads the fake directory.
class ChartFixture : public ScheduleFixture
{
protected:
    ChartFixture() { dataSource.setLampDirectory(&lamps); }

    // A schedule for one lamp (the Desk lamp unless `values` says otherwise), named
    // `name` so that tests can tell the ends of a block apart.
    std::shared_ptr<Action> schedule(const QString &name, std::initializer_list<std::pair<QString, PlistValue>> values)
    {
        auto action = add({{QStringLiteral("name"), name},
                           {QStringLiteral("lamp"), QStringLiteral("lamp: Desk")},
                           {QStringLiteral("lampid"), QStringLiteral("d073")}});
        for (const auto &[key, value] : values)
            action->setObjectForKey(value, key);
        dataSource.clearRenderedEvents();
        return action;
    }

    // Only the given days ticked, Monday first: "1000000" is Mondays only.
    void setDays(Action &action, const char *days)
    {
        for (std::size_t i = 0; i < ActionKeys::Weekdays.size(); ++i)
            action.setObjectForKey(days[i] == '1', ActionKeys::Weekdays[i]);
        dataSource.clearRenderedEvents();
    }

    // The shown period: a weekday bit and whether the week is shown.
    void showPeriod(const PlistValue &weekday, bool week = false)
    {
        defaults.setValue(QStringLiteral("GCSelectedWeekday"), weekday);
        defaults.setValue(QStringLiteral("GCShowWeek"), week);
    }

    // "from-to name>name" with " h<colour> s<saturation> b<brightness>" and " fx<id>"
    // when the block has them.
    static QString printed(const ChartBlockData &block)
    {
        const auto number = [](double value) { return QString::number(value, 'g', 6); };
        QString text = number(block.from) + u'-' + number(block.to) + u' '
                       + (block.fromAction ? block.fromAction->objectForKey(QStringLiteral("name")).toString() : QString())
                       + u'>' + (block.toAction ? block.toAction->objectForKey(QStringLiteral("name")).toString() : QString());
        if (block.colour || block.saturation || block.brightness)
            text += QStringLiteral(" h%1 s%2 b%3")
                        .arg(number(block.colour.value_or(NAN)), number(block.saturation.value_or(NAN)),
                             number(block.brightness.value_or(NAN)));
        if (block.effectID)
            text += QStringLiteral(" fx") + *block.effectID;
        return text;
    }
    QStringList blocksOfRow(int row)
    {
        QStringList text;
        for (const ChartBlockData &block : dataSource.qvGanttChartDataForRow(nullptr, row))
            text << printed(block);
        return text;
    }

    FakeLampDirectory lamps;
};
