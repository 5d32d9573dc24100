/*
 * Shortens the name afresh from the label's current width and font whenever it is painted or a
 * tool tip is requested, so nothing needs updating on a resize.
 */
#include "panel/StripNameLabel.h"

#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

StripNameLabel::StripNameLabel(QWidget *parent) : QLabel(parent) {}

StripNameLabel::~StripNameLabel() = default;

QString StripNameLabel::shownText() const
{
    return fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width());
}

bool StripNameLabel::event(QEvent *event)
{
    // A tool tip set on the label itself takes precedence, and a name that fits gets none.
    if (event->type() == QEvent::ToolTip && toolTip().isEmpty() && shownText() != text()) {
        QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), text(), this);
        return true;
    }
    return QLabel::event(event);
}

void StripNameLabel::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    QPainter painter(this);
    style()->drawItemText(&painter, contentsRect(), QStyle::visualAlignment(layoutDirection(), alignment()),
                          palette(), isEnabled(), shownText(), foregroundRole());
}
