#pragma once

#include <QList>
#include <QString>

#include <memory>
#include <optional>

class Action;

// One block of one row of the timeline chart: a span during which the lamp is on, in
// hours from the left edge of the shown period, with the schedules at its two ends and
// the colour (hue 0..65535, saturation 0..255 with 255 full colour, brightness
// 0..255) or effect it shows.
struct ChartBlockData
{
    double from = 0.0;
    double to = 0.0;
    std::shared_ptr<Action> fromAction;
    // The schedule that ended the block; its own fromAction when a change of colour or
    // the end of the shown period did.
    std::shared_ptr<Action> toAction;
    std::optional<double> colour;
    std::optional<double> saturation;
    std::optional<double> brightness;
    std::optional<QString> effectID;

    bool hasAllColourValues() const { return colour && saturation && brightness; }
    // "{from 6 to 22 colour 0 saturation 255 brightness 255}", for the log.
    QString describe() const;
};

using ChartBlockList = QList<ChartBlockData>;
