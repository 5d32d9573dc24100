#pragma once

#include <QStringView>

class SliderCell;

// A new slider cell of the class named `className` ("whitenessSliderCell",
// "brightnessSliderCell" or "warmthSliderCell"), for sliders that name their cell in
// an interface template; none for any other name.
SliderCell *makeSliderCell(QStringView className);
