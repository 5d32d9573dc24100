#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QString>

#include <functional>

class UserDefaults;

// The presets as a table: one row per preset in list order, the columns "name" and
// "transition" (shown "%g" when above 0, else empty). Edits are handed on by row. The
// rows are read once per change of "presets", which the table follows.
class PresetTableModel final : public QAbstractTableModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PresetTableModel)

public:
    enum Column { NameColumn, TransitionColumn, ColumnCount };
    using Edit = std::function<void(int row, Column column, const QString &text)>;

    PresetTableModel(UserDefaults &defaults, Edit edit, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;

    // The list changed: every row is read again.
    void reload();

private:
    struct Row
    {
        QString name;
        QString transition;
    };
    static QList<Row> rowsOf(const UserDefaults &defaults);

    UserDefaults &m_defaults;
    Edit m_edit;
    QList<Row> m_rows;
};
