#include "app/NavigationBar.h"

#include "colour/RBButtonBackground.h"
#include "panel/LayoutTheme.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

struct ToggleText {
    ManualController::Category category;
    QString text;
    QString toolTip;
};

QToolButton *makeButton(const QString &text, const QString &toolTip, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setText(text);
    button->setToolTip(toolTip);
    button->setAutoRaise(true);
    return button;
}

} // namespace

NavigationBar::NavigationBar(QWidget *parent)
    : QWidget(parent)
    , m_back(makeButton(u"\u2039 Back"_s, u"Back to the chosen categories"_s, this))
    , m_description(new QLabel(this))
    , m_layoutControl(new QButtonGroup(this))
{
    setObjectName(u"navigationView"_s);
    setFixedHeight(kHeight);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(6, 3, 6, 3);
    row->setSpacing(2);

    const std::array<ToggleText, ManualController::CategoryCount> toggles{{
        {ManualController::Lamps, u"Lamps"_s, u"Show a strip for every lamp"_s},
        {ManualController::Groups, u"Groups"_s, u"Show a strip for every group"_s},
        {ManualController::Locations, u"Locations"_s, u"Show a strip for every location"_s},
        {ManualController::Tags, u"Tags"_s, u"Show a strip for every tag"_s},
        {ManualController::All, u"All"_s, u"Show one strip for all lamps"_s},
    }};
    for (const ToggleText &toggle : toggles) {
        auto *background = new RBButtonBackground(this);
        auto *inner = new QHBoxLayout(background);
        inner->setContentsMargins(0, 0, 0, 0);
        QToolButton *button = makeButton(toggle.text, toggle.toolTip, background);
        button->setCheckable(true);
        inner->addWidget(button);
        row->addWidget(background);
        m_toggles[toggle.category] = button;
        m_backgrounds[toggle.category] = background;
    }
    m_back->hide();
    m_description->hide();
    row->addWidget(m_back);
    row->addWidget(m_description);
    row->addStretch(1);

    const std::array<std::pair<LayoutTheme, QString>, 4> layouts{{
        {LayoutTheme::Classic, u"Classic"_s},
        {LayoutTheme::Horizontal, u"Horizontal"_s},
        {LayoutTheme::Box, u"Box"_s},
        {LayoutTheme::Thin, u"Thin"_s},
    }};
    m_layoutControl->setExclusive(true);
    for (const auto &[theme, text] : layouts) {
        QToolButton *button = makeButton(text, u"Lay the strips out in the %1 layout"_s.arg(text.toLower()), this);
        button->setCheckable(true);
        m_layoutControl->addButton(button, static_cast<int>(theme));
        row->addWidget(button);
    }
}

NavigationBar::~NavigationBar() = default;

QToolButton *NavigationBar::toggle(ManualController::Category category) const { return m_toggles[category]; }

RBButtonBackground *NavigationBar::toggleBackground(ManualController::Category category) const
{
    return m_backgrounds[category];
}
