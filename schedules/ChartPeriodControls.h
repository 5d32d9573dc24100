#pragma once

#include <QWidget>

class QComboBox;
class QLabel;
class UserDefaults;

// The schedule window's choice of what the timeline chart shows: one day or a week, and
// the weekday it starts on. The choice is stored in "GCShowWeek" and
// "GCSelectedWeekday" as the user makes it, and the controls follow those settings
// when they change elsewhere (an import, say).
class ChartPeriodControls final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ChartPeriodControls)

public:
    // `defaults` must outlive the controls.
    explicit ChartPeriodControls(UserDefaults &defaults, QWidget *parent = nullptr);

    QComboBox *spanPopUp() const { return m_span; }
    QComboBox *weekdayPopUp() const { return m_weekday; }

private:
    void showStored();
    void spanChosen(int index);
    void weekdayChosen(int index);

    UserDefaults &m_defaults;
    QComboBox *m_span;
    QLabel *m_from;
    QComboBox *m_weekday;
};
