#pragma once

#include <QAbstractTableModel>

class UserDefaults;

// The effects window's table: one row per stored effect record, in stored order, with
// one column, "name". It follows every change of the stored list.
class EffectsTableModel final : public QAbstractTableModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EffectsTableModel)

public:

    explicit EffectsTableModel(UserDefaults &defaults, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    void reload();

private:
    void defaultsChanged(const QString &key);

    UserDefaults &m_defaults;
    QStringList m_names;
};
