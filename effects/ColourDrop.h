#pragma once

#include "colour/WarmthColour.h"

#include <QObject>

// A colour dropped on an effect bar: the colour and where along the cycle it landed,
// within [0, 1).
struct ColourDrop
{
    WarmthColour colour;
    double position = 0.0;
};

// Where effect bars post "ColourDroppedNotification" and where the effect editor hears
// of it. The application uses the default centre; tests may give a bar and an editor
// one of their own.
class ColourDropCentre final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ColourDropCentre)

public:
    explicit ColourDropCentre(QObject *parent = nullptr) : QObject(parent) {}

    static ColourDropCentre &defaultCentre();

    void post(QObject *object, const ColourDrop &userInfo) { Q_EMIT colourDroppedNotification(object, userInfo); }

Q_SIGNALS:
    // `object` is the bar the colour was dropped on.
    void colourDroppedNotification(QObject *object, const ColourDrop &userInfo);
};
