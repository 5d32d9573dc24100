#pragma once

#include "panel/LayoutHost.h"

#include <QWidget>

class QScrollArea;
class StripContainer;

// The control window's strip area as the layout manager sizes it: a scroll view around
// the strip container. The window that holds it is resized for each layout pass: the
// strip area is the window's content, and the bars above it are added to its size.
class ControlPanelHost final : public QWidget, public LayoutHost
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ControlPanelHost)

public:
    explicit ControlPanelHost(QWidget *parent = nullptr);
    ~ControlPanelHost() override;

    StripContainer *stripContainer() const { return m_container; }
    QScrollArea *scrollView() const { return m_scrollView; }

    void setStripContainerFlipped(bool flipped) override;
    float stripContainerWidth() const override;
    void setStripContainerSize(QSizeF size) override;
    void moveStripView(QWidget *view, QPointF origin) override;
    QSizeF windowContentSize() const override;
    void setWindowContentSize(QSizeF size, QSizeF minimum, QSizeF maximum) override;
    QSizeF screenSize() const override;
    float scrollViewHeight() const override;
    float scrollerExtent() const override;
    void setScrollers(bool horizontal, bool vertical) override;

private:
    // What the window holds besides the strip area (its menu bar and navigation bar).
    QSize windowChrome() const;

    QScrollArea *m_scrollView;
    StripContainer *m_container;
};
