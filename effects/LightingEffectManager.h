#pragma once

#include "colour/ColourPickerInterface.h"
#include "colour/PopoverInterface.h"
#include "foundation/WeakDelegate.h"

#include <QObject>

// The owner of the effects window and the effect editor. For now it only keeps the
// shared colour picker and its pop-over for the editor's colour wells; there is no
// window to show yet.
class LightingEffectManager final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LightingEffectManager)

public:
    explicit LightingEffectManager(QObject *parent = nullptr) : QObject(parent) {}

    void setColourPicker(WeakDelegate<ColourPickerInterface> picker) { m_colourPicker = picker; }
    void setPopover(WeakDelegate<PopoverInterface> popover) { m_popover = popover; }
    void showEffects() {}

private:
    WeakDelegate<ColourPickerInterface> m_colourPicker;
    WeakDelegate<PopoverInterface> m_popover;
};
