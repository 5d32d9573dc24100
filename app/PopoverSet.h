#pragma once

#include "colour/AppPopover.h"

#include <QPointer>
#include <QSize>
#include <QString>

#include <array>
#include <optional>

class QWidget;

// The ten pop-overs that the panel, the presets and the colour wells show, made once
// at start-up in the order of popoverTable(). Each animates, answers yes when asked
// whether it may close, and starts with an empty content view of its size; the
// owners of the contents put theirs in with setContentView().
class PopoverSet final
{
public:
    struct Entry
    {
        QString field;
        // None: the pop-over takes the size of its content view (0 × 0 while empty).
        std::optional<QSize> contentSize;
        PopoverBehaviour behaviour;
    };
    static constexpr std::size_t kCount = 10;
    static const std::array<Entry, kCount> &popoverTable();

    // The pop-overs are children of `parent` (the control window); without a parent
    // the set deletes them itself.
    explicit PopoverSet(QWidget *parent);
    ~PopoverSet();
    PopoverSet(const PopoverSet &) = delete;
    PopoverSet &operator=(const PopoverSet &) = delete;

    // By field name ("reNamePopover", ...); null for a name not in the table.
    AppPopover *popover(const QString &field) const;
    // Replaces a pop-over's content view; a pop-over sized by its view follows the
    // view's size.
    void setContentView(const QString &field, QWidget *view);

    AppPopover *reNamePopover() const { return m_popovers[0].data(); }
    AppPopover *makeGroupPopover() const { return m_popovers[1].data(); }
    AppPopover *makeLocationPopover() const { return m_popovers[2].data(); }
    AppPopover *editGroupPopover() const { return m_popovers[3].data(); }
    AppPopover *editLocationPopover() const { return m_popovers[4].data(); }
    AppPopover *duskPopover() const { return m_popovers[5].data(); }
    AppPopover *presetInclusionPopover() const { return m_popovers[6].data(); }
    AppPopover *newColourPickerPopover() const { return m_popovers[7].data(); }
    AppPopover *makeTagPopover() const { return m_popovers[8].data(); }
    AppPopover *editTagPopover() const { return m_popovers[9].data(); }

private:
    std::array<QPointer<AppPopover>, kCount> m_popovers{};
};
