#pragma once

#include <QColor>
#include <QImage>
#include <QPalette>
#include <QString>

// Helpers shared by the tests of the drawn controls: a transparent canvas, palettes for
// the two appearances and a colour comparison with a tolerance.
namespace drawn {

inline QImage canvas(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

inline QPalette palette(bool dark)
{
    QPalette palette;
    palette.setColor(QPalette::Window, dark ? QColor(40, 40, 40) : QColor(236, 236, 236));
    palette.setColor(QPalette::Shadow, dark ? QColor(12, 12, 12) : QColor(100, 100, 100));
    return palette;
}

// Compares channel by channel; a fully transparent expectation compares alpha only.
inline bool near(const QColor &actual, const QColor &expected, int tolerance)
{
    const auto close = [tolerance](int a, int b) { return std::abs(a - b) <= tolerance; };
    if (expected.alpha() == 0)
        return close(actual.alpha(), 0);
    return close(actual.red(), expected.red()) && close(actual.green(), expected.green()) &&
           close(actual.blue(), expected.blue()) && close(actual.alpha(), expected.alpha());
}

inline QString describe(const QColor &colour)
{
    return QString::fromLatin1("rgba(%1, %2, %3, %4)")
        .arg(colour.red())
        .arg(colour.green())
        .arg(colour.blue())
        .arg(colour.alpha());
}

} // namespace drawn
