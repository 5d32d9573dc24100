// The navigation button's background: transparent until coloured, and the band's grey
// by operating-system version.
#include "DrawnControlsSupport.h"

#include "colour/RBButtonBackground.h"

#include <gtest/gtest.h>

namespace {

TEST(ButtonBackground, BandColourByOperatingSystem)
{
    const QColor opaque = QColor::fromRgbF(0.85f, 0.85f, 0.85f);
    const QColor faint = QColor::fromRgbF(0.4f, 0.4f, 0.4f, 0.095f);
    using V = QOperatingSystemVersion;
    // Among these cases just macOS 10.9 gets the opaque grey; 10.10 is the first with the faint
    // one, which other platforms get as well.
    const struct
    {
        V system;
        QColor expected;
    } cases[] = {
        {V(V::MacOS, 10, 9), opaque},  {V(V::MacOS, 10, 10), faint}, {V(V::MacOS, 10, 15), faint},
        {V(V::MacOS, 11, 2), faint},   {V(V::MacOS, 14, 0), faint},  {V(V::Windows, 10, 0), faint},
        {QOperatingSystemVersion::current(), faint},
    };
    for (const auto &c : cases)
        EXPECT_EQ(RBButtonBackground::bandColourFor(c.system), c.expected)
            << qPrintable(c.system.name()) << ' ' << c.system.majorVersion() << '.' << c.system.minorVersion();
}

TEST(ButtonBackground, TransparentUntilColoured)
{
    RBButtonBackground background;
    background.resize(20, 20);
    // With this attribute Qt would not paint what lies behind the widget, which shows through
    // here.
    EXPECT_FALSE(background.testAttribute(Qt::WA_OpaquePaintEvent));

    QImage image = drawn::canvas(20, 20);
    // DrawChildren alone leaves out the window background, so what reaches the canvas is the
    // widget's own painting.
    background.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    EXPECT_EQ(image.pixelColor(10, 10).alpha(), 0);

    background.setColoured(true);
    EXPECT_TRUE(background.coloured());
    image = drawn::canvas(20, 20);
    background.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    const QColor band = image.pixelColor(10, 10);
    // The canvas stores premultiplied bytes, which are coarse at low alpha: grey 102 at alpha 24
    // is kept as 10 and reads back as about 106, hence a tolerance of 6.
    EXPECT_TRUE(drawn::near(band, QColor::fromRgbF(0.4f, 0.4f, 0.4f, 0.095f), 6))
        << qPrintable(drawn::describe(band));
}

} // namespace
