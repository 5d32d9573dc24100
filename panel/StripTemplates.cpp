/*
 * Builds strip views from forms compiled into the program. A name is matched to a builder, which
 * creates the view and fills it from its form; the view then gets its fixed size, its slider cells
 * and its icons. The valid names are derived from the layout themes, so a template needs both a
 * theme and an entry in the builder table.
 */
#include "panel/StripTemplates.h"

#include "foundation/Log.h"
#include "panel/ControlStripView.h"
#include "panel/LayoutTheme.h"
#include "panel/StripTemplateLoader.h"

#include "ui_HorizontalControl.h"
#include "ui_SingleControl.h"
#include "ui_SquareControl.h"
#include "ui_thinControl.h"

using namespace Qt::StringLiterals;

// The interface icons live in a static library: register them before the first strip.
// (The registration macro must stand outside any namespace.)
static void registerInterfaceResources()
{
    // The static's initialiser runs once, however many strips are made.
    static const bool registered = [] {
        Q_INIT_RESOURCE(ui);
        return true;
    }();
    Q_UNUSED(registered)
}

namespace {

using StripBuilder = ControlStripView *(*)(QWidget *parent);

// Builds a strip view from the compiled form `Form`.
template <typename Form> ControlStripView *buildFrom(QWidget *parent)
{
    auto *view = new ControlStripView(parent);
    Form form;
    // The form object only holds pointers to the widgets; these become children of the view and
    // outlive it.
    form.setupUi(view);
    return view;
}

// The compiled form behind each template's name.
StripBuilder builderNamed(const QString &name)
{
    static const QList<std::pair<QString, StripBuilder>> builders = {
        {u"SingleControl"_s, &buildFrom<Ui::SingleControl>},
        {u"HorizontalControl"_s, &buildFrom<Ui::HorizontalControl>},
        {u"SquareControl"_s, &buildFrom<Ui::SquareControl>},
        {u"thinControl"_s, &buildFrom<Ui::thinControl>},
    };
    for (const auto &[formName, build] : builders) {
        if (formName == name)
            return build;
    }
    return nullptr;
}

} // namespace

QStringList stripTemplateNames()
{
    QStringList names;
    // Theme numbers are tried from 0 up to the first without a theme, so a gap in the numbering
    // would end the list there.
    for (int value = 0;; ++value) {
        const auto theme = layoutThemeFromInteger(value);
        if (!theme)
            break;
        names.append(stripTemplateName(*theme));
    }
    return names;
}

ControlStripView *stripTemplateNamed(const QString &name, QWidget *parent)
{
    const StripBuilder build = stripTemplateNames().contains(name) ? builderNamed(name) : nullptr;
    if (!build) {
        logLine(LogLevel::Error, u"No strip template named \"%1\""_s.arg(name));
        return nullptr;
    }
    // Must come before completeForm(): an icon looked up too early would be cached as missing.
    registerInterfaceResources();
    ControlStripView *view = build(parent);
    view->setFixedSize(view->size());
    StripTemplateLoader::completeForm(view);
    return view;
}
