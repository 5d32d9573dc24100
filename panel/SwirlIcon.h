#pragma once

#include <QPixmap>
#include <QSize>

// The effect button's image while an effect plays: a swirl of three arcs, turned by
// `rotation` degrees (the frames are 0, 20, 40, 60, 80 and 100).
// Drawn in black on transparent, as a template image.
QPixmap swirlIcon(int rotation, QSize size = QSize(20, 20));
