#pragma once

#include "colour/RBColorWell.h"

#include <QPoint>
#include <QPointer>

class EffectRep;

// One node marker of the effect editor: a tag standing on the effect bar's top edge,
// its point at the node's place. The upper half is a colour well (a click opens the
// picker, a drag carries the colour away); the lower half is a handle that slides the
// marker along the bar, its position staying strictly between 0 and 1.
class EffectNodeSlider final : public RBColorWell
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EffectNodeSlider)

public:
    static constexpr int preferredWidth = 20;
    static constexpr int preferredHeight = 30;

    explicit EffectNodeSlider(QWidget *parent = nullptr);

    // Where along the cycle the node lies, within [0, 1).
    double position() const { return m_position; }
    void setPosition(double position) { m_position = position; }
    EffectRep *parentRep() const { return m_parentRep; }
    void setParentRep(EffectRep *rep) { m_parentRep = rep; }

    // A handle drag by `dx` (in the parent's coordinates): the marker moves, and its
    // position follows, only when it stays within the bar; answers whether it moved.
    bool dragHandleBy(int dx);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool inUpperHalf(const QMouseEvent &event) const;
    void sendAction();

    double m_position = 0.0;
    QPointer<EffectRep> m_parentRep;
    bool m_shouldDrag = false;
    QPoint m_lastDragLocation;
};
