// Effects played on a strip, renaming its target, its status-bar icon and the
// drag reports it passes on.
#include "colour/MessageBoxAlertPresenter.h"
#include "effects/EffectRecord.h"
#include "effects/EffectRunner.h"
#include "panel/ControlStripView.h"
#include "panel/StripTag.h"
#include "panel/StripTemplates.h"
#include "tests/panel/StripFixture.h"
#include "tests/support/RecordingAlerts.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QTest>

#include <limits>

using namespace Qt::StringLiterals;
using namespace StripTest;

namespace {

// Builds a looping record whose two nodes, at 0.0 and 0.5, share one colour, so a test can tell
// which record is playing from the colour it sends.
PlistDict effectRecord(const QString &name, WarmthColour colour, qint64 cycleLength = 1)
{
    PlistDict node;
    node.insert(EffectRecord::PositionKey, 0.0);
    node.insert(EffectRecord::ColourKey, colour.archivedColour());
    // A deep copy gives the second node a dictionary of its own, so writing position 0.5 leaves
    // the first node at 0.0.
    PlistDict second = node.deepCopy();
    second.insert(EffectRecord::PositionKey, 0.5);
    PlistArray nodes;
    nodes.append(node);
    nodes.append(second);
    PlistDict record;
    record.insert(EffectRecord::NameKey, name);
    record.insert(EffectRecord::CycleLengthKey, cycleLength);
    // A looping effect goes on until something stops it; a test that needs an effect to end by
    // itself overwrites this key.
    record.insert(EffectRecord::LoopsKey, true);
    record.insert(EffectRecord::TransitionsKey, 0.0);
    record.insert(EffectRecord::TransitionModeKey, u"RGB"_s);
    record.insert(EffectRecord::ArchiveVersionKey, EffectRecord::CurrentArchiveVersion);
    record.insert(EffectRecord::NodesKey, nodes);
    return record;
}

// The tests write records to the settings the strip reads, start an effect by name or through the
// menu, and then look at the runner, the controls and the shared call log.
class StripEffects : public StripFixture
{
protected:
    // Replaces the whole stored list, so a second call does not add to the first. The order given
    // is kept, which matters when two records share a name.
    void store(std::initializer_list<PlistDict> records)
    {
        PlistArray list;
        for (const PlistDict &record : records)
            list.append(record);
        defaults->setValue(u"effects"_s, list);
    }

    // Builds a fresh menu on each call, because the entries depend on the stored records and on
    // whether an effect is running. Separators are written as "-".
    QStringList menuTitles()
    {
        // The menu is made without a parent, so the unique_ptr is what deletes it.
        std::unique_ptr<QMenu> menu(strip->newEffectMenu(nullptr));
        QStringList titles;
        for (QAction *action : menu->actions())
            titles.append(action->isSeparator() ? u"-"_s : action->text());
        return titles;
    }
};

TEST_F(StripEffects, MenuListsEveryRecordAndStopWhileRunning)
{
    // With no records and nothing running, the separator is still there and comes first.
    EXPECT_EQ(menuTitles(), (QStringList{u"-"_s, u"Add / edit effects..."_s}));

    store({effectRecord(u"Fire"_s, WarmthColour::fromHsb(0, 1, 1)),
           effectRecord(u"Fire"_s, WarmthColour::fromHsb(0.5f, 1, 1)), effectRecord(u"R&B"_s, WarmthColour())});
    // An effect is started by its stored name. The doubled ampersand belongs to the menu text
    // alone, where Qt would read a single "&" as a shortcut mark and not show it.
    strip->implementEffect(u"R&B"_s);
    ASSERT_TRUE(strip->isRunningEffect());
    EXPECT_EQ(menuTitles(),
              (QStringList{u"Stop effect"_s, u"-"_s, u"Fire"_s, u"Fire"_s, u"R&&B"_s, u"-"_s, u"Add / edit effects..."_s}));
}

TEST_F(StripEffects, EitherOfTwoSameNamedItemsPlaysTheLaterRecord)
{
    store({effectRecord(u"Fire"_s, WarmthColour::fromHsb(0, 1, 1)),
           effectRecord(u"Fire"_s, WarmthColour::fromHsb(0.5f, 1, 1))});
    std::unique_ptr<QMenu> menu(strip->newEffectMenu(nullptr));
    // Nothing is running, so action 0 is the separator and action 1 the first record.
    menu->actions().at(1)->trigger(); // the first "Fire"
    // The first step is sent during trigger() itself, with no event loop turning. The assertion
    // also protects the first() calls below from an empty list.
    ASSERT_FALSE(log.calls.isEmpty());
    EXPECT_TRUE(log.calls.first().contains(u"colour=32767.5"_s)) << log.calls.first().toStdString();
}

TEST_F(StripEffects, MenuItemsForStopAndEditReachTheStripAndOwner)
{
    store({effectRecord(u"Fire"_s, WarmthColour::fromHsb(0, 1, 1))});
    strip->implementEffect(u"Fire"_s);
    // The menu has to be built after the effect starts, since the stop entry is present only for a
    // running strip.
    std::unique_ptr<QMenu> menu(strip->newEffectMenu(nullptr));
    menu->actions().first()->trigger();
    EXPECT_FALSE(strip->isRunningEffect());
    menu->actions().last()->trigger();
    EXPECT_EQ(log.calls.last(), u"owner.showEffectsManager"_s);
}

TEST_F(StripEffects, UnknownEffectChangesNothing)
{
    store({effectRecord(u"Fire"_s, WarmthColour::fromHsb(0, 1, 1))});
    strip->implementEffect(u"Fire"_s);
    // Comparing runner pointers shows that the playing effect was left alone, not stopped and
    // replaced by another one.
    EffectRunner *playing = strip->runner();
    strip->implementEffect(u"Ice"_s);
    EXPECT_EQ(strip->runner(), playing);
    EXPECT_TRUE(strip->isRunningEffect());
}

// Calls the runner's callback directly, so each colour is checked without timers or stored
// records.
TEST_F(StripEffects, StepsAreSentWithTheirTransitionAndMoveTheControls)
{
    struct Case {
        const char *name;
        WarmthColour colour;
        QString sent; // empty: nothing is sent
    };
    // Takes the colour by value, so a temporary can be given a temperature and returned inside the
    // table below.
    const auto withKelvin = [](WarmthColour colour, qint64 kelvin) {
        colour.setKelvin(kelvin);
        return colour;
    };
    // Hue is scaled by 65535 and brightness by 255, while saturation is sent inverted: full
    // saturation gives 0 and none gives 255. Warmth is 9000 minus kelvin, so 4000 K becomes 5000.
    // The bounded extremes, 0 and 6500, therefore correspond to 9000 K and 2500 K, and the default
    // of 5500 to 3500 K.
    const std::vector<Case> cases = {
        {"colourWithKelvin", withKelvin(WarmthColour::fromHsb(0.5f, 1, 1), 4000),
         u"brightness=255.0 colour=32767.5 duration=0.1 onoff=YES saturation=0 warmth=5000"_s},
        {"withoutKelvinGetsTheDefaultWarmth", WarmthColour::fromHsb(0.5f, 1, 1),
         u"brightness=255.0 colour=32767.5 duration=0.1 onoff=YES saturation=0 warmth=5500"_s},
        {"blackSwitchesOff", WarmthColour::fromHsb(0, 0, 0),
         u"brightness=0.0 colour=0.0 duration=0.1 onoff=NO saturation=255 warmth=5500"_s},
        {"printingColourIsReadAsRgb", withKelvin(WarmthColour::fromCmyk(0, 1, 1, 0), 3000),
         u"brightness=255.0 colour=0.0 duration=0.1 onoff=YES saturation=0 warmth=6000"_s},
        {"noNodeYetSendsNothing", WarmthColour::fromHsb(0.5f, 1, 1, 0.0f), QString()},
        // A stored colour's temperature comes unchecked: it is bounded to what a lamp shows.
        {"hugeKelvinIsTheColdest", withKelvin(WarmthColour::fromHsb(0.5f, 1, 1), std::numeric_limits<qint64>::max()),
         u"brightness=255.0 colour=32767.5 duration=0.1 onoff=YES saturation=0 warmth=0"_s},
        {"negativeKelvinIsTheWarmest", withKelvin(WarmthColour::fromHsb(0.5f, 1, 1), std::numeric_limits<qint64>::min()),
         u"brightness=255.0 colour=32767.5 duration=0.1 onoff=YES saturation=0 warmth=6500"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // One strip serves the whole table, so calls from the previous case must go first.
        log.calls.clear();
        strip->effectRunnerHasColourForUserInfo(c.colour, QVariant());
        // A step that sends nothing has no control values to compare, hence the early continue.
        if (c.sent.isEmpty()) {
            EXPECT_TRUE(log.calls.isEmpty());
            continue;
        }
        EXPECT_EQ(log.calls, QStringList{u"sendSettingsToLamp(L1, %1)"_s.arg(c.sent)});
        // The slider holds whole numbers, so the scaled brightness is truncated here, although the
        // message carries a decimal.
        EXPECT_EQ(brightness->value(), static_cast<int>(c.colour.brightnessComponent() * 255));
        // The button follows the same rule as the sent onoff value: a brightness below 0.001
        // counts as off.
        EXPECT_EQ(power->isChecked(), c.colour.brightnessComponent() >= 0.001f);
        // An effect step moves the controls without starting the embargo that handleControl()
        // starts for a user's action.
        EXPECT_FALSE(strip->isUnderEmbargo());
    }
}

// Each step turns the image by 20 degrees and 120 wraps to 0, giving six positions. The seventh
// step is there to show the cycle beginning again.
TEST_F(StripEffects, EffectButtonTurnsThroughSixFrames)
{
    QList<int> rotations;
    for (int step = 0; step < 7; ++step) {
        strip->effectRunnerHasColourForUserInfo(WarmthColour::fromHsb(0, 1, 1), QVariant());
        rotations.append(strip->swirlButtonRotation());
    }
    EXPECT_EQ(rotations, (QList<int>{20, 40, 60, 80, 100, 0, 20}));
    EXPECT_FALSE(effect->icon().isNull());
}

TEST_F(StripEffects, TheEffectButtonShowsItsOwnImageAgainOnceTheEffectHasStopped)
{
    // Copies of an icon share their cache key, so an equal key later means the original icon is
    // back. It has to be read before the first step replaces the image.
    const qint64 ownImage = effect->icon().cacheKey();
    PlistDict once = effectRecord(u"Once"_s, WarmthColour::fromHsb(0.5f, 1, 1), 1);
    // Without looping the runner finishes by itself, which is the second way of stopping tested
    // here.
    once.insert(EffectRecord::LoopsKey, false);
    store({effectRecord(u"Fire"_s, WarmthColour::fromHsb(0, 1, 1)), once});

    // Stopped from the menu.
    strip->implementEffect(u"Fire"_s);
    // The first step has already run inside implementEffect(), so the image differs at once.
    EXPECT_NE(effect->icon().cacheKey(), ownImage);
    std::unique_ptr<QMenu> menu(strip->newEffectMenu(nullptr));
    // Stops the test if the first entry is something else, since triggering it would then prove
    // nothing.
    ASSERT_EQ(menu->actions().first()->text(), u"Stop effect"_s);
    menu->actions().first()->trigger();
    EXPECT_EQ(effect->icon().cacheKey(), ownImage);
    // The rotation goes back to 0 too, so the next effect starts its turn from the beginning.
    EXPECT_EQ(strip->swirlButtonRotation(), 0);

    // Ended on its own, at the end of an effect that does not loop.
    strip->implementEffect(u"Once"_s);
    EXPECT_NE(effect->icon().cacheKey(), ownImage);
    // The end comes from the runner's timing, so the event loop must run; the wait gives up after
    // 5000 ms.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !strip->isRunningEffect(); }, 5000));
    EXPECT_EQ(effect->icon().cacheKey(), ownImage);
}

TEST_F(StripEffects, NewEffectStopsTheOneBeforeAndSwitchingOffStopsIt)
{
    store({effectRecord(u"Fire"_s, WarmthColour::fromHsb(0, 1, 1)),
           effectRecord(u"Ice"_s, WarmthColour::fromHsb(0.5f, 1, 1))});
    strip->implementEffect(u"Fire"_s);
    // QPointer becomes null if the runner is deleted, so the old runner can be checked for
    // existence before it is used below.
    QPointer<EffectRunner> first = strip->runner();
    strip->implementEffect(u"Ice"_s);
    // The replaced runner is stopped but still exists at this point, which lets its state be read.
    ASSERT_FALSE(first.isNull());
    EXPECT_FALSE(first->isRunning());
    EXPECT_TRUE(strip->isRunningEffect());

    power->setChecked(false);
    // Changing the button from code does not notify the strip, so the handler is called by hand as
    // a click would cause it to be.
    strip->handleControl(power);
    EXPECT_FALSE(strip->isRunningEffect());
}

TEST_F(StripEffects, StripDeletedMidEffectIsNeverCalled)
{
    store({effectRecord(u"Fire"_s, WarmthColour::fromHsb(0, 1, 1), 1)});
    strip->implementEffect(u"Fire"_s);
    QPointer<EffectRunner> runner = strip->runner();
    // The first step is sent on starting. A second call shows that the timer is really driving the
    // effect before the strip is removed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.calls.size() >= 2; }, 2000)) << "a second step";
    strip.reset();
    // The runner is gone as soon as the strip is, without waiting for the event loop.
    EXPECT_TRUE(runner.isNull());
    const qsizetype sent = log.calls.size();
    QTest::qWait(700); // past a few steps' time: the deleted runner sends none
    EXPECT_EQ(log.calls.size(), sent);
}

TEST_F(StripEffects, DeactivatingStopsTheEffect)
{
    store({effectRecord(u"Fire"_s, WarmthColour::fromHsb(0, 1, 1))});
    strip->implementEffect(u"Fire"_s);
    strip->deactivate();
    EXPECT_FALSE(strip->isRunningEffect());
}

// Records where it was shown and leaves closing to the delegate's answer, with no window involved.
// QObject has to be the first base for moc, and Q_OBJECT in a source file is why the .moc file is
// included at the end.
class FakePopover final : public QObject, public RenamePopover
{
    Q_OBJECT

public:
    void showRelativeToRectOfViewPreferredEdge(const QRectF &, QWidget *view, Qt::Edge edge) override
    {
        shownBeside = view;
        shownEdge = edge;
        shown = true;
    }
    void setDelegate(WeakDelegate<RenamePopoverDelegate> d) override { delegate = d; }
    void close() override
    {
        // A delegate that has gone away yields null and the popover closes unasked. A living
        // delegate can refuse, and then the popover stays shown.
        if (RenamePopoverDelegate *d = delegate.get(); d && !d->popoverShouldClose(this))
            return;
        shown = false;
    }
    bool isShown() const override { return shown; }

    WeakDelegate<RenamePopoverDelegate> delegate;
    QWidget *shownBeside = nullptr;
    Qt::Edge shownEdge = Qt::BottomEdge;
    bool shown = false;
};

// The popover, alerts and edit field outlast a single strip, so a test can replace or delete the
// strip and still look at them.
class StripRename : public StripFixture
{
protected:
    void SetUp() override
    {
        // The base set-up must come first, because the field takes the host widget as its parent.
        StripFixture::SetUp();
        field = new QLineEdit(host.get());
        rewire(u"L1"_s, StripType::Lamp);
    }

    // Makes a new strip and connects it again to the popover, field and alerts, which a fresh
    // strip does not know. The label is set so that there is an old name to compare with.
    void rewire(const QString &id, StripType type)
    {
        makeStrip(id, type);
        strip->setObjectForKey(u"Old name"_s, u"label"_s);
        strip->setReNamePopover(&popover);
        strip->setReNameEditingField(field);
        strip->setAlerts(&alerts);
    }

    void renameTo(const QString &text)
    {
        strip->showReNamePopover();
        field->setText(text);
        // Return is what submits the name; setText() by itself only fills the field.
        QTest::keyClick(field, Qt::Key_Return);
    }

    FakePopover popover;
    RecordingAlerts alerts;
    QLineEdit *field = nullptr;
};

// The engine's rename depends on the kind of strip and comes before the owner's refresh. A zone
// has no rename call but still refreshes the owner's list.
TEST_F(StripRename, NewNameGoesToTheKindsRename)
{
    struct Case {
        StripType type;
        QStringList expected;
    };
    for (const Case &c : {Case{StripType::Lamp, {u"renameLamp(X, New)"_s, u"owner.populateLampsPopUp"_s}},
                          Case{StripType::Group, {u"renameGroup(X, New)"_s, u"owner.populateLampsPopUp"_s}},
                          Case{StripType::Location, {u"renameLocation(X, New)"_s, u"owner.populateLampsPopUp"_s}},
                          Case{StripType::Zone, {u"owner.populateLampsPopUp"_s}}}) {
        log.calls.clear();
        rewire(u"X"_s, c.type);
        strip->showReNamePopover();
        EXPECT_TRUE(strip->popoverIsOpen());
        // This strip was wired without a template and opens beside its label; a strip on a
        // template opens at its rename button.
        EXPECT_EQ(popover.shownBeside, label);
        EXPECT_EQ(popover.shownEdge, Qt::TopEdge);
        EXPECT_EQ(field->text(), u"Old name"_s);
        field->setText(u"New"_s);
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_FALSE(strip->popoverIsOpen());
        EXPECT_EQ(log.calls, c.expected);
        // The new name shows at once, without a report from the engine, and the field is emptied
        // for the next opening.
        EXPECT_EQ(label->text(), u"New"_s);
        EXPECT_TRUE(field->text().isEmpty());
    }
}

// At the rename button, on the side where its own strip has the most room: never over
// the window's bars above a classic strip, nor over a stacked strip's neighbours.
TEST_F(StripRename, OpensAtTheRenameButtonWhereItsStripHasRoom)
{
    const std::pair<QString, Qt::Edge> cases[] = {{u"SingleControl"_s, Qt::TopEdge},
                                                  {u"HorizontalControl"_s, Qt::RightEdge},
                                                  {u"SquareControl"_s, Qt::LeftEdge},
                                                  {u"thinControl"_s, Qt::LeftEdge}};
    for (const auto &[templateName, side] : cases) {
        SCOPED_TRACE(templateName.toStdString());
        ControlStripView *view = stripTemplateNamed(templateName, host.get());
        ASSERT_NE(view, nullptr);
        // From here the strip uses the template's controls, so the expected button is looked up in
        // the view and not in the fixture.
        strip->takeControlsFromView(view);
        strip->showReNamePopover();
        EXPECT_EQ(popover.shownBeside, view->controlWithTag(StripTag::RenameButton));
        EXPECT_EQ(popover.shownEdge, side);
        // Closes the popover so that the next template starts from a hidden one.
        popover.close();
    }
}

// Return still closes the popover in both cases, but neither the engine nor the owner is called
// and the label keeps its text.
TEST_F(StripRename, SameOrEmptyNameSendsNothing)
{
    for (const QString &text : {u"Old name"_s, QString()}) {
        renameTo(text);
        EXPECT_FALSE(popover.isShown());
        EXPECT_EQ(label->text(), u"Old name"_s);
    }
    EXPECT_TRUE(log.calls.isEmpty());
}

TEST_F(StripRename, TagStripShowsTheLegacyAlertInstead)
{
    rewire(u"Kitchen"_s, StripType::Tag);
    strip->showReNamePopover();
    EXPECT_FALSE(popover.isShown());
    ASSERT_EQ(alerts.asked.size(), 1);
    const RecordingAlerts::Alert &legacy = alerts.asked.first();
    EXPECT_EQ(legacy.title, u"Legacy functionality"_s);
    EXPECT_EQ(legacy.buttons, QStringList{u"OK"_s});
    // Only the beginning and end of the message are fixed here, so the wording between them may
    // change.
    EXPECT_TRUE(legacy.text.startsWith(u"Tags used to be part of the LIFX API"_s)) << legacy.text.toStdString();
    EXPECT_TRUE(legacy.text.endsWith(u"won't be able to add new ones or change existing ones."_s));
}

TEST_F(StripRename, PopoverOpenedByAStripThatWentAwayClosesQuietly)
{
    strip->showReNamePopover();
    field->setText(u"New"_s);
    // The strip goes while its popover is open, so both closing and the Return key must cope with
    // a missing delegate.
    strip.reset();
    popover.close();
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_FALSE(popover.isShown());
    EXPECT_TRUE(log.calls.isEmpty());
}

TEST(MessageBoxAlerts, ShowsTheTextAndAnswersTheButtonChosen)
{
    MessageBoxAlertPresenter presenter;
    QString shownTitle;
    // runModalAlert() does not return until the box is closed, so the click is queued beforehand
    // and runs in the box's own event loop.
    QTimer::singleShot(0, &presenter, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        shownTitle = box->text();
        box->buttons().first()->click();
    });
    // The answer is the index of the chosen button in the list passed in, here 0 for the single
    // button.
    EXPECT_EQ(presenter.runModalAlert(u"Legacy functionality"_s, u"text"_s, {u"OK"_s}), 0);
    EXPECT_EQ(shownTitle, u"Legacy functionality"_s);
}

// QMessageBox normally guesses the format and would render the tags as bold. Title and text both
// carry a tag, so two labels are expected, each set to plain text.
TEST(MessageBoxAlerts, ShowsLabelsFromLampsAsPlainText)
{
    MessageBoxAlertPresenter presenter;
    QList<Qt::TextFormat> formats;
    QTimer::singleShot(0, &presenter, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        for (const QLabel *label : box->findChildren<QLabel *>())
            if (label->text().contains(u"<b>"_s))
                formats.append(label->textFormat());
        box->buttons().first()->click();
    });
    presenter.runModalAlert(u"<b>Kitchen</b>"_s, u"Group <b>Kitchen</b> was made"_s, {u"OK"_s});
    EXPECT_EQ(formats, (QList<Qt::TextFormat>{Qt::PlainText, Qt::PlainText}));
}

using StripStatusItem = StripFixture;

// Brightness becomes opacity: 0.5 gives an alpha near 0.5 while the hue stays 2/3. The tolerance
// of 0.01 absorbs rounding to 8 bits, where half is 127 or 128 of 255.
TEST_F(StripStatusItem, IconIsEmptyWhenOffAndATranslucentDiscOfTheHueWhenOn)
{
    const QImage off = LampControlStrip::statusIconImage(false, WarmthColour::fromHsb(0.33f, 1, 1));
    EXPECT_EQ(off.size(), QSize(16, 16));
    EXPECT_EQ(off.pixelColor(8, 8).alpha(), 0);

    const QImage half = LampControlStrip::statusIconImage(true, WarmthColour::fromHsb(2.0f / 3.0f, 1, 0.5f));
    const QColor centre = half.pixelColor(8, 8);
    EXPECT_NEAR(centre.alphaF(), 0.5, 0.01);
    EXPECT_NEAR(centre.hsvHueF(), 2.0 / 3.0, 0.01);
    EXPECT_EQ(half.pixelColor(0, 0).alpha(), 0) << "a disc, not a square";

    // The last argument scales the pixel size, so 16 becomes 32 at 2.0.
    const QImage sharp = LampControlStrip::statusIconImage(true, WarmthColour::fromHsb(0, 1, 1), 2.0);
    EXPECT_EQ(sharp.size(), QSize(32, 32));
}

TEST_F(StripStatusItem, ItemIconIsRedrawnWhenItsMenuShows)
{
    QMenu menu;
    QAction *item = menu.addAction(u"Desk"_s);
    strip->setStatusBarMenuItem(item);
    // Takes the centre from the image's real size, since a pixmap asked for at 16 by 16 can hold
    // more pixels on a high-density screen.
    const auto centreAlpha = [&] {
        const QImage image = item->icon().pixmap(16, 16).toImage();
        return image.pixelColor(image.width() / 2, image.height() / 2).alpha();
    };
    EXPECT_EQ(centreAlpha(), 0);
    power->setChecked(true); // both set from code: the strip is not told
    well->setColor(WarmthColour::fromHsb(0, 1, 1));
    // Emitting the signal by hand does what opening the menu would do: the icon is drawn from the
    // controls as they stand now.
    Q_EMIT menu.aboutToShow();
    EXPECT_GT(centreAlpha(), 0);
}

TEST_F(StripStatusItem, DragReportsGoToTheOwner)
{
    strip->viewDidBeginDragging();
    strip->viewDidMoveTo(QPointF(3, 4));
    strip->viewDidFinishDragging();
    // The double click adds no entry, so the list below holds just the three drag reports.
    strip->doubleClick(nullptr);
    EXPECT_EQ(log.calls, (QStringList{u"owner.viewDidBeginDragging"_s, u"owner.changePosition(3, 4)"_s,
                                      u"owner.viewDidFinishDragging"_s}));
}

} // namespace

#include "LampControlStripEffectsTest.moc"
