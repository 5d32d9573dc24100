/*
 * Shows the stored presets through rows of ready-made text, so that painting a table does not read
 * the user defaults. An edit does not touch these rows: setData hands the text to the callback,
 * and the table changes when the defaults report a new "presets" value and reload reads it. That
 * makes the stored list the single source of what is shown.
 */
#include "presets/PresetTableModel.h"

#include "foundation/UserDefaults.h"
#include "presets/PresetRecord.h"

using namespace Qt::StringLiterals;

PresetTableModel::PresetTableModel(UserDefaults &defaults, Edit edit, QObject *parent)
    : QAbstractTableModel(parent), m_defaults(defaults), m_edit(std::move(edit)), m_rows(rowsOf(defaults))
{
    // Passing `this` as the context ends the connection together with the model. Changes to other
    // keys are ignored.
    connect(&defaults, &UserDefaults::valueChanged, this, [this](const QString &key) {
        if (key == PresetRecord::presetsKey)
            reload();
    });
}

QList<PresetTableModel::Row> PresetTableModel::rowsOf(const UserDefaults &defaults)
{
    QList<Row> rows;
    for (const PlistValue &value : PresetRecord::presetList(defaults).values()) {
        const PlistDict preset = value.toDict();
        const double transition = preset.real(PresetRecord::transitionKey);
        rows.append({preset.string(PresetRecord::nameKey),
                     transition > 0 ? QString::asprintf("%g", transition) : QString()});
    }
    return rows;
}

int PresetTableModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a cell, and cells in a table have no children.
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int PresetTableModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant PresetTableModel::data(const QModelIndex &index, int role) const
{
    // The edit role gets the same text as the display role, so an editor opens with what the cell
    // shows.
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole) || index.row() >= m_rows.size())
        return {};
    const Row &row = m_rows.at(index.row());
    if (index.column() == NameColumn)
        return row.name;
    if (index.column() == TransitionColumn)
        return row.transition;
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
    // A true result says only that the edit was handed on. No dataChanged is emitted here, because
    // reload does that once the list has been stored.
    if (!index.isValid() || role != Qt::EditRole || !m_edit)
        return false;
    m_edit(index.row(), static_cast<Column>(index.column()), value.toString());
    return true;
}

void PresetTableModel::reload()
{
    QList<Row> rows = rowsOf(m_defaults);
    if (rows.size() == m_rows.size()) {
        // Same rows: the views keep their selection and any editing under way.
        m_rows = std::move(rows);
        // Without rows the last index would be row -1, so nothing is announced for an empty table.
        if (!m_rows.isEmpty())
            Q_EMIT dataChanged(index(0, 0), index(static_cast<int>(m_rows.size()) - 1, ColumnCount - 1));
        return;
    }
    // A different number of rows needs a full reset, and the rows must be swapped between the two
    // calls so that views do not read a half-changed model.
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}
