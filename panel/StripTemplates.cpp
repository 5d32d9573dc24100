#include "panel/StripTemplates.h"

#include "foundation/Log.h"
#include "panel/ControlStripView.h"
#include "panel/LayoutTheme.h"
#include "panel/StripTemplateLoader.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QPointer>

using namespace Qt::StringLiterals;

// The templates live in a static library: register them before the first lookup. (The
// registration macro must stand outside any namespace.)
static void registerTemplates()
{
    static const bool registered = [] {
        Q_INIT_RESOURCE(ui);
        return true;
    }();
    Q_UNUSED(registered)
}

namespace {

StripTemplateLoader &sharedLoader()
{
    static QPointer<StripTemplateLoader> loader;
    if (!loader)
        loader = new StripTemplateLoader(QCoreApplication::instance());
    return *loader;
}

// The template's interface file, read once; empty when it cannot be read.
QByteArray templateForm(const QString &name)
{
    static QHash<QString, QByteArray> forms;
    if (const auto found = forms.constFind(name); found != forms.constEnd())
        return *found;
    registerTemplates();
    QFile file(u":/ui/%1.ui"_s.arg(name));
    QByteArray form;
    if (file.open(QIODevice::ReadOnly))
        form = file.readAll();
    else
        logLine(LogLevel::Error, u"Could not read the strip template \"%1\": %2"_s.arg(name, file.errorString()));
    forms.insert(name, form);
    return form;
}

} // namespace

QStringList stripTemplateNames()
{
    QStringList names;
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
    if (!stripTemplateNames().contains(name)) {
        logLine(LogLevel::Error, u"No strip template named \"%1\""_s.arg(name));
        return nullptr;
    }
    QByteArray form = templateForm(name);
    if (form.isEmpty())
        return nullptr;

    QBuffer buffer(&form);
    buffer.open(QIODevice::ReadOnly);
    StripTemplateLoader &loader = sharedLoader();
    QWidget *loaded = loader.load(&buffer, parent);
    auto *view = qobject_cast<ControlStripView *>(loaded);
    if (!view) {
        logLine(LogLevel::Error,
                loaded ? u"The strip template \"%1\" is not a strip view"_s.arg(name)
                       : u"The strip template \"%1\" does not load: %2"_s.arg(name, loader.errorString()));
        delete loaded;
        return nullptr;
    }
    view->setFixedSize(view->size());
    StripTemplateLoader::completeForm(view);
    return view;
}
