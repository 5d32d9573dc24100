#include "panel/SwirlIcon.h"

#include <QPainter>
#include <QPen>

QPixmap swirlIcon(int rotation, QSize size)
{
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal side = std::min(size.width(), size.height());
    painter.translate(size.width() / 2.0, size.height() / 2.0);
    // A frame turns the swirl by its rotation in degrees: after 100 comes 0, which
    // looks as 120 would, since the three arms repeat every third of a turn.
    painter.rotate(rotation);
    painter.setPen(QPen(Qt::black, std::max(1.0, side / 10.0), Qt::SolidLine, Qt::RoundCap));
    const qreal radius = side * 0.4;
    const QRectF arc(-radius, -radius, 2 * radius, 2 * radius);
    for (int arm = 0; arm < 3; ++arm)
        painter.drawArc(arc, (arm * 120) * 16, 80 * 16);
    return pixmap;
}
