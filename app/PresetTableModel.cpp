/*
 * Presents the stored preset list as an editable table. Cell contents are read from the defaults
 * at each request, while the row count is a cached number that only reload() changes. Edits are
 * not stored here: setData() hands the new text to the m_edit callback, and reload() has to follow
 * a change of the stored list for the views to catch up.
 */
#include "app/PresetTableModel.h"

#include "app/PresetRecord.h"
#include "foundation/UserDefaults.h"

using namespace Qt::StringLiterals;

PresetTableModel::PresetTableModel(UserDefaults &defaults, Edit edit, QObject *parent)
    : QAbstractTableModel(parent), m_defaults(defaults), m_edit(std::move(edit)),
      m_rowCount(static_cast<int>(PresetRecord::presetList(defaults).size()))
{
}

int PresetTableModel::rowCount(const QModelIndex &parent) const
{
    // The rows have no children, so a valid parent gets 0, as Qt expects of a flat model.
    return parent.isValid() ? 0 : m_rowCount;
}

int PresetTableModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant PresetTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    const PlistArray presets = PresetRecord::presetList(m_defaults);
    // Until reload() has run, the stored list can be shorter than m_rowCount; the rows beyond its
    // end read as empty.
    if (index.row() >= presets.size())
        return {};
    const PlistDict preset = presets.at(index.row()).toDict();
    if (index.column() == NameColumn)
        return preset.string(PresetRecord::nameKey);
    if (index.column() == TransitionColumn) {
        const double transition = preset.real(PresetRecord::transitionKey);
        // Zero or less shows as a blank cell. %g drops trailing zeros: 0.50 reads "0.5" and 2.0
        // reads "2".
        return transition > 0 ? QString::asprintf("%g", transition) : QString();
    }
    return QString();
}

QVariant PresetTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return section == NameColumn ? u"Name"_s : section == TransitionColumn ? u"Transition (s)"_s : QVariant();
}

Qt::ItemFlags PresetTableModel::flags(const QModelIndex &index) const
{
    return QAbstractTableModel::flags(index) | (index.isValid() ? Qt::ItemIsEditable : Qt::NoItemFlags);
}

bool PresetTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || !m_edit)
        return false;
    // The text goes on unchecked for either column; true means that it was handed over, not that
    // it was accepted.
    m_edit(index.row(), static_cast<Column>(index.column()), value.toString());
    return true;
}

void PresetTableModel::reload()
{
    const int rows = static_cast<int>(PresetRecord::presetList(m_defaults).size());
    if (rows == m_rowCount) {
        // Same rows: the views keep their selection and any editing under way.
        if (rows > 0)
            Q_EMIT dataChanged(index(0, 0), index(rows - 1, ColumnCount - 1));
        return;
    }
    // The count may change only between these two calls, so that views discard their old indexes
    // first.
    beginResetModel();
    m_rowCount = rows;
    endResetModel();
}
