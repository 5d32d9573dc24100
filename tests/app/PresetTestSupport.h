#pragma once

// What the preset tests share: an alert presenter that records and answers as told,
// and preset records built from captured strips.
#include "foundation/AlertPresenter.h"
#include "foundation/PlistValue.h"

#include <QObject>
#include <QStringList>

namespace PresetTest {

class RecordingAlerts final : public QObject, public AlertPresenter
{
public:
    int runModalAlert(const QString &title, const QString &text, const QStringList &buttons) override
    {
        shown.append(QStringList{title, text} + buttons);
        return answer;
    }
    QList<QStringList> shown;
    int answer = 0;
};

inline PlistDict presetOf(const QString &name, const PlistArray &strips)
{
    PlistDict preset;
    preset.insert(QStringLiteral("name"), name);
    preset.insert(QStringLiteral("strips"), strips);
    preset.insert(QStringLiteral("ID"), QStringLiteral("20240101120000"));
    return preset;
}

inline PlistArray flags(std::initializer_list<bool> values)
{
    PlistArray array;
    for (bool value : values)
        array.append(value);
    return array;
}

} // namespace PresetTest
