#pragma once

#include "schedules/ChartBlockData.h"

#include <QString>

#include <memory>

class qvGanttChart;
class qvGanttChartBlock;

// What the timeline chart draws comes from its delegate: rows (lamps), hour columns,
// each row's title and blocks. A click on a block is reported back. Main thread only.
class qvGanttChartDelegate
{
public:
    virtual ~qvGanttChartDelegate() = default;

    virtual int numberOfRowsInGanttChart(const qvGanttChart *chart) = 0;
    virtual int numberOfColumnsInGanttChart(const qvGanttChart *chart) = 0;
    virtual QString qvGanttChartTitleForRow(const qvGanttChart *chart, int row) = 0;
    virtual ChartBlockList qvGanttChartDataForRow(const qvGanttChart *chart, int row) = 0;
    // After the mouse event has been handled; the block's appropriateAction says which
    // of its ends was clicked.
    virtual void clickInGantChartBlock(const std::shared_ptr<qvGanttChartBlock> &block) = 0;
};
