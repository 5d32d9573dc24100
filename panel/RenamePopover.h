#pragma once

#include "colour/PopoverInterface.h"
#include "foundation/WeakDelegate.h"

class RenamePopover;

// The strip that opened the rename pop-over, asked as it closes. Implementers derive
// from QObject as well.
class RenamePopoverDelegate
{
public:
    virtual ~RenamePopoverDelegate() = default;

    // Answers whether the pop-over may close; the delegate applies the rename here.
    virtual bool popoverShouldClose(RenamePopover *popover) = 0;
};

// The one rename pop-over that every strip shares, holding the name field.
// Implementers derive from QObject as well.
class RenamePopover : public PopoverInterface
{
public:
    // The delegate may be empty, and may go away at any time.
    virtual void setDelegate(WeakDelegate<RenamePopoverDelegate> delegate) = 0;
    // Asks the delegate, then closes when it agrees (or when there is none).
    virtual void close() = 0;
    virtual bool isShown() const = 0;
};
