#pragma once

#include <QUiLoader>

class QSlider;
class SliderCell;

// Builds strip templates: a form loader that knows the project's own widget classes
// (the strip view, the drag handle, the throttled slider, the on/off button, the
// colour well) and loads no designer plugins.
//
// A slider of a template names the cell that draws its bar in the dynamic property
// "cellClass" (say "brightnessSliderCell"); installSliderCells() installs them.
class StripTemplateLoader final : public QUiLoader
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StripTemplateLoader)

public:
    explicit StripTemplateLoader(QObject *parent = nullptr);
    ~StripTemplateLoader() override;

    QWidget *createWidget(const QString &className, QWidget *parent = nullptr,
                          const QString &name = QString()) override;

    // A new slider cell of that class name, or none.
    static SliderCell *makeCell(QStringView className);
    // Installs the named cell on every slider below `form` that names one; a name
    // without a cell is logged and the slider keeps the style's bar.
    static void installSliderCells(QWidget *form);
};
