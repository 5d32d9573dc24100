/*
 * Lays out the preset table above its buttons and gives access to the row selected in it. The
 * table is driven by the model passed in, which the window adopts, and edits go from the cells
 * straight to that model. The buttons are only created here; their clicks are left for the owner
 * to connect.
 */
#include "presets/PresetManagementWindow.h"

#include "presets/PresetTableModel.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

PresetManagementWindow::PresetManagementWindow(PresetTableModel *model, QWidget *parent)
    : QWidget(parent, Qt::Window), m_model(model), m_table(new QTableView(this)),
      m_rename(new QPushButton(u"Rename"_s, this)), m_delete(new QPushButton(u"Delete"_s, this)),
      m_inclusion(new QPushButton(u"Lamps affected..."_s, this))
{
    setWindowTitle(u"Manage Presets"_s);
    // A view does not own its model, so the window becomes the parent and deletes it.
    m_model->setParent(this);
    m_table->setModel(m_model);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    // The name column must already exist for this call, so it comes after setModel().
    m_table->horizontalHeader()->setSectionResizeMode(PresetTableModel::NameColumn, QHeaderView::Stretch);
    m_table->verticalHeader()->hide();

    auto *column = new QVBoxLayout(this);
    column->addWidget(m_table, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_inclusion);
    buttons->addStretch(1);
    buttons->addWidget(m_rename);
    buttons->addWidget(m_delete);
    column->addLayout(buttons);
    resize(360, 280);
}

std::optional<int> PresetManagementWindow::selectedRow() const
{
    // Single selection of whole rows means that the list holds one index at most.
    const QModelIndexList rows = m_table->selectionModel()->selectedRows();
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first().row();
}

void PresetManagementWindow::selectRow(int row) { m_table->selectRow(row); }

void PresetManagementWindow::editName(int row)
{
    const QModelIndex name = m_model->index(row, PresetTableModel::NameColumn);
    m_table->setCurrentIndex(name);
    m_table->edit(name);
}

// show() alone does not bring forward a window that is already visible, hence the two calls after
// it.
void PresetManagementWindow::makeKeyAndOrderFront()
{
    show();
    raise();
    activateWindow();
}
