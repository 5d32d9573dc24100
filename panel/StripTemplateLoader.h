#pragma once

#include <QIcon>
#include <QUiLoader>

class QSlider;
class SliderCell;

// Builds strip templates: a form loader that knows the project's own widget classes
// (the strip view, the drag handle, the name label, the throttled slider, the on/off
// button, the colour well) and loads no designer plugins.
//
// A slider of a template names the cell that draws its bar in the dynamic property
// "cellClass" (say "brightnessSliderCell"); a button names its icon among the
// interface icons in "iconName" (say "rename"), so that every strip shares one icon
// rather than reading its own. completeForm() installs both.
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
    // The interface icon of that name (":/ui/icons/<name>.svg"), read once; a null
    // icon, logged once, for a name without one.
    static QIcon namedIcon(const QString &name);
    // Installs the named cells and icons below `form`. A name without a cell or an
    // icon is logged; the slider keeps the style's bar, the button shows no icon.
    static void completeForm(QWidget *form);
};
