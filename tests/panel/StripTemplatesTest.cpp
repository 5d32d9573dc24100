// The strip templates loaded by name: each is a strip view of one fixed size, holds
// the controls its layout shows under their tags as direct children, with the colour
// well found by its class, the sliders' bars drawn by their cells and the controls
// the strip factory reveals hidden until then.
#include "colour/RBColorWell.h"
#include "colour/RBOnOffButton.h"
#include "colour/RBSlider.h"
#include "colour/SliderCell.h"
#include "colour/whitenessSliderCell.h"
#include "colour/NamedImage.h"
#include "panel/ControlStripView.h"
#include "panel/HueSliderCell.h"
#include "panel/LayoutTheme.h"
#include "panel/StripNameLabel.h"
#include "panel/StripTemplates.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QSet>
#include <QSlider>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

using Tags = QSet<StripTag>;

// The colour well is not listed, as it carries no tag. The set is compared as a whole, so a
// control added to a template must be added here too.
const Tags kFullStrip = {StripTag::Label,          StripTag::PowerButton,     StripTag::BrightnessSlider,
                         StripTag::HueSlider,      StripTag::WhitenessSlider, StripTag::RenameButton,
                         StripTag::KindIndicator,  StripTag::EffectButton,    StripTag::SelectionBox,
                         StripTag::WarmthSlider,   StripTag::DragHandle,      StripTag::DrillDownButton,
                         StripTag::EditGroupButton, StripTag::DeleteGroupButton};
// The thin strips leave hue, whiteness and warmth to the colour well.
const Tags kThinStrip = kFullStrip - Tags{StripTag::HueSlider, StripTag::WhitenessSlider, StripTag::WarmthSlider};

struct TemplateCase
{
    LayoutTheme theme;
    Tags tags;
};

const TemplateCase kTemplates[] = {
    {LayoutTheme::Classic, kFullStrip},
    {LayoutTheme::Horizontal, kFullStrip},
    {LayoutTheme::Box, kFullStrip},
    {LayoutTheme::Thin, kThinStrip},
};

// Takes ownership of the loaded view, so each test frees its views at the end of the scope. The
// result is null for a name that is not a template.
std::unique_ptr<ControlStripView> load(const QString &name)
{
    return std::unique_ptr<ControlStripView>(stripTemplateNamed(name));
}

} // namespace

// Each template is checked first as a set of tags, then for its parent links, and last for the
// class and state of single controls.
TEST(StripTemplatesTest, EveryLayoutsTemplateLoadsByNameWithItsControls)
{
    // The order of the names is checked as well, not just which names there are.
    ASSERT_EQ(stripTemplateNames(), (QStringList{u"SingleControl"_s, u"HorizontalControl"_s, u"SquareControl"_s,
                                                 u"thinControl"_s}));
    for (const TemplateCase &c : kTemplates) {
        const QString name = stripTemplateName(c.theme);
        SCOPED_TRACE(name.toStdString());
        const auto view = load(name);
        ASSERT_TRUE(view);

        Tags found;
        for (QWidget *control : view->controls()) {
            const StripTag tag = stripTagOf(control);
            // Several controls may go without a tag, so None is neither counted nor treated as a
            // repeat.
            if (tag == StripTag::None)
                continue;
            // Must come before the insert: the set drops a repeated tag silently, and the
            // comparison below would still pass.
            EXPECT_FALSE(found.contains(tag)) << "tag " << int(tag) << " is used twice";
            found.insert(tag);
        }
        // Equality fails both for a control the layout lacks and for one it should not have, such
        // as a hue slider in the thin strip.
        EXPECT_EQ(found, c.tags);

        // Every tagged control is a direct child of the view, so that the factory and
        // the drill-down actions find the strip through it.
        for (QWidget *descendant : view->findChildren<QWidget *>()) {
            // The well has no tag, so it is let in by class. Untagged parts inside a control may
            // lie deeper and are passed over.
            if (stripTagOf(descendant) != StripTag::None || qobject_cast<RBColorWell *>(descendant)) {
                EXPECT_EQ(descendant->parentWidget(), view.get()) << descendant->objectName().toStdString();
            }
        }

        ASSERT_TRUE(view->colourWell());
        EXPECT_EQ(stripTagOf(view->colourWell()), StripTag::None);
        // qobject_cast gives null for a missing control and for one of another class, so each of
        // these lines checks both.
        EXPECT_TRUE(qobject_cast<RBOnOffButton *>(view->controlWithTag(StripTag::PowerButton)));
        EXPECT_TRUE(qobject_cast<QCheckBox *>(view->controlWithTag(StripTag::SelectionBox)));
        EXPECT_TRUE(qobject_cast<StripNameLabel *>(view->controlWithTag(StripTag::Label)));
        for (StripTag button : {StripTag::EffectButton, StripTag::DrillDownButton, StripTag::KindIndicator})
            EXPECT_TRUE(qobject_cast<QAbstractButton *>(view->controlWithTag(button))) << int(button);

        for (StripTag button : {StripTag::EffectButton, StripTag::DrillDownButton, StripTag::RenameButton}) {
            const auto *control = qobject_cast<QAbstractButton *>(view->controlWithTag(button));
            ASSERT_TRUE(control) << int(button);
            EXPECT_FALSE(control->icon().isNull()) << int(button);
        }

        // Controls that only some strips show wait hidden for the factory.
        EXPECT_TRUE(view->controlWithTag(StripTag::DrillDownButton)->isHidden());
        EXPECT_TRUE(view->controlWithTag(StripTag::KindIndicator)->isHidden());
    }
}

// Goes through the same four sliders in each template and skips those the layout does not have; in
// the thin strip only brightness is left.
TEST(StripTemplatesTest, SlidersHaveTheirRangesClassesAndCells)
{
    const struct
    {
        StripTag tag;
        int maximum;
        // True for an RBSlider, false for a plain QSlider.
        bool throttled;
    } sliders[] = {{StripTag::BrightnessSlider, 255, true},
                   {StripTag::HueSlider, 65535, false},
                   {StripTag::WhitenessSlider, 255, true},
                   {StripTag::WarmthSlider, 6500, true}};
    for (const TemplateCase &c : kTemplates) {
        const QString name = stripTemplateName(c.theme);
        const auto view = load(name);
        ASSERT_TRUE(view);
        for (const auto &s : sliders) {
            SCOPED_TRACE(name.toStdString() + " slider " + std::to_string(int(s.tag)));
            if (!c.tags.contains(s.tag))
                continue;
            // An RBSlider passes this cast as well, so the class is told apart further down.
            auto *slider = qobject_cast<QSlider *>(view->controlWithTag(s.tag));
            ASSERT_TRUE(slider);
            EXPECT_EQ(slider->minimum(), 0);
            EXPECT_EQ(slider->maximum(), s.maximum);
            // Compared in both directions: the hue slider fails if it is an RBSlider, the others
            // if they are not.
            EXPECT_EQ(qobject_cast<RBSlider *>(slider) != nullptr, s.throttled);
            EXPECT_TRUE(SliderCell::cellOf(slider));
        }
        // The loop above only asks for some cell; whiteness and hue also need their own class of
        // cell.
        if (c.tags.contains(StripTag::WhitenessSlider)) {
            EXPECT_TRUE(qobject_cast<whitenessSliderCell *>(
                SliderCell::cellOf(view->controlWithTag(StripTag::WhitenessSlider))));
        }
        if (c.tags.contains(StripTag::HueSlider)) {
            EXPECT_TRUE(qobject_cast<HueSliderCell *>(SliderCell::cellOf(view->controlWithTag(StripTag::HueSlider))));
        }
    }
}

TEST(StripTemplatesTest, EveryStripOfOneTemplateHasTheTemplatesFixedSize)
{
    for (const QString &name : stripTemplateNames()) {
        SCOPED_TRACE(name.toStdString());
        const auto first = load(name);
        // A second load of the same name must give a separate view, since many strips are made
        // from one template.
        const auto second = load(name);
        ASSERT_TRUE(first && second);
        EXPECT_NE(first.get(), second.get());
        // Without this, two views of no size would pass the comparisons below.
        EXPECT_FALSE(first->size().isEmpty());
        EXPECT_EQ(first->size(), second->size());
        // Minimum and maximum both equal to the size mean that a layout or a user cannot stretch
        // the strip, so the first strip's size holds for all of its kind.
        EXPECT_EQ(first->minimumSize(), first->size());
        EXPECT_EQ(first->maximumSize(), first->size());
        // Every control lies inside the strip.
        for (QWidget *control : first->controls())
            EXPECT_TRUE(first->rect().contains(control->geometry())) << control->objectName().toStdString();
    }
}

// Names are matched exactly: another letter case, a path or a file suffix gives a null view and
// not a near match.
TEST(StripTemplatesTest, UnknownNamesGiveNoView)
{
    for (const QString &name : {u""_s, u"singlecontrol"_s, u"../ui/SingleControl"_s, u"SingleControl.ui"_s})
        EXPECT_EQ(stripTemplateNamed(name), nullptr) << name.toStdString();
}

// This test loads no template itself, so the images have to be found by name alone. A null result
// would mean that the name is unknown or the picture cannot be read.
TEST(StripTemplatesTest, KindImagesComeWithTheTemplates)
{
    for (const QString &image : {u"Light strip"_s, u"Room group"_s, u"Light group"_s})
        EXPECT_FALSE(namedImage(image, {16, 16}).isNull()) << image.toStdString();
}
