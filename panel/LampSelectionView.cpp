/*
 * Finds, reads and clears the check boxes placed directly in the view, looking them up afresh at
 * each call, so no list has to be kept up to date.
 */
#include "panel/LampSelectionView.h"

#include <QAbstractButton>
#include <QVariant>

namespace {

// The view's own buttons, in subview order.
QList<QAbstractButton *> buttonsOf(const QWidget &view)
{
    // Buttons nested in a child widget are left out.
    return view.findChildren<QAbstractButton *>(Qt::FindDirectChildrenOnly);
}

// A button without a "tag" property has tag 0.
int tagOf(const QAbstractButton *button) { return button->property("tag").toInt(); }

} // namespace

LampSelectionView::LampSelectionView(QWidget *parent) : QWidget(parent) {}

QList<int> LampSelectionView::getSelectedIDs() const
{
    QList<int> selected;
    for (const QAbstractButton *button : buttonsOf(*this)) {
        if (button->isChecked())
            selected.append(tagOf(button));
    }
    return selected;
}

void LampSelectionView::deselectAll()
{
    for (QAbstractButton *button : buttonsOf(*this))
        button->setChecked(false);
}

QAbstractButton *LampSelectionView::checkboxWithTag(int tag) const
{
    for (QAbstractButton *button : buttonsOf(*this)) {
        // Tag 0 also matches a button without a tag, and the first match wins when tags repeat.
        if (tagOf(button) == tag)
            return button;
    }
    return nullptr;
}
