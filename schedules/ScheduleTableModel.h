#pragma once

#include <QAbstractTableModel>
#include <QStringList>

class ScheduleList;

// The schedule list as a table: one row per schedule, in list order, with the columns
// "enabled" (a check box that toggles the schedule), "name" and "description". It is
// drawn anew whenever the list tells of a change.
class ScheduleTableModel final : public QAbstractTableModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ScheduleTableModel)

public:
    // The column identifiers, in column order.
    inline static const QStringList ColumnIdentifiers{QStringLiteral("enabled"), QStringLiteral("name"),
                                                      QStringLiteral("description")};

    // `list` must outlive the model.
    explicit ScheduleTableModel(ScheduleList &list, QObject *parent = nullptr);
    ~ScheduleTableModel() override;

    // The whole table is drawn anew.
    void reload();

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // An edit of the "enabled" cell toggles the schedule, whatever value it hands in;
    // edits of the other columns change nothing.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

private:
    ScheduleList &m_list;
};
