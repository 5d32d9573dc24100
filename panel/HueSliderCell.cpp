#include "panel/HueSliderCell.h"

#include <QColor>

namespace {

// Red, yellow, green, cyan, blue, magenta and red again.
constexpr int kStops = 7;

} // namespace

QList<QColor> HueSliderCell::gradientColours(float alpha) const
{
    QList<QColor> colours;
    for (int stop = 0; stop < kStops; ++stop) {
        const float hue = stop == kStops - 1 ? 0.0f : float(stop) / float(kStops - 1);
        colours.append(QColor::fromHsvF(hue, 1.0f, 1.0f, alpha));
    }
    return colours;
}
