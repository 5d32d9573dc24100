/*
 * Fills the exposed area with a flat grey when the flag is set, and otherwise leaves only the
 * plain widget. The system is passed to the colour choice as an argument, so any system's grey can
 * be asked for.
 */
#include "colour/RBButtonBackground.h"

#include <QPaintEvent>
#include <QPainter>

RBButtonBackground::RBButtonBackground(QWidget *parent) : QWidget(parent) {}

RBButtonBackground::~RBButtonBackground() = default;

void RBButtonBackground::setColoured(bool coloured)
{
    m_coloured = coloured;
}

QColor RBButtonBackground::bandColourFor(const QOperatingSystemVersion &system)
{
    // The major version must be tested too: 10.9 matches, while 11.0 has a minor version below 10
    // but does not.
    const bool before1010 = system.type() == QOperatingSystemVersion::MacOS && system.majorVersion() == 10 &&
                            system.minorVersion() < 10;
    return before1010 ? QColor::fromRgbF(0.85f, 0.85f, 0.85f) : QColor::fromRgbF(0.4f, 0.4f, 0.4f, 0.095f);
}

void RBButtonBackground::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    if (!m_coloured)
        return;
    QPainter painter(this);
    painter.fillRect(event->rect(), bandColourFor(QOperatingSystemVersion::current()));
}
