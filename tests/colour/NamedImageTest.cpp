// Images of the resources by name, at the size asked for; an unknown name gives none.
#include "colour/NamedImage.h"

#include <gtest/gtest.h>

namespace {

TEST(NamedImage, DrawsAResourceImageAtTheSizeAskedFor)
{
    for (const char16_t *name : {u"colorPickerGlow", u"power", u"power-reversed"}) {
        const QPixmap image = namedImage(QString::fromUtf16(name), QSize(24, 30));
        EXPECT_EQ(image.size(), QSize(24, 30)) << QString::fromUtf16(name).toStdString();
    }
    EXPECT_TRUE(namedImage(QStringLiteral("no such image"), QSize(24, 24)).isNull());
    EXPECT_TRUE(namedImage(QStringLiteral("power"), QSize()).isNull());
}

} // namespace
