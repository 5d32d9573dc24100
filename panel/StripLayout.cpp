/*
 * Works out where each strip goes and how large the window around the strips may be. Every
 * nextPointFor() call stores the strip's size and advances the counters; the size and anchor
 * queries only combine those counters with fixed limits. The classic and stacked layouts need just
 * a running length, while the box layout counts rows and columns.
 */
#include "panel/StripLayout.h"

#include <algorithm>

void StripLayout::reset()
{
    m_w = 0.0f;
    m_h = 0.0f;
    m_runningTotal = 0.0f;
    m_rows = 0;
    m_columns = 0;
    m_matrixMaxCols = 0;
    m_i = 0;
}

QPointF StripLayout::nextPointFor(QSizeF stripSize, float windowContentWidth)
{
    m_w = float(stripSize.width());
    m_h = float(stripSize.height());
    ++m_i;

    switch (m_theme) {
    case LayoutTheme::Classic: {
        const QPointF point(m_runningTotal, 0.0f);
        m_runningTotal += m_w;
        return point;
    }
    case LayoutTheme::Horizontal:
    case LayoutTheme::Thin: {
        const QPointF point(0.0f, m_runningTotal);
        m_runningTotal += m_h;
        return point;
    }
    case LayoutTheme::Box:
        break;
    }

    const float available = windowContentWidth - kNavigationWidth;
    const int row = m_rows;
    const int column = m_columns;
    const QPointF point(m_w * float(column), m_h * float(row));
    m_matrixMaxCols = std::max(m_matrixMaxCols, column + 1);
    // The strip just placed ends at column + 1, so column + 2 tests the one after it. With strips
    // 100 wide and 250 available, column 0 gives 200 and the row goes on; column 1 gives 300 and
    // closes the row at two strips.
    if (float(column + 2) * m_w > available) {
        // The next strip would not fit in this row: close it.
        m_rows = row + 1;
        m_columns = 0;
        m_runningTotal += m_h;
    } else {
        m_columns = column + 1;
    }
    return point;
}

QSizeF StripLayout::viewSize() const
{
    switch (m_theme) {
    case LayoutTheme::Classic:
        return {m_runningTotal, m_h};
    case LayoutTheme::Horizontal:
    case LayoutTheme::Thin:
        return {m_w, m_runningTotal};
    case LayoutTheme::Box:
        break;
    }
    // When the last strip closed its row, m_columns is 0 and rowsInUse() leaves out the empty row
    // that follows.
    return {float(m_matrixMaxCols) * m_w, float(rowsInUse()) * m_h};
}

QSizeF StripLayout::minWindowSize() const
{
    if (m_theme == LayoutTheme::Classic)
        return {kClassicMinimumWidth, m_h};
    if (stacked())
        return {m_w + kNavigationWidth, kStackedMinimumHeight};
    return {kBoxMinimumSide, kBoxMinimumSide};
}

QSizeF StripLayout::maxWindowSize(QSizeF screenSize) const
{
    if (m_theme == LayoutTheme::Classic)
        return {float(screenSize.width()), m_h};
    if (stacked())
        return {m_w + kNavigationWidth, float(screenSize.height())};
    return {kBoxMaximumSide, kBoxMaximumSide};
}

QSizeF StripLayout::windowSize(QSizeF screenSize, QSizeF currentContentSize, std::optional<float> storedWidth,
                               std::optional<float> storedHeight) const
{
    if (m_theme == LayoutTheme::Classic) {
        float width = std::max(m_runningTotal + kNavigationWidth, kClassicMinimumWidth);
        // Applied after the minimum, so a screen narrower than 600 wins over it.
        width = std::min(width, float(screenSize.width()));
        return {storedWidth.value_or(width), m_h};
    }
    if (stacked()) {
        // One strip height is added to the stack: three strips of 120 give 360 + 120 = 480.
        float height = std::max(m_runningTotal + m_h, kStackedMinimumHeight);
        height = std::min(height, float(screenSize.height()));
        return {m_w + kNavigationWidth, storedHeight.value_or(height)};
    }
    return currentContentSize;
}

QRectF StripLayout::popoverAnchor(float containerWidth) const
{
    if (m_theme == LayoutTheme::Classic)
        return {0.0f, 0.0f, containerWidth, kPopoverBand};
    // The band stands at the container's right edge, as tall as the placed strips.
    const float height = stacked() ? m_runningTotal : float(rowsInUse()) * m_h;
    return {containerWidth - kPopoverBand, 0.0f, kPopoverBand, height};
}
