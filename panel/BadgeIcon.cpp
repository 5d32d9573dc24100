/*
 * Draws the status icon in code: statusItemImage paints one square image, and statusItemIcon
 * gathers several pixel sizes of it into one icon, so that Qt can pick a close match. Shapes are
 * placed on an 18-unit grid scaled to the size, and the badge is painted last so that it covers
 * the bulb. The icon goes through QPixmap and so needs a running QGuiApplication.
 */
#include "panel/BadgeIcon.h"

#include <QPainter>
#include <QPainterPath>

using namespace Qt::StringLiterals;

QImage statusItemImage(int count, int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal unit = size / 18.0;

    // The bulb: a round glass above a narrow base.
    QPen pen(QColor(40, 40, 40), 1.4 * unit);
    painter.setPen(pen);
    painter.setBrush(QColor(255, 255, 255, 200));
    painter.drawEllipse(QRectF(3.5 * unit, 1.5 * unit, 9 * unit, 9 * unit));
    painter.drawRect(QRectF(6 * unit, 11 * unit, 4 * unit, 2.5 * unit));
    painter.drawLine(QPointF(6.5 * unit, 15 * unit), QPointF(9.5 * unit, 15 * unit));

    if (count > 0) {
        const QString text = count > 99 ? u"99+"_s : QString::number(count);
        const QRectF badge(size * 0.42, 0, size * 0.58, size * 0.5);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(220, 40, 40));
        painter.drawRoundedRect(badge, badge.height() / 2, badge.height() / 2);
        QFont font = painter.font();
        font.setBold(true);
        // At size 32 the badge is 16 high: one or two digits get 12 pixels, "99+" gets 8. The
        // floor of 1 is there because Qt rejects a pixel size of 0.
        font.setPixelSize(std::max(1, static_cast<int>(badge.height() * (text.size() > 2 ? 0.55 : 0.75))));
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(badge, Qt::AlignCenter, text);
    }
    return image;
}

QIcon statusItemIcon(int count)
{
    QIcon icon;
    for (int size : {16, 22, 32, 64})
        icon.addPixmap(QPixmap::fromImage(statusItemImage(count, size)));
    return icon;
}
