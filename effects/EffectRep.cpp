/*
 * Draws an effect's cycle as a bar and turns colour drops on it into posted notifications. Both
 * the widget's painting and the off-screen images go through drawBar(), which asks a
 * ColourSliceBuilder for one slice per pixel column. The setters store their value, some of them
 * in the bar's own builder, and request a repaint. A drop passes from dropEvent() to
 * performDragOperation(), which posts the colour and its position and leaves the nodes alone; they
 * change only through setNodes().
 */
#include "effects/EffectRep.h"

#include "effects/ColourDrop.h"
#include "foundation/Log.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPainter>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// A drop is taken as a copy, the operation colour wells offer.
constexpr Qt::DropAction ColourDropAction = Qt::CopyAction;

const QColor BarBackground = QColor::fromRgbF(0.9f, 0.9f, 0.9f);

float unitInterval(float value)
{
    // The finite test comes first because NaN would pass through std::clamp, and
    // QColor::fromHsvF() accepts only components within 0..1.
    return std::isfinite(value) ? std::clamp(value, 0.0f, 1.0f) : 0.0f;
}

// A slice's hue and saturation at full brightness, as opaque as the slice is bright.
// Hue, saturation and brightness of a CMYK blend are read through calibrated RGB.
QColor columnColour(const WarmthColour &slice)
{
    return QColor::fromHsvF(unitInterval(slice.hueComponent()), unitInterval(slice.saturationComponent()), 1.0f,
                            unitInterval(slice.brightnessComponent()));
}

bool offersColour(const QDragEnterEvent &event)
{
    return event.mimeData()->hasColor() && event.possibleActions().testFlag(ColourDropAction);
}

} // namespace

EffectRep::EffectRep(QWidget *parent) : QWidget(parent), m_centre(&ColourDropCentre::defaultCentre())
{
    setAcceptDrops(true);
}

void EffectRep::setNodes(const EffectNodes &nodes)
{
    m_nodes = nodes;
    update();
}

void EffectRep::setTw(float tw)
{
    m_tw = tw;
    update();
}

void EffectRep::setTransitionmode(const QString &mode)
{
    m_builder.setTransitionmode(mode);
    update();
}

void EffectRep::setLoops(bool loops)
{
    m_builder.setLoops(loops);
    update();
}

void EffectRep::setInitialColor(std::optional<WarmthColour> colour)
{
    m_builder.setInitialColor(std::move(colour));
    update();
}

void EffectRep::drawBar(QPainter &painter, QSize size, const EffectNodes &nodes, float tw,
                        ColourSliceBuilder &builder)
{
    const QRect bounds(QPoint(0, 0), size);
    painter.fillRect(bounds, BarBackground);
    if (nodes.isEmpty())
        return;
    // A lone node in a repeating cycle has no other colour to blend with, so the bar is filled in
    // one go. This fill uses the node's colour as it is, not the full-brightness form of
    // columnColour(). A lone node that plays once still goes through the builder, since its
    // starting colour may differ.
    if (nodes.size() == 1 && builder.loops()) {
        painter.fillRect(bounds, nodes.first().colour.toQColor());
        return;
    }
    const std::optional<ColourSlices> slices =
        builder.slicesArrayofSizeFromNodesTransitionWidthMode(size.width(), nodes, tw, builder.transitionmode());
    if (!slices)
        return;
    for (qsizetype i = 0; i < slices->size(); ++i)
        painter.fillRect(QRect(static_cast<int>(i), 0, 1, size.height()), columnColour(slices->at(i)));
}

void EffectRep::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    drawBar(painter, size(), m_nodes, m_tw, m_builder);
}

QImage EffectRep::imageRepresentation() const
{
    QImage image(size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, and the bar's columns are blended over what lies
    // beneath.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    drawBar(painter, size(), m_nodes, m_tw, m_builder);
    return image;
}

QImage EffectRep::imageRepresentation(const EffectNodes &nodes, float tw, const QString &mode, bool loops,
                                      QSize size)
{
    // A fresh builder has no starting colour, so an effect that plays once is drawn from the
    // builder's transparent grey.
    ColourSliceBuilder builder;
    builder.setLoops(loops);
    builder.setTransitionmode(mode);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    drawBar(painter, size, nodes, tw, builder);
    return image;
}

void EffectRep::dragEnterEvent(QDragEnterEvent *event)
{
    if (offersColour(*event)) {
        event->setDropAction(ColourDropAction);
        event->accept();
    } else {
        event->ignore();
    }
}

bool EffectRep::performDragOperation(const QMimeData &mime, double x)
{
    if (!mime.hasColor())
        return false;
    const QColor colour = qvariant_cast<QColor>(mime.colorData()).toRgb();
    if (!colour.isValid() || width() <= 0) {
        logLine(LogLevel::Ordinary, u"a drop on the effect bar carried no colour"_s);
        return false;
    }
    // Positions lie within [0, 1): a drop on the last pixel's far edge stays inside.
    const float along = static_cast<float>(x) / static_cast<float>(width());
    // On a bar 200 wide, x = 50 gives 0.25; x = 200 gives 1.0, which is brought to the largest
    // position below 1.
    const double position = nodePositionWithinCycle(static_cast<double>(along));
    const ColourDrop drop{WarmthColour::fromRgb(static_cast<float>(colour.redF()), static_cast<float>(colour.greenF()),
                                                static_cast<float>(colour.blueF()), static_cast<float>(colour.alphaF())),
                          position};
    // The centre is held by a QPointer, so once it is destroyed a drop posts nothing but still
    // answers true. No member may be touched after the post, since a receiver may delete the bar.
    if (ColourDropCentre *centre = m_centre.data())
        centre->post(this, drop);
    return true;
}

void EffectRep::dropEvent(QDropEvent *event)
{
    // Handling the drop can end in the bar's deletion; the guard keeps the update() below from
    // running on a destroyed widget.
    const QPointer<EffectRep> self(this);
    performDragOperation(*event->mimeData(), event->position().x());
    if (!self)
        return;
    // The drop is answered as taken whatever it carried.
    event->setDropAction(ColourDropAction);
    event->accept();
    update();
}
