#include "panel/StripTemplateLoader.h"

#include "colour/RBColorWell.h"
#include "colour/RBOnOffButton.h"
#include "colour/RBSlider.h"
#include "colour/SliderCellByName.h"
#include "foundation/Log.h"
#include "panel/ControlStripView.h"
#include "panel/HueSliderCell.h"
#include "panel/StripDragHandle.h"
#include "panel/StripNameLabel.h"

#include <QAbstractButton>
#include <QFile>
#include <QHash>
#include <QSlider>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

using Maker = std::function<QWidget *(QWidget *parent)>;

template <typename W> Maker maker()
{
    return [](QWidget *parent) { return new W(parent); };
}

const QList<std::pair<QString, Maker>> &ownClasses()
{
    static const QList<std::pair<QString, Maker>> classes = {
        {u"ControlStripView"_s, maker<ControlStripView>()}, {u"StripDragHandle"_s, maker<StripDragHandle>()},
        {u"RBSlider"_s, maker<RBSlider>()},                 {u"RBOnOffButton"_s, maker<RBOnOffButton>()},
        {u"RBColorWell"_s, maker<RBColorWell>()},          {u"StripNameLabel"_s, maker<StripNameLabel>()},
    };
    return classes;
}

} // namespace

StripTemplateLoader::StripTemplateLoader(QObject *parent) : QUiLoader(parent)
{
    // Templates use only the project's classes and Qt's own widgets.
    clearPluginPaths();
}

StripTemplateLoader::~StripTemplateLoader() = default;

QWidget *StripTemplateLoader::createWidget(const QString &className, QWidget *parent, const QString &name)
{
    for (const auto &[ownClass, make] : ownClasses()) {
        if (ownClass == className) {
            QWidget *widget = make(parent);
            widget->setObjectName(name);
            return widget;
        }
    }
    return QUiLoader::createWidget(className, parent, name);
}

SliderCell *StripTemplateLoader::makeCell(QStringView className)
{
    if (SliderCell *cell = makeSliderCell(className))
        return cell;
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
