#pragma once

#include <QIcon>

class QSlider;
class QWidget;
class SliderCell;

// Finishes a strip template built from its compiled form.
//
// A slider of a template names the cell that draws its bar in the dynamic property
// "cellClass" (say "brightnessSliderCell"); a button names its icon among the
// interface icons in "iconName" (say "rename"), so that every strip shares one icon
// rather than reading its own. completeForm() installs both.
class StripTemplateLoader final
{
public:
    StripTemplateLoader() = delete;

    // A new slider cell of that class name, or none.
    static SliderCell *makeCell(QStringView className);
    // The interface icon of that name (":/ui/icons/<name>.svg"), read once; a null
    // icon, logged once, for a name without one.
    static QIcon namedIcon(const QString &name);
    // Installs the named cells and icons below `form`. A name without a cell or an
    // icon is logged; the slider keeps the style's bar, the button shows no icon.
    static void completeForm(QWidget *form);
};
