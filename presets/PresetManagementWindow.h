#pragma once

#include <QWidget>

#include <optional>

class PresetTableModel;
class QPushButton;
class QTableView;

// The preset management window: the presets' table (name and transition, both
// editable) with the buttons to rename, delete and choose the lamps affected.
class PresetManagementWindow final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PresetManagementWindow)

public:
    // Takes `model` over.
    PresetManagementWindow(PresetTableModel *model, QWidget *parent = nullptr);

    QTableView *table() const { return m_table; }
    PresetTableModel *model() const { return m_model; }
    QPushButton *renameButton() const { return m_rename; }
    QPushButton *deleteButton() const { return m_delete; }
    QPushButton *inclusionButton() const { return m_inclusion; }

    std::optional<int> selectedRow() const;
    void selectRow(int row);
    // Starts editing the row's name with its text selected.
    void editName(int row);
    void makeKeyAndOrderFront();

private:
    PresetTableModel *m_model;
    QTableView *m_table;
    QPushButton *m_rename;
    QPushButton *m_delete;
    QPushButton *m_inclusion;
};
