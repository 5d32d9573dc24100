/*
 * Serves the stored effects' names to a view from a cached list. A change of the effects key in
 * the defaults leads to reload, which reads the store again inside a model reset; data only reads
 * the cache.
 */
#include "effects/EffectsTableModel.h"

#include "effects/EffectRecord.h"
#include "effects/EffectStore.h"
#include "foundation/UserDefaults.h"

EffectsTableModel::EffectsTableModel(UserDefaults &defaults, QObject *parent)
    : QAbstractTableModel(parent), m_defaults(defaults)
{
    connect(&m_defaults, &UserDefaults::valueChanged, this, &EffectsTableModel::defaultsChanged);
    reload();
}

void EffectsTableModel::defaultsChanged(const QString &key)
{
    if (key == EffectStore::EffectsKey)
        reload();
}

void EffectsTableModel::reload()
{
    beginResetModel();
    m_names.clear();
    // A record without a string name still gets a row, with empty text, so that row numbers match
    // the indexes of effects().
    for (const PlistDict &record : EffectStore(m_defaults).effects())
        m_names.append(record.value(EffectRecord::NameKey).isString() ? record.string(EffectRecord::NameKey) : QString());
    endResetModel();
}

int EffectsTableModel::rowCount(const QModelIndex &parent) const
{
    // Qt asks this for cells too; a flat table must answer 0 for them.
    return parent.isValid() ? 0 : static_cast<int>(m_names.size());
}

int EffectsTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 1;
}

QVariant EffectsTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_names.size() || role != Qt::DisplayRole)
        return {};
    return m_names.at(index.row());
}

QVariant EffectsTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && section == 0 && role == Qt::DisplayRole)
        return QStringLiteral("Name");
    return {};
}
