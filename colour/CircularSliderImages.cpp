/*
 * Draws the circular slider's pictures and keeps them: the base, which is a colour wheel, a white
 * wheel or a track, and the knob. baseImage() and knobImage() take a name, a size and a pixel
 * ratio, return a null pixmap for a size out of range or an unknown name, and otherwise go through
 * cached(), which draws on the first request and hands out the kept pixmap afterwards. Track and
 * knob names are not parsed but compared with those that baseImageName() and knobImageName()
 * build, so these two define which names are valid.
 */
#include "colour/CircularSliderImages.h"

#include "colour/XQCircularSlider.h"
#include "colour/warmthSliderCell.h"

#include <QColor>
#include <QHash>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <optional>

using namespace Qt::StringLiterals;

namespace CircularSliderImages {

namespace {

const QString ColourWheelName = u"colourwheel"_s;
const QString WhiteWheelName = u"whitewheel"_s;

QImage transparentImage(int side, qreal pixelRatio)
{
    // Rounded up so that a fractional size is covered whole: 25 at ratio 1.5 is 37.5, so 38
    // pixels. Once the ratio is set, painters on the image work in the units of `side`.
    const int pixels = static_cast<int>(std::ceil(side * pixelRatio));
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(pixelRatio);
    image.fill(Qt::transparent);
    return image;
}

// The image format holds colour already multiplied by alpha, and qRgba() only packs its arguments.
// Full red at half alpha becomes 128, 0, 0, 128.
QRgb premultiplied(float red, float green, float blue, float alpha)
{
    const auto channel = [alpha](float value) { return static_cast<int>(std::lround(value * alpha * 255.0f)); };
    return qRgba(channel(red), channel(green), channel(blue), static_cast<int>(std::lround(alpha * 255.0f)));
}

// A wheel: every pixel of the disc coloured by `colourAt` (its offset from the centre
// in units of the knob's path, y up), the edge smoothed over one pixel, then a faint
// rim around the disc.
template <typename ColourAt> QImage wheel(int side, qreal pixelRatio, ColourAt colourAt)
{
    QImage image = transparentImage(side, pixelRatio);
    const float ratio = static_cast<float>(pixelRatio);
    const float centre = static_cast<float>(side) / 2.0f;
    const float radius = centre - XQCircularSlider::DiscInset;
    const float path = radius - XQCircularSlider::KnobPathInset;
    for (int row = 0; row < image.height(); ++row) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(row));
        // The pixel's centre is measured, not its corner, hence the 0.5; dividing by the ratio
        // brings it into the units of `side`.
        const float dy = (static_cast<float>(row) + 0.5f) / ratio - centre;
        for (int column = 0; column < image.width(); ++column) {
            const float dx = (static_cast<float>(column) + 0.5f) / ratio - centre;
            const float distance = std::hypot(dx, dy);
            // At ratio 2 a pixel centre 0.125 outside the edge is a quarter of a pixel out and
            // gets 0.5 - 0.25 = 0.25; a centre right on the edge gets 0.5.
            const float coverage = std::clamp((radius - distance) * ratio + 0.5f, 0.0f, 1.0f);
            if (coverage <= 0.0f)
                continue;
            // Rows grow downwards, so y changes sign. Beyond the knob's path the distance passes
            // 1, and `colourAt` has to limit it.
            const QColor colour = colourAt(dx / path, -dy / path, distance / path);
            line[column] = premultiplied(colour.redF(), colour.greenF(), colour.blueF(), coverage);
        }
    }
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor::fromRgbF(0.0f, 0.0f, 0.0f, 0.25f), 1.0));
    painter.setBrush(Qt::NoBrush);
    // A pen 1 wide at radius + 0.5 paints from the disc's edge outwards and leaves the wheel's
    // colours uncovered.
    painter.drawEllipse(QPointF(centre, centre), radius + 0.5, radius + 0.5);
    return image;
}

// Hue by angle, counter-clockwise from red at the right; saturation from white at the
// centre to full at the knob's path.
QImage colourWheel(int side, qreal pixelRatio)
{
    return wheel(side, pixelRatio, [](float x, float y, float distance) {
        // The division gives -0.5 to 0.5 of a turn, and negative values move up by one: straight
        // down is -0.25 and becomes hue 0.75.
        float hue = std::atan2(y, x) / (2.0f * std::numbers::pi_v<float>);
        if (hue < 0.0f)
            hue += 1.0f;
        return QColor::fromHsvF(std::min(hue, 1.0f), std::min(distance, 1.0f), 1.0f);
    });
}

// Cool white at the left, white in the middle, warm white at the right; the same
// along every vertical line.
QImage whiteWheel(int side, qreal pixelRatio)
{
    const QList<QColor> whites = warmthSliderCell::coolToWarm(1.0f);
    return wheel(side, pixelRatio, [&whites](float x, float, float) {
        const float t = std::clamp(x, -1.0f, 1.0f);
        const QColor &from = whites.at(1);
        const QColor &to = t < 0.0f ? whites.at(0) : whites.at(2);
        // At x = -0.25 the result is three quarters of the middle white and one quarter of the
        // first.
        const float share = std::abs(t);
        const auto mix = [share](float a, float b) { return a + (b - a) * share; };
        return QColor::fromRgbF(mix(from.redF(), to.redF()), mix(from.greenF(), to.greenF()),
                                mix(from.blueF(), to.blueF()));
    });
}

// A recessed disc with the track raised in it.
QImage trackImage(int side, qreal pixelRatio, bool allowsCenter, bool allowsNonEdge)
{
    QImage image = transparentImage(side, pixelRatio);
    const QRectF bounds(0.0, 0.0, side, side);
    const qreal inset = XQCircularSlider::DiscInset;
    const QRectF disc = bounds.adjusted(inset, inset, -inset, -inset);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgbF(0.62f, 0.62f, 0.62f));
    // This darker disc stays visible wherever track() leaves a hole.
    painter.drawEllipse(disc);
    QLinearGradient light(disc.topLeft(), disc.bottomLeft());
    light.setColorAt(0.0, QColor::fromRgbF(0.80f, 0.80f, 0.80f));
    light.setColorAt(1.0, QColor::fromRgbF(0.95f, 0.95f, 0.95f));
    painter.setBrush(light);
    painter.setPen(QPen(QColor::fromRgbF(0.4f, 0.4f, 0.4f), 1.0));
    painter.drawPath(track(bounds, disc, allowsCenter, allowsNonEdge));
    return image;
}

struct KnobLook
{
    QColor fill;
    QColor rim;
};

std::optional<KnobLook> knobLook(const QString &name)
{
    struct Tint
    {
        int tint;
        KnobLook plain;
        KnobLook highlighted;
    };
    static const std::array<Tint, 3> tints{{
        {1, {QColor(74, 140, 240), QColor(34, 86, 180)}, {QColor(38, 98, 206), QColor(20, 60, 140)}},
        {2, {QColor(150, 156, 166), QColor(92, 98, 108)}, {QColor(108, 114, 124), QColor(64, 68, 76)}},
        {-1, {QColor(222, 222, 222), QColor(150, 150, 150)}, {QColor(222, 222, 222), QColor(150, 150, 150)}},
    }};
    // The look is found by building the name of each combination and comparing it. The tints in
    // the table must be ones knobImageName() knows: another would give an empty name, which an
    // empty request would then match. Tint -1 has one look twice because its name does not tell
    // highlighted from plain.
    for (const Tint &tint : tints)
        for (const bool highlighted : {false, true})
            for (const bool big : {false, true})
                if (knobImageName(tint.tint, highlighted, big) == name)
                    return highlighted ? tint.highlighted : tint.plain;
    return std::nullopt;
}

QImage knob(int side, qreal pixelRatio, const KnobLook &look)
{
    QImage image = transparentImage(side, pixelRatio);
    // The larger inset below leaves room for the shadow. At side 20 the ball spans 1.5 to 18.5
    // across and 1 to 18 down, a circle of 17, and the shadow ends at 19.
    const QRectF ball = QRectF(0.0, 0.0, side, side).adjusted(1.5, 1.0, -1.5, -2.0);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgbF(0.0f, 0.0f, 0.0f, 0.3f));
    painter.drawEllipse(ball.translated(0.0, 1.0));
    QRadialGradient shine(ball.center() - QPointF(0.0, ball.height() / 4.0), ball.width() / 1.5);
    shine.setColorAt(0.0, look.fill.lighter(135));
    shine.setColorAt(1.0, look.fill);
    painter.setBrush(shine);
    painter.setPen(QPen(look.rim, 1.0));
    painter.drawEllipse(ball);
    painter.setPen(QPen(QColor::fromRgbF(1.0f, 1.0f, 1.0f, 0.8f), 1.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(ball.adjusted(1.5, 1.5, -1.5, -1.5));
    return image;
}

// `draw` runs only when the key is new. As it is an auto parameter, this is a template, and each
// lambda passed in has its own `images`. Pixmaps and a table without a lock tie the function to
// the GUI thread. Entries stay until the program ends.
QPixmap cached(const QString &kind, const QString &name, int side, qreal pixelRatio, auto draw)
{
    static QHash<QString, QPixmap> images;
    const QString key = u"%1:%2:%3@%4"_s.arg(kind, name).arg(side).arg(pixelRatio);
    if (const auto found = images.constFind(key); found != images.cend())
        return *found;
    const QPixmap image = QPixmap::fromImage(draw());
    images.insert(key, image);
    return image;
}

bool drawable(int side, qreal pixelRatio)
{
    // Beyond this the slider is not a control any more; refuse rather than allocate.
    constexpr int LargestSide = 4096;
    // The largest pair accepted, 4096 at ratio 8, makes 32768 pixels a side.
    return side > 0 && side <= LargestSide && std::isfinite(pixelRatio) && pixelRatio > 0.0 && pixelRatio <= 8.0;
}

} // namespace

QString baseImageName(bool allowsCenter, bool allowsNonEdge, bool big)
{
    // A big base that allows the centre but not the non-edge area is "bigTargetSlider".
    const QString shape = allowsCenter ? (allowsNonEdge ? u"Circular"_s : u"Target"_s)
                                       : (allowsNonEdge ? u"Ring"_s : u"Donut"_s);
    return (big ? u"big"_s : u"small"_s) + shape + u"Slider"_s;
}

QString knobImageName(int tint, bool highlighted, bool big)
{
    const QString size = big ? u"big"_s : u"small"_s;
    switch (tint) {
    case 1:
        return size + u"Blue"_s + (highlighted ? u"HighlightedKnob"_s : u"Knob"_s);
    case 2:
        return size + u"Graphite"_s + (highlighted ? u"HighlightedKnob"_s : u"Knob"_s);
    case -1:
        return size + u"InactiveKnob"_s;
    default:
        // An unknown tint gives an empty name, for which knobImage() returns a null pixmap.
        return {};
    }
}

QPixmap baseImage(const QString &name, int side, qreal pixelRatio)
{
    if (!drawable(side, pixelRatio))
        return {};
    if (name == ColourWheelName)
        return cached(u"base"_s, name, side, pixelRatio, [&] { return colourWheel(side, pixelRatio); });
    if (name == WhiteWheelName)
        return cached(u"base"_s, name, side, pixelRatio, [&] { return whiteWheel(side, pixelRatio); });
    // `big` matters only for the name and so for the cache key; the size drawn is `side`.
    for (const bool allowsCenter : {false, true})
        for (const bool allowsNonEdge : {false, true})
            for (const bool big : {false, true})
                if (baseImageName(allowsCenter, allowsNonEdge, big) == name)
                    return cached(u"base"_s, name, side, pixelRatio,
                                  [&] { return trackImage(side, pixelRatio, allowsCenter, allowsNonEdge); });
    return {};
}

QPixmap knobImage(const QString &name, int side, qreal pixelRatio)
{
    const std::optional<KnobLook> look = knobLook(name);
    if (!look || !drawable(side, pixelRatio))
        return {};
    return cached(u"knob"_s, name, side, pixelRatio, [&] { return knob(side, pixelRatio, *look); });
}

QPainterPath track(const QRectF &bounds, const QRectF &disc, bool allowsCenter, bool allowsNonEdge)
{
    // The inset grows with half the width, so the dot keeps its size while the disc grows with
    // `bounds`: from a width of 100 to one of 200 the inset goes from 36 to 86, which takes off
    // the added 100.
    const qreal dotInset = static_cast<qreal>(static_cast<int>(std::floor(bounds.width())) / 2 - 14);
    const QRectF dot = disc.adjusted(dotInset, dotInset, -dotInset, -dotInset);
    const auto oval = [](const QRectF &rect) {
        QPainterPath path;
        path.addEllipse(rect);
        return path;
    };
    QPainterPath path;
    // With this rule ovals of opposite direction cancel: the disc counts 1 and a reversed oval -1,
    // which gives 0, a hole. A dot added inside that hole brings it back to 1, filled.
    path.setFillRule(Qt::WindingFill);
    path.addPath(oval(disc));
    if (allowsNonEdge) {
        if (!allowsCenter)
            path.addPath(oval(dot).toReversed());
    } else {
        // Cuts out all but a band 5 wide along the disc's edge.
        path.addPath(oval(disc.adjusted(5.0, 5.0, -5.0, -5.0)).toReversed());
        if (allowsCenter)
            path.addPath(oval(dot));
    }
    return path;
}

} // namespace CircularSliderImages
