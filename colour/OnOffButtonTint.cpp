#include "colour/OnOffButtonTint.h"

#include "colour/RBColorWell.h"
#include "colour/RBOnOffButton.h"

#include <QPointer>

void tintOnOffButtonFromWell(RBOnOffButton &button, RBColorWell &well)
{
    const QPointer<RBColorWell> source(&well);
    button.setColourWell([source]() -> OnOffTint {
        if (!source)
            return {};
        const WarmthColour &colour = source->color();
        return {colour.hueComponent(), colour.saturationComponent(), colour.brightnessComponent()};
    });
    // Tinting the same pair again (a recycled strip is handed its controls at every
    // build) keeps the one connection.
    QObject::connect(&well, &RBColorWell::colorChanged, &button, qOverload<>(&QWidget::update), Qt::UniqueConnection);
    button.update();
}
