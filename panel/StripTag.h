#pragma once

class QObject;

// The view tags by which the controls of a strip template are recognised. Each control
// of a template carries its tag as the dynamic property "tag"; the colour well is
// recognised by its class instead.
enum class StripTag : int {
    None = 0,
    Label = 1,
    PowerButton = 2,
    BrightnessSlider = 3,
    HueSlider = 4,
    WhitenessSlider = 5,
    RenameButton = 6,
    KindIndicator = 7,
    EffectButton = 8,
    SelectionBox = 11,
    WarmthSlider = 12,
    DragHandle = 13,
    DrillDownButton = 14,
    // A group strip's buttons that open the menus of groups to edit and to delete.
    EditGroupButton = 15,
    DeleteGroupButton = 16,
};

// The tag an object carries; None when it has no "tag" property or one that is not a
// whole number.
StripTag stripTagOf(const QObject *object);
