// The schedule window: the list as a table, its buttons and delete keys, and the
// target pop-up's items.
#include "schedules/ScheduleManager.h"

#include "foundation/Log.h"
#include "foundation/UserDefaults.h"
#include "panel/MessageBoxAlertPresenter.h"
#include "schedules/ChartBlocks.h"
#include "schedules/ChartPeriodControls.h"
#include "schedules/ScheduleKeyResponder.h"
#include "schedules/ScheduleTableModel.h"
#include "schedules/TimelineRuler.h"
#include "schedules/qvGanttChart.h"

#include <QComboBox>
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

void ScheduleManager::buildWindow()
{
    // The window has no parent widget and belongs to this object; the widgets made with it as
    // parent are deleted along with it.
    m_scheduleWindow = std::make_unique<QWidget>();
    QWidget *window = m_scheduleWindow.get();
    window->setWindowTitle(u"Schedules"_s);
    window->resize(640, 420);
    // Lets eventFilter() below see the window being activated.
    window->installEventFilter(this);

    m_tableModel = new ScheduleTableModel(m_list, window);
    m_tableView = new QTableView(window);
    m_tableView->setModel(m_tableModel);
    m_tableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tableView->setSelectionMode(QAbstractItemView::SingleSelection);
    // No cell opens an editor in place; a double click calls edit() instead.
    m_tableView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tableView->horizontalHeader()->setStretchLastSection(true);
    m_tableView->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    m_tableView->verticalHeader()->hide();
    connect(m_tableView, &QTableView::doubleClicked, this, &ScheduleManager::edit);

    m_keyResponder = new ScheduleKeyResponder(this);
    // The responder calls the same method as the Delete button, so both ways ask the same
    // question.
    m_keyResponder->setOwner([this] { deleteSchedule(); });
    m_keyResponder->watch(m_tableView);

    auto *add = new QPushButton(u"Add"_s, window);
    auto *editButton = new QPushButton(u"Edit"_s, window);
    auto *remove = new QPushButton(u"Delete"_s, window);
    connect(add, &QPushButton::clicked, this, &ScheduleManager::create);
    connect(editButton, &QPushButton::clicked, this, &ScheduleManager::edit);
    connect(remove, &QPushButton::clicked, this, &ScheduleManager::deleteSchedule);
    m_status = new QLabel(window);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(add);
    buttons->addWidget(editButton);
    buttons->addWidget(remove);
    // The stretch gives the status label all the spare width, which keeps the buttons together at
    // the left.
    buttons->addWidget(m_status, 1);

    // The chart shows the enabled schedules lamp by lamp; a click on a block edits its
    // schedule.
    m_ganttChart = new qvGanttChart(m_defaults, window);
    m_ganttChart->setMinimumHeight(160);
    m_ganttChart->setDelegate(&m_chart);
    connect(&m_list, &ScheduleList::actionsChanged, m_ganttChart, &qvGanttChart::refresh);
    connect(&m_list, &ScheduleList::actionsChanged, this, &ScheduleManager::showChartPlaceholder);
    // The defaults report every key that changes, but only these two alter the period drawn. With
    // the chart as context object the connection ends when the chart is deleted.
    connect(&m_defaults, &UserDefaults::valueChanged, m_ganttChart, [this](const QString &key) {
        if (key == ChartBlocks::ShowWeekKey || key == ChartBlocks::SelectedWeekdayKey)
            m_ganttChart->refresh();
    });
    // The connection above covers later changes only, so the first text is set by hand. The chart
    // must exist by now.
    showChartPlaceholder();
    // Above it, what it shows (a day or a week, from which weekday) and its hours.
    m_chartPeriod = new ChartPeriodControls(m_defaults, window);
    auto *ruler = new TimelineRuler(m_defaults, window);
    // m_editor is created further down. The function reads it when it is called, not here, so it
    // may be set this early, but it must not be called before buildWindow() is through.
    m_chart.setChartEditorOpener([this](const std::shared_ptr<Action> &action, QWidget *chart, const QRectF &frame,
                                        Qt::Edge edge) { m_editor->openEditorForAction(action, frame, chart, edge); });

    auto *column = new QVBoxLayout(window);
    column->addWidget(m_tableView, 1);
    column->addWidget(m_chartPeriod);
    auto *chartColumn = new QVBoxLayout;
    chartColumn->setSpacing(0);
    chartColumn->addWidget(ruler);
    chartColumn->addWidget(m_ganttChart, 1);
    column->addLayout(chartColumn, 1);
    column->addLayout(buttons);

    m_editor = std::make_unique<ScheduleEditor>(m_list, m_sunTimes, m_defaults, window);
    m_messageBoxes = std::make_unique<MessageBoxAlertPresenter>(window);
    // Comes after the editor is made, because setAlerts() hands the presenter on to it.
    setAlerts(m_messageBoxes.get());
}

void ScheduleManager::showChartPlaceholder()
{
    const ActionList &list = m_list.collection();
    // Chooses the reason given for an empty chart. Three schedules that are all switched off, or
    // no schedules, give "No schedule is enabled."; with one of them enabled, the text says that
    // no lamp can be shown.
    const bool anyEnabled =
        std::any_of(list.cbegin(), list.cend(), [](const auto &action) { return action->isEnabled(); });
    m_ganttChart->setPlaceholderText(anyEnabled ? u"The enabled schedules switch no lamp that can be shown here."_s
                                                : u"No schedule is enabled."_s);
}

bool ScheduleManager::eventFilter(QObject *watched, QEvent *event)
{
    // The status text is cleared each time the user comes back to the window. The event is only
    // observed: the base class answers false, so the window still receives it.
    if (watched == m_scheduleWindow.get() && event->type() == QEvent::WindowActivate)
        m_status->setText(u""_s);
    return QObject::eventFilter(watched, event);
}

void ScheduleManager::showScheduleWindow()
{
    // show() alone does not bring forward a window that is already open behind others; raise() and
    // activateWindow() do that.
    m_scheduleWindow->show();
    m_scheduleWindow->raise();
    m_scheduleWindow->activateWindow();
}

int ScheduleManager::selectedRow() const
{
    // The table allows a single selection, so there is at most one row. The answer is -1 without
    // one, which deleteSchedule() turns away with its range check.
    const QModelIndexList rows = m_tableView->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void ScheduleManager::deleteSchedule()
{
    const int row = selectedRow();
    if (row < 0 || row >= m_list.collection().size())
        return;
    const std::shared_ptr<Action> selected = m_list.collection().at(row);
    // Editing has to end before the list is searched below, since that search tells whether the
    // action is still part of it.
    m_editor->endEditingWithoutCommit();
    // A new schedule never committed goes without asking: nothing of it was stored.
    if (!m_list.collection().contains(selected))
        return;
    AlertPresenter *presenter = m_alerts.get();
    if (!presenter)
        return;
    const int answer = presenter->runModalAlert(
        u"Delete schedule"_s,
        u"are you sure you want to remove the schedule %1"_s.arg(selected->objectForKey(ActionKeys::Name).toString()),
        {u"OK"_s, u"Cancel"_s}, 1); // Return keeps it
    // The answer is the position in the list of buttons: 0 is OK, and anything else keeps the
    // schedule.
    if (answer != 0)
        return;
    // The scheduler is aimed anew, whatever was drawn from the list is dropped, and the
    // store follows at once, so that an export made now leaves the schedule out.
    m_list.removeAction(selected.get());
    m_list.saveActions();
}
