#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QString>
#include <QStringList>

// The items of pop-ups that offer the presets: fixed titles first, then each preset's
// name, with the preset's position as the item's data (Qt::UserRole); with no preset, a
// placeholder item when one is given. It holds no item at all until it is first given
// the names. Any number of pop-ups may show one model, so that the names are held and
// replaced once for all of them.
class PresetTitlesModel final : public QAbstractListModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PresetTitlesModel)

public:
    PresetTitlesModel(QStringList leadingTitles, QString placeholder, QObject *parent = nullptr);

    // The presets' names in list order; the pop-ups showing the model are reset.
    void setNames(QStringList names);
    // The row of the first item titled `title`, or -1.
    int rowOfTitle(const QString &title) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    QString titleOfRow(int row) const;

    const QStringList m_leadingTitles;
    const QString m_placeholder;
    QStringList m_names;
    bool m_filled = false;
    // The first row of each title, made when first asked for after a change.
    mutable QHash<QString, int> m_firstRowOfTitle;
};
