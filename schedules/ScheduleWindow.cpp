/*
 * Builds the schedule window from a table, a chart and a row of buttons, and wires them to the
 * schedule list and the user defaults. Requests go out as signals and no schedule is altered here;
 * changes come back through actionsChanged, which refreshes the chart and chooses its placeholder
 * again. selectedRow() and rectOfRow() let a receiver find which schedule a request is about and
 * where its row lies.
 */
#include "schedules/ScheduleWindow.h"

#include "foundation/UserDefaults.h"
#include "schedules/ChartBlocks.h"
#include "schedules/ChartDataSource.h"
#include "schedules/ChartPeriodControls.h"
#include "schedules/ScheduleKeyResponder.h"
#include "schedules/ScheduleList.h"
#include "schedules/ScheduleTableModel.h"
#include "schedules/TimelineRuler.h"
#include "schedules/qvGanttChart.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

ScheduleWindow::ScheduleWindow(ScheduleList &list, ChartDataSource &chart, UserDefaults &defaults, QWidget *parent)
    : QWidget(parent)
    , m_list(list)
{
    setWindowTitle(u"Schedules"_s);
    resize(640, 420);

    // Made in the order of the focus chain.
    m_tableModel = new ScheduleTableModel(list, this);
    m_tableView = new QTableView(this);
    m_tableView->setModel(m_tableModel);
    m_tableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tableView->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tableView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tableView->horizontalHeader()->setStretchLastSection(true);
    m_tableView->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    m_tableView->verticalHeader()->hide();
    // The signal drops the clicked index, as editRequested() takes no argument; a receiver asks
    // selectedRow() for the row.
    connect(m_tableView, &QTableView::doubleClicked, this, &ScheduleWindow::editRequested);
    auto *keyResponder = new ScheduleKeyResponder(this);
    keyResponder->setOwner([this] { Q_EMIT deleteRequested(); });
    keyResponder->watch(m_tableView);

    auto *add = new QPushButton(u"Add"_s, this);
    auto *editButton = new QPushButton(u"Edit"_s, this);
    auto *remove = new QPushButton(u"Delete"_s, this);
    connect(add, &QPushButton::clicked, this, &ScheduleWindow::createRequested);
    connect(editButton, &QPushButton::clicked, this, &ScheduleWindow::editRequested);
    connect(remove, &QPushButton::clicked, this, &ScheduleWindow::deleteRequested);
    m_status = new QLabel(this);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(add);
    buttons->addWidget(editButton);
    buttons->addWidget(remove);
    buttons->addWidget(m_status, 1);

    // The chart shows the enabled schedules lamp by lamp; a click on a block edits its
    // schedule.
    m_ganttChart = new qvGanttChart(defaults, this);
    m_ganttChart->setMinimumHeight(160);
    m_ganttChart->setDelegate(&chart);
    connect(&list, &ScheduleList::actionsChanged, m_ganttChart, &qvGanttChart::refresh);
    connect(&list, &ScheduleList::actionsChanged, this, &ScheduleWindow::showChartPlaceholder);
    // The chart is the connection's context, so the connection ends with the chart and the
    // captured pointer is not used after it is gone.
    connect(&defaults, &UserDefaults::valueChanged, m_ganttChart, [ganttChart = m_ganttChart](const QString &key) {
        if (key == ChartBlocks::ShowWeekKey || key == ChartBlocks::SelectedWeekdayKey)
            ganttChart->refresh();
    });
    // The signal tells only of later changes, so the text for the list as it stands now is set
    // here.
    showChartPlaceholder();
    // Above it, what it shows (a day or a week, from which weekday) and its hours.
    m_chartPeriod = new ChartPeriodControls(defaults, this);
    auto *ruler = new TimelineRuler(defaults, this);

    // This order sets only the places from top to bottom; the focus chain keeps the order of
    // making. Table and chart share the spare height equally.
    auto *column = new QVBoxLayout(this);
    column->addWidget(m_tableView, 1);
    column->addWidget(m_chartPeriod);
    auto *chartColumn = new QVBoxLayout;
    chartColumn->setSpacing(0);
    chartColumn->addWidget(ruler);
    chartColumn->addWidget(m_ganttChart, 1);
    column->addLayout(chartColumn, 1);
    column->addLayout(buttons);
}

ScheduleWindow::~ScheduleWindow() = default;

void ScheduleWindow::showChartPlaceholder()
{
    const ScheduleList::ActionList &list = m_list.collection();
    // An empty list has no enabled schedule either, so it gets the same text as a list with all of
    // them switched off.
    const bool anyEnabled =
        std::any_of(list.cbegin(), list.cend(), [](const auto &action) { return action->isEnabled(); });
    m_ganttChart->setPlaceholderText(anyEnabled ? u"The enabled schedules switch no lamp that can be shown here."_s
                                                : u"No schedule is enabled."_s);
}

bool ScheduleWindow::event(QEvent *event)
{
    // The title set in the constructor already sends an event here while m_status is still null,
    // so the label is touched for an activation alone.
    if (event->type() == QEvent::WindowActivate)
        m_status->setText(u""_s);
    return QWidget::event(event);
}

void ScheduleWindow::showScheduleWindow()
{
    show();
    raise();
    activateWindow();
}

int ScheduleWindow::selectedRow() const
{
    // Single selection allows one row at most, so the first is the selected one.
    const QModelIndexList rows = m_tableView->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

QRect ScheduleWindow::rectOfRow(int row) const
{
    // The first and last cells joined span the whole row, in coordinates that move as the table
    // scrolls.
    return m_tableView->visualRect(m_tableModel->index(row, 0))
        .united(m_tableView->visualRect(m_tableModel->index(row, m_tableModel->columnCount() - 1)));
}
