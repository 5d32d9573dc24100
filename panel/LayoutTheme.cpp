#include "panel/LayoutTheme.h"

using namespace Qt::StringLiterals;

std::optional<LayoutTheme> layoutThemeFromInteger(qint64 value)
{
    if (value < 0 || value > 3)
        return std::nullopt;
    return static_cast<LayoutTheme>(value);
}

QString stripTemplateName(LayoutTheme theme)
{
    switch (theme) {
    case LayoutTheme::Classic:
        return u"SingleControl"_s;
    case LayoutTheme::Horizontal:
        return u"HorizontalControl"_s;
    case LayoutTheme::Box:
        return u"SquareControl"_s;
    case LayoutTheme::Thin:
        return u"thinControl"_s;
    }
    return {};
}

QString windowStateKey(LayoutTheme theme)
{
    switch (theme) {
    case LayoutTheme::Classic:
        return u"classicWindowState"_s;
    case LayoutTheme::Horizontal:
        return u"horizontalWindowState"_s;
    case LayoutTheme::Box:
        return u"boxWindowState"_s;
    case LayoutTheme::Thin:
        return u"thinWindowState"_s;
    }
    return {};
}
