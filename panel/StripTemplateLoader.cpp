/*
 * Turns the names a form's widgets carry as properties into drawing cells and icons.
 * completeForm() walks the sliders and then the buttons, asking makeCell() and namedIcon() for
 * each name it finds; icons come from a cache that lasts as long as the program.
 */
#include "panel/StripTemplateLoader.h"

#include "colour/SliderCellByName.h"
#include "foundation/Log.h"
#include "panel/HueSliderCell.h"

#include <QAbstractButton>
#include <QFile>
#include <QHash>
#include <QSlider>

using namespace Qt::StringLiterals;

SliderCell *StripTemplateLoader::makeCell(QStringView className)
{
    if (SliderCell *cell = makeSliderCell(className))
        return cell;
    // Reached only when makeSliderCell() does not know the name.
    if (className == u"HueSliderCell"_s)
        return new HueSliderCell;
    return nullptr;
}

QIcon StripTemplateLoader::namedIcon(const QString &name)
{
    static QHash<QString, QIcon> icons;
    if (const auto found = icons.constFind(name); found != icons.constEnd())
        return *found;
    const QString path = u":/ui/icons/%1.svg"_s.arg(name);
    QIcon icon;
    if (QFile::exists(path))
        icon = QIcon(path);
    else
        logLine(LogLevel::Error, u"No interface icon named \"%1\""_s.arg(name));
    // A null icon is stored too, so a missing name is looked up and logged only once.
    icons.insert(name, icon);
    return icon;
}

void StripTemplateLoader::completeForm(QWidget *form)
{
    if (!form)
        return;
    const auto sliders = form->findChildren<QSlider *>();
    for (QSlider *slider : sliders) {
        const QString className = slider->property("cellClass").toString();
        // A slider without the property yields an empty string and is skipped without a log line.
        if (className.isEmpty())
            continue;
        if (SliderCell *cell = makeCell(className))
            SliderCell::install(slider, cell);
        else
            logLine(LogLevel::Error, u"No slider cell of class \"%1\" for \"%2\""_s.arg(className, slider->objectName()));
    }
    const auto buttons = form->findChildren<QAbstractButton *>();
    for (QAbstractButton *button : buttons) {
        const QString iconName = button->property("iconName").toString();
        if (!iconName.isEmpty())
            button->setIcon(namedIcon(iconName));
    }
}
