#pragma once

#include <QPixmap>
#include <QSize>
#include <QString>

// An image of the application's resources by its name ("power" is
// ":/images/power.svg" or ":/images/power.png"), drawn at `size` and cached. A name
// without an image gives a null pixmap and one log line.
QPixmap namedImage(const QString &name, QSize size);
