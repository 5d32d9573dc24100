#pragma once

class QWidget;

// Translucent "vibrant" backgrounds behind a view's contents. The desktops this runs on
// offer no such view, so none is made: the view keeps its own subviews and its plain
// background, and the answer is none.
inline QWidget *insertVibrancyView(QWidget *view)
{
    static_cast<void>(view);
    return nullptr;
}

inline QWidget *insertVibrancyViewBlendingMode(QWidget *view, int blendingMode)
{
    static_cast<void>(view);
    static_cast<void>(blendingMode);
    return nullptr;
}
