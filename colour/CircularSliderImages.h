#pragma once

#include <QPainterPath>
#include <QPixmap>
#include <QRectF>
#include <QString>

// The pictures of the circular slider: its track, its shaded base and knob images and
// the picker's two wheels. Images are drawn by name the first time a size and pixel
// ratio is asked for and kept for the rest of the process, shared by every slider.
// Main thread only.
namespace CircularSliderImages {

// The name of the base image for a slider of the standard sizes (big: 80 x 80, else
// 60 x 60): "bigCircularSlider", "smallTargetSlider", ...
QString baseImageName(bool allowsCenter, bool allowsNonEdge, bool big);
// The name of the knob image for a tint (1 blue, 2 graphite, -1 inactive); empty for
// any other tint, which has no knob image.
QString knobImageName(int tint, bool highlighted, bool big);

// The base image `name` (a name baseImageName() gives, or "colourwheel" or
// "whitewheel") for a slider `side` points square, at `pixelRatio`. Null for an unknown
// name.
QPixmap baseImage(const QString &name, int side, qreal pixelRatio);
// The knob image `name` filling `side` points square, at `pixelRatio`. Null for an
// unknown name.
QPixmap knobImage(const QString &name, int side, qreal pixelRatio);

// The track of a slider with bounds `bounds` whose disc is `disc`: the whole disc when
// positions inside the edge are allowed (less a dot at the centre when the centre is
// not), else the ring at the edge (plus the dot when the centre is allowed).
QPainterPath track(const QRectF &bounds, const QRectF &disc, bool allowsCenter, bool allowsNonEdge);

} // namespace CircularSliderImages
