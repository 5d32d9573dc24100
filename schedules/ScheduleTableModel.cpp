/*
 * Shows the schedule list to a table view without keeping a copy: each request for a cell reads
 * the list as it is at that moment. Both change signals of the list lead to a full reset, after
 * which the view asks for everything again. A tick in the first column goes back to the list as a
 * toggle.
 */
#include "schedules/ScheduleTableModel.h"

#include "schedules/ScheduleList.h"

using namespace Qt::StringLiterals;

namespace {
// These numbers must match the order of ColumnIdentifiers, whose size gives the number of columns.
constexpr int EnabledColumn = 0;
constexpr int NameColumn = 1;
constexpr int DescriptionColumn = 2;
} // namespace

ScheduleTableModel::ScheduleTableModel(ScheduleList &list, QObject *parent)
    : QAbstractTableModel(parent)
    , m_list(list)
{
    connect(&list, &ScheduleList::actionsChanged, this, &ScheduleTableModel::reload);
    connect(&list, &ScheduleList::rowsChanged, this, &ScheduleTableModel::reload);
}

ScheduleTableModel::~ScheduleTableModel() = default;

void ScheduleTableModel::reload()
{
    // Nothing happens between the two calls because there are no rows stored here to change. A
    // reset also clears the selection in an attached view.
    beginResetModel();
    endResetModel();
}

int ScheduleTableModel::rowCount(const QModelIndex &parent) const
{
    // Cells have no children, which makes this a flat table.
    return parent.isValid() ? 0 : static_cast<int>(m_list.collection().size());
}

int ScheduleTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(ColumnIdentifiers.size());
}

QVariant ScheduleTableModel::data(const QModelIndex &index, int role) const
{
    const auto &list = m_list.collection();
    // A row outside the list gives no action; its cells then show an unticked box and empty texts.
    const Action *action = index.row() >= 0 && index.row() < list.size() ? list.at(index.row()).get() : nullptr;
    if (index.column() == EnabledColumn) {
        if (role != Qt::CheckStateRole)
            return {};
        return action && action->isEnabled() ? Qt::Checked : Qt::Unchecked;
    }
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return {};
    if (!action)
        return u""_s;
    if (index.column() == NameColumn)
        return action->objectForKey(ActionKeys::Name).toString();
    if (index.column() == DescriptionColumn)
        return action->getDescription();
    return {};
}

QVariant ScheduleTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case NameColumn:
        return u"Name"_s;
    case DescriptionColumn:
        return u"Description"_s;
    default:
        return u""_s;
    }
}

Qt::ItemFlags ScheduleTableModel::flags(const QModelIndex &index) const
{
    // The base flags stay, so that the cells can still be selected.
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (index.column() == EnabledColumn)
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

bool ScheduleTableModel::setData(const QModelIndex &index, const QVariant &, int role)
{
    if (index.column() == EnabledColumn && (role == Qt::CheckStateRole || role == Qt::EditRole))
        m_list.toggleEnabled(index.row());
    // Every edit redraws the table.
    reload();
    return index.column() == EnabledColumn;
}
