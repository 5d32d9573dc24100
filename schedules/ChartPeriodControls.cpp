/*
 * Offers the choice of one day or a week and of the first day shown, with the settings as the only
 * place the choice is kept. A user's pick is written to the settings, and showStored() brings the
 * controls into line when the settings report a change, whoever made it. Each pop-up item carries
 * its setting's value as item data, which is used both to store a pick and to find the item again.
 */
#include "schedules/ChartPeriodControls.h"

#include "foundation/UserDefaults.h"
#include "schedules/ChartBlocks.h"
#include "schedules/WeekdayMask.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QSignalBlocker>

using namespace Qt::StringLiterals;

ChartPeriodControls::ChartPeriodControls(UserDefaults &defaults, QWidget *parent)
    : QWidget(parent)
    , m_defaults(defaults)
    , m_span(new QComboBox(this))
    , m_from(new QLabel(u"from"_s, this))
    , m_weekday(new QComboBox(this))
{
    m_span->setObjectName(u"chartSpan"_s);
    m_span->addItem(u"One day"_s, false);
    m_span->addItem(u"One week"_s, true);
    m_span->setAccessibleName(u"Chart shows"_s);
    m_weekday->setObjectName(u"chartWeekday"_s);
    m_weekday->setAccessibleName(u"First day shown"_s);
    const QLocale locale;
    // Qt numbers the days from 1 for Monday to 7 for Sunday. The name follows the user's locale,
    // while the data is the day's WeekdayMask bit, so the stored value does not depend on the
    // language.
    for (int day = 1; day <= 7; ++day)
        m_weekday->addItem(locale.dayName(day, QLocale::LongFormat), WeekdayMask::ofWeekday(day));

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new QLabel(u"Show"_s, this));
    row->addWidget(m_span);
    row->addWidget(m_from);
    row->addWidget(m_weekday);
    row->addStretch(1);

    showStored();
    // activated is emitted for a user's pick only, not for setCurrentIndex(), so showing the
    // stored values does not write them back.
    connect(m_span, &QComboBox::activated, this, &ChartPeriodControls::spanChosen);
    connect(m_weekday, &QComboBox::activated, this, &ChartPeriodControls::weekdayChosen);
    connect(&m_defaults, &UserDefaults::valueChanged, this, [this](const QString &key) {
        if (key == ChartBlocks::ShowWeekKey || key == ChartBlocks::SelectedWeekdayKey)
            showStored();
    });
}

void ChartPeriodControls::showStored()
{
    const ChartBlocks::Period period = ChartBlocks::periodFromSettings(m_defaults);
    const QSignalBlocker spanBlocker(m_span);
    const QSignalBlocker weekdayBlocker(m_weekday);
    // Items are found by their data, not by position, so reordering them leaves stored choices
    // valid. Data that matches no item gives -1, which leaves the pop-up without a selection.
    m_span->setCurrentIndex(m_span->findData(period.week));
    m_weekday->setCurrentIndex(m_weekday->findData(period.firstDay));
    // The word "from" only makes sense ahead of the first day of a week.
    m_from->setVisible(period.week);
}

void ChartPeriodControls::spanChosen(int index)
{
    m_defaults.setValue(ChartBlocks::ShowWeekKey, m_span->itemData(index).toBool());
}

void ChartPeriodControls::weekdayChosen(int index)
{
    m_defaults.setValue(ChartBlocks::SelectedWeekdayKey, m_weekday->itemData(index).toInt());
}
