#pragma once

#include <QIcon>
#include <QImage>

// The status item's image: a light bulb drawn in outline, and, when `count` is above 0,
// that number on a red badge in its upper right corner. `size` is in pixels.
QImage statusItemImage(int count, int size = 32);
QIcon statusItemIcon(int count);
