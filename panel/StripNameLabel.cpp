#include "panel/StripNameLabel.h"

#include <QPainter>
#include <QStyle>

StripNameLabel::StripNameLabel(QWidget *parent) : QLabel(parent) {}

StripNameLabel::~StripNameLabel() = default;

QString StripNameLabel::shownText() const
{
    return fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width());
}

void StripNameLabel::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    QPainter painter(this);
    style()->drawItemText(&painter, contentsRect(), QStyle::visualAlignment(layoutDirection(), alignment()),
                          palette(), isEnabled(), shownText(), foregroundRole());
}
