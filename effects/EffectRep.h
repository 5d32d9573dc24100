#pragma once

#include "effects/ColourDrop.h"
#include "effects/ColourSliceBuilder.h"
#include "effects/EffectNode.h"

#include <QImage>
#include <QPointer>
#include <QSize>
#include <QWidget>

#include <optional>

class QMimeData;
class QPainter;

// The horizontal bar that shows one cycle of an effect, one pixel column per colour
// slice: each column in the slice's hue and saturation at full brightness, as opaque
// as the slice is bright, over a light grey. A colour of Qt's standard colour type
// dropped on it is posted as "ColourDroppedNotification" with where it landed.
class EffectRep final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EffectRep)

public:
    // The size of the images the timeline chart fills its effect blocks with.
    static constexpr QSize ChartImageSize{100, 10};

    explicit EffectRep(QWidget *parent = nullptr);

    // The nodes, in ascending order of position.
    const EffectNodes &nodes() const { return m_nodes; }
    void setNodes(const EffectNodes &nodes);
    float tw() const { return m_tw; }
    void setTw(float tw);
    const QString &transitionmode() const { return m_builder.transitionmode(); }
    void setTransitionmode(const QString &mode);
    // A new bar loops.
    bool loops() const { return m_builder.loops(); }
    void setLoops(bool loops);
    const std::optional<WarmthColour> &initialColor() const { return m_builder.initialColor(); }
    void setInitialColor(std::optional<WarmthColour> colour);

    // Marks the bar for redrawing after a node changed.
    void coloursDidChange() { update(); }

    // Where drops are posted; the default centre unless set.
    void setNotificationCentre(ColourDropCentre *centre) { m_centre = centre; }

    // The bar as drawn now, at its size.
    QImage imageRepresentation() const;
    // A bar of `size` for the given effect, drawn off screen: what the timeline chart
    // shows in an effect's block.
    static QImage imageRepresentation(const EffectNodes &nodes, float tw, const QString &mode, bool loops,
                                      QSize size = ChartImageSize);

    // Draws a bar of `size` at the painter's origin. `builder` carries the loop
    // switch, the starting colour and the blend mode.
    static void drawBar(QPainter &painter, QSize size, const EffectNodes &nodes, float tw,
                        ColourSliceBuilder &builder);

    // What a drop of `mime` at `x` (in the bar's coordinates) posts; answers whether a
    // colour was read.
    bool performDragOperation(const QMimeData &mime, double x);

protected:
    void paintEvent(QPaintEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    EffectNodes m_nodes;
    float m_tw = 0.0f;
    // The slice builder reads the loop switch, the starting colour and the mode; the
    // bar keeps them there.
    mutable ColourSliceBuilder m_builder;
    QPointer<ColourDropCentre> m_centre;
};
