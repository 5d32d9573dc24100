#pragma once

#include "panel/LayoutTheme.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>

// One layout pass over the strips of the control window: the origin of each strip in
// order, the area the placed strips need, the window's content size with its limits,
// and the anchor of the naming pop-overs. All strips of a pass have one size. The
// arithmetic is in single precision.
//
// A pass runs from reset() through one nextPointFor() per strip, in display order;
// the size and anchor queries read the values of the last pass.
class StripLayout final
{
public:
    // Width kept free beside the strips for a navigation bar. Here the navigation bar
    // runs above the strips, so nothing is kept beside them.
    static constexpr float kNavigationWidth = 0.0f;
    static constexpr float kClassicMinimumWidth = 600.0f;
    static constexpr float kStackedMinimumHeight = 300.0f;
    static constexpr float kBoxMinimumSide = 300.0f;
    static constexpr float kBoxMaximumSide = 5000.0f;
    // Width (classic: height) of the band the naming pop-overs are anchored to.
    static constexpr float kPopoverBand = 50.0f;

    explicit StripLayout(LayoutTheme theme = LayoutTheme::Classic) : m_theme(theme) {}

    LayoutTheme theme() const { return m_theme; }
    // Changes the layout; the counters are kept until the next reset().
    void setTheme(LayoutTheme theme) { m_theme = theme; }

    // Starts a pass: every counter back to 0.
    void reset();

    // The origin of the next strip in the strip container. `windowContentWidth` is
    // the width of the window's content view; only the box layout reads it, to wrap
    // its rows (a row always takes at least one strip).
    QPointF nextPointFor(QSizeF stripSize, float windowContentWidth);

    // The area the placed strips need. For the box layout this is the widest row by
    // the rows that hold strips.
    QSizeF viewSize() const;
    QSizeF minWindowSize() const;
    QSizeF maxWindowSize(QSizeF screenSize) const;
    // The content size to give the window. The stored width (classic) or height
    // (stacked layouts) of the layout's window state replaces the computed one, as
    // stored; the box layout keeps `currentContentSize`.
    QSizeF windowSize(QSizeF screenSize, QSizeF currentContentSize, std::optional<float> storedWidth,
                      std::optional<float> storedHeight) const;
    // The naming pop-overs' anchor in the container, whose width is `containerWidth`.
    QRectF popoverAnchor(float containerWidth) const;

    // Whether the strip container's coordinates run top-down.
    bool containerFlipped() const { return m_theme != LayoutTheme::Classic; }
    bool scrollsHorizontally() const { return m_theme == LayoutTheme::Classic; }
    bool scrollsVertically() const { return m_theme != LayoutTheme::Classic; }

    // The counters of the pass.
    float stripHeight() const { return m_h; }
    float runningTotal() const { return m_runningTotal; }
    int rows() const { return m_rows; }
    int columns() const { return m_columns; }
    int matrixMaxCols() const { return m_matrixMaxCols; }
    int placed() const { return m_i; }

private:
    bool stacked() const { return m_theme == LayoutTheme::Horizontal || m_theme == LayoutTheme::Thin; }
    // Box: the rows that hold at least one strip.
    int rowsInUse() const { return m_rows + (m_columns > 0 ? 1 : 0); }

    LayoutTheme m_theme;
    float m_h = 0.0f;
    float m_w = 0.0f;
    float m_runningTotal = 0.0f;
    int m_rows = 0;
    int m_columns = 0;
    // Box: the most strips that one row holds.
    int m_matrixMaxCols = 0;
    int m_i = 0;
};
