#pragma once

#include <QList>
#include <QWidget>

class QAbstractButton;

// A plain view holding check boxes, each known by its "tag" property (0 without one).
class LampSelectionView final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LampSelectionView)

public:
    explicit LampSelectionView(QWidget *parent = nullptr);

    // The tags of the ticked buttons among the direct subviews, in subview order.
    QList<int> getSelectedIDs() const;
    // Unticks every button among the direct subviews.
    void deselectAll();
    // The first button among the direct subviews with that tag, or null.
    QAbstractButton *checkboxWithTag(int tag) const;
};
