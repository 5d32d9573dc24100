#pragma once

#include <QString>
#include <QStringList>

class ControlStripView;
class QWidget;

// The strip templates, one per layout ("SingleControl", "HorizontalControl",
// "SquareControl", "thinControl"): interface files among the application's resources.

// The names of the templates.
QStringList stripTemplateNames();

// A new strip view made from the template of that name, with `parent`, its size fixed
// at the template's size and its sliders' cells and buttons' icons installed. None,
// with a log line, for a name that is not a template's or a template that does not
// load.
ControlStripView *stripTemplateNamed(const QString &name, QWidget *parent = nullptr);
