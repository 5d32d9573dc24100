/*
 * Numbers its rows with the leading titles first and the names, or a single placeholder, after
 * them, so a preset's position is its row less the number of leading titles. New names reset the
 * model and empty the title lookup, which is rebuilt on the next search.
 */
#include "presets/PresetTitlesModel.h"

PresetTitlesModel::PresetTitlesModel(QStringList leadingTitles, QString placeholder, QObject *parent)
    : QAbstractListModel(parent), m_leadingTitles(std::move(leadingTitles)), m_placeholder(std::move(placeholder))
{
}

void PresetTitlesModel::setNames(QStringList names)
{
    beginResetModel();
    m_names = std::move(names);
    m_filled = true;
    // Cleared before the reset ends, so a view that looks up a title in response gets rows of the
    // new list.
    m_firstRowOfTitle.clear();
    endResetModel();
}

int PresetTitlesModel::rowOfTitle(const QString &title) const
{
    if (m_firstRowOfTitle.isEmpty()) {
        const int rows = rowCount();
        m_firstRowOfTitle.reserve(rows);
        // Later inserts overwrite earlier ones, so going backwards leaves the first row: a title
        // in rows 4 and 2 ends up as 2.
        for (int row = rows - 1; row >= 0; --row)
            m_firstRowOfTitle.insert(titleOfRow(row), row);
    }
    return m_firstRowOfTitle.value(title, -1);
}

int PresetTitlesModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !m_filled)
        return 0;
    const qsizetype presets = m_names.isEmpty() && !m_placeholder.isEmpty() ? 1 : m_names.size();
    return static_cast<int>(m_leadingTitles.size() + presets);
}

QString PresetTitlesModel::titleOfRow(int row) const
{
    if (row < m_leadingTitles.size())
        return m_leadingTitles.at(row);
    return m_names.isEmpty() ? m_placeholder : m_names.at(row - m_leadingTitles.size());
}

QVariant PresetTitlesModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return titleOfRow(index.row());
    const qsizetype position = index.row() - m_leadingTitles.size();
    // The placeholder sits at position 0 while there are no names, so this check keeps it from
    // being taken for the first preset.
    if (role == Qt::UserRole && position >= 0 && position < m_names.size())
        return static_cast<int>(position);
    return {};
}
