/*
 * Builds a fixed set of pop-overs from one static table and finds them again by name. The
 * constructor makes one AppPopover per row and stores it at the row's index, so the table's order
 * is also the order of m_popovers. Contents are replaced through setContentView(), which looks up
 * the pop-over and its row by the same name, settles the size and disposes of the former view.
 */
#include "app/PopoverSet.h"

#include <QWidget>

#include <algorithm>

using namespace Qt::StringLiterals;

const std::array<PopoverSet::Entry, PopoverSet::kCount> &PopoverSet::popoverTable()
{
    using enum PopoverBehaviour;
    // The order is tied to the numbered accessors in the header: duskPopover() reads
    // m_popovers[5], the sixth row here. Moving a row means changing those indices too.
    static const std::array<Entry, kCount> table{{
        {u"reNamePopover"_s, QSize(130, 87), Transient},
        {u"makeGroupPopover"_s, QSize(220, 133), ApplicationDefined},
        {u"makeLocationPopover"_s, QSize(220, 133), ApplicationDefined},
        {u"editGroupPopover"_s, QSize(226, 97), ApplicationDefined},
        {u"editLocationPopover"_s, QSize(226, 97), ApplicationDefined},
        {u"duskPopover"_s, QSize(253, 130), ApplicationDefined},
        {u"presetInclusionPopover"_s, QSize(220, 103), ApplicationDefined},
        {u"newColourPickerPopover"_s, std::nullopt, Transient},
        {u"makeTagPopover"_s, QSize(220, 133), ApplicationDefined},
        {u"editTagPopover"_s, QSize(226, 97), ApplicationDefined},
    }};
    return table;
}

PopoverSet::PopoverSet(QWidget *parent)
{
    const auto &table = popoverTable();
    for (std::size_t i = 0; i < kCount; ++i) {
        auto *popover = new AppPopover(table[i].behaviour, parent);
        popover->setObjectName(table[i].field);
        popover->setAnimates(true);
        popover->setShouldClose([](AppPopover *) { return true; });
        // Filled before setContentView() is called, which finds the pop-over through this slot and
        // would otherwise return without doing anything.
        m_popovers[i] = popover;
        setContentView(table[i].field, table[i].contentSize ? new QWidget : nullptr);
    }
}

PopoverSet::~PopoverSet()
{
    // A pop-over that its parent has already destroyed reads as null through its QPointer and is
    // not deleted a second time.
    for (const QPointer<AppPopover> &popover : m_popovers)
        if (popover && !popover->parent())
            delete popover.data();
}

AppPopover *PopoverSet::popover(const QString &field) const
{
    const auto &table = popoverTable();
    for (std::size_t i = 0; i < kCount; ++i)
        if (table[i].field == field)
            return m_popovers[i].data();
    return nullptr;
}

void PopoverSet::setContentView(const QString &field, QWidget *view)
{
    AppPopover *target = popover(field);
    if (!target)
        return;
    const auto &table = popoverTable();
    const auto entry = std::find_if(table.begin(), table.end(), [&](const Entry &e) { return e.field == field; });
    // The row's fixed size wins over the view's own. Without one, a view of 200 × 150 gives 200 ×
    // 150, and no view gives 0 × 0.
    const QSize size = entry->contentSize ? *entry->contentSize : (view ? view->size() : QSize(0, 0));
    QWidget *former = target->contentView();
    target->setContentSize(size);
    target->setContentView(view);
    // Deferred, so that a view can be replaced from within one of its own signal handlers. Passing
    // the current view again keeps it.
    if (former && former != view)
        former->deleteLater();
}
