#pragma once

#include <QRect>
#include <QWidget>

class ChartDataSource;
class ChartPeriodControls;
class QLabel;
class QTableView;
class qvGanttChart;
class ScheduleList;
class ScheduleTableModel;
class UserDefaults;

// The schedule window: the list as a table with Add, Edit and Delete beside a status
// line, and beneath it the timeline chart with the choice of its day or week and its
// hours. The table and the chart follow the list; what the buttons, a double-click and
// the delete keys ask for is told by the signals, for whoever edits and deletes.
class ScheduleWindow final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ScheduleWindow)

public:
    // The chart draws what `chart` gives it. `list`, `chart` and `defaults` must outlive
    // the window.
    ScheduleWindow(ScheduleList &list, ChartDataSource &chart, UserDefaults &defaults, QWidget *parent = nullptr);
    ~ScheduleWindow() override;

    void showScheduleWindow();
    QTableView *tableView() const { return m_tableView; }
    ScheduleTableModel *tableModel() const { return m_tableModel; }
    qvGanttChart *ganttChart() const { return m_ganttChart; }
    ChartPeriodControls *chartPeriodControls() const { return m_chartPeriod; }
    // The selected row, -1 for none.
    int selectedRow() const;
    // Where `row` lies in the table's viewport.
    QRect rectOfRow(int row) const;

Q_SIGNALS:
    // Add; Edit or a double-click; Delete or a delete key in the table.
    void createRequested();
    void editRequested();
    void deleteRequested();

protected:
    bool event(QEvent *event) override;

private:
    // What the chart says while it shows no lamp.
    void showChartPlaceholder();

    const ScheduleList &m_list;
    ScheduleTableModel *m_tableModel = nullptr;
    QTableView *m_tableView = nullptr;
    QLabel *m_status = nullptr;
    qvGanttChart *m_ganttChart = nullptr;
    ChartPeriodControls *m_chartPeriod = nullptr;
};
