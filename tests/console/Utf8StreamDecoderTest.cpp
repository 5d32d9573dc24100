#include "console/Utf8StreamDecoder.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

QString decodeInPieces(const QByteArray &bytes, qsizetype first, qsizetype second)
{
    Utf8StreamDecoder decoder;
    QString text = decoder.decode(bytes.left(first));
    text += decoder.decode(bytes.mid(first, second - first));
    text += decoder.decode(bytes.mid(second));
    return text;
}

// However a stream is cut into three pieces, it decodes as it would in one.
TEST(Utf8StreamDecoderTest, AnyCutsDecodeAsTheWholeStreamWould)
{
    const QByteArray streams[] = {
        u"café 💡 №7 — ✓\n"_s.toUtf8(),
        QByteArray("a\xFF\xFE" "b\n"),
        QByteArray("x\xE2\x82y\n"),              // a sequence cut short by plain text
        QByteArray("\xF0\x9F\x92\xF0\x9F\x92\xA1"), // one cut short by another
        QByteArray("\x80\x80z\xC3!"),               // stray continuations; a lead byte alone
        QByteArray("\xED\xA0\x80 \xC0\xAF \xF5\x80\x80\x80"), // surrogate, overlong, beyond U+10FFFF
    };
    for (const QByteArray &bytes : streams) {
        const QString whole = QString::fromUtf8(bytes);
        for (qsizetype first = 0; first <= bytes.size(); ++first)
            for (qsizetype second = first; second <= bytes.size(); ++second)
                ASSERT_EQ(decodeInPieces(bytes, first, second), whole)
                    << bytes.toHex(' ').toStdString() << " cut at " << first << " and " << second;
    }
}

TEST(Utf8StreamDecoderTest, HoldsBackOnlyAnUnfinishedCharacter)
{
    Utf8StreamDecoder decoder;
    EXPECT_EQ(decoder.decode("lamp \xF0\x9F"), u"lamp "_s);
    EXPECT_EQ(decoder.heldBack(), 2);
    EXPECT_EQ(decoder.decode("\x92"), QString());
    EXPECT_EQ(decoder.decode("\xA1!"), u"\U0001F4A1!"_s);
    EXPECT_EQ(decoder.heldBack(), 0);
}

} // namespace
