/*
 * A filter installed on the parent recentres this bar at each resize; showing it centres it first,
 * then raises it above its siblings.
 */
#include "app/Throbber.h"

#include <QEvent>

Throbber::Throbber(QWidget *parent)
    : QProgressBar(parent)
{
    // A minimum and maximum of 0 put QProgressBar in its busy state, without a percentage.
    setRange(0, 0);
    setTextVisible(false);
    setFixedSize(120, 12);
    hide();
    if (parent)
        parent->installEventFilter(this);
}

Throbber::~Throbber() = default;

void Throbber::centre()
{
    const QSize area = parentWidget() ? parentWidget()->size() : QSize();
    move((area.width() - width()) / 2, (area.height() - height()) / 2);
}

void Throbber::setSpinning(bool spinning)
{
    if (spinning) {
        centre();
        show();
        raise();
    } else {
        hide();
    }
}

bool Throbber::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        centre();
    return QProgressBar::eventFilter(watched, event);
}
