// The user's order of the strips: applied at every build, changed by dragging, stored.
#include "tests/panel/PanelFixture.h"

#include "tests/foundation/StderrCapture.h"

using namespace PanelTest;
using namespace Qt::StringLiterals;

namespace {

class StripOrderTest : public PanelFixture
{
protected:
    // The order in which the engine lists its lamps, which the tests take as the build order when
    // nothing is stored.
    QStringList lampIDs() const
    {
        QStringList ids;
        for (const PlistValue &lamp : engine->lightsArray()->values())
            ids.append(lamp.toDict().string(u"id"_s));
        return ids;
    }

    // Replaces the whole stored order. Each entry is marked as a lamp, not a group, so groups
    // cannot be placed through this helper.
    void storeOrder(const QStringList &ids)
    {
        PlistArray order;
        for (const QString &id : ids) {
            PlistDict entry;
            entry.insert(u"ID"_s, id);
            entry.insert(u"group"_s, false);
            // The size before the append is the entry's own position: 0, 1, 2.
            entry.insert(u"sortOrder"_s, qint64(order.size()));
            order.append(entry);
        }
        defaults->setValue(u"sortOrder"_s, order);
    }

    // A drag report with the mouse over the middle of the strip at `position`.
    void dragOnto(LampControlStrip *dragged, int position)
    {
        // `position` counts in the order shown now, so after one move the next call must count
        // from its result.
        const QWidget *view = controller->collection().at(position)->getControlStripView();
        // geometry() is in the coordinates of the view's parent, and the controller is given the
        // point in those.
        controller->changePositionOfStripBasedOnPoint(dragged, QRectF(view->geometry()).center());
    }
};

TEST_F(StripOrderTest, BuildsFollowTheStoredOrderAndADragChangesAndStoresIt)
{
    ASSERT_TRUE(addLampsAndWait(SimFleet::makeLamps(3, 0, 0)));
    const QStringList built = lampIDs(); // A, B, C
    // B, A, C differs from the engine's own order, so a build that ignored the stored order would
    // fail.
    storeOrder({built[1], built[0], built[2]});
    controller->setUp();
    ASSERT_EQ(shownIDs(), (QStringList{built[1], built[0], built[2]}));

    // The pointer stays with the same strip while its position in the collection changes.
    LampControlStrip *c = controller->collection().at(2);
    controller->viewDidBeginDragging();
    EXPECT_TRUE(defaults->isStored(u"classicWindowState"_s));
    // From position 2 to 0: B, A, C becomes C, B, A, with the other two keeping their order.
    dragOnto(c, 0);
    EXPECT_EQ(shownIDs(), (QStringList{built[2], built[1], built[0]}));
    // The stored order is looked at only after the drag has been ended, as a drag report alone is
    // not expected to have stored it.
    controller->viewDidFinishDragging();

    const PlistArray stored = defaults->arrayForKey(u"sortOrder"_s);
    ASSERT_EQ(stored.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(stored.at(i).toDict().string(u"ID"_s), shownIDs().at(i));
        EXPECT_FALSE(stored.at(i).toDict().boolean(u"group"_s));
        EXPECT_EQ(stored.at(i).toDict().integer(u"sortOrder"_s), i);
    }
    // The next build keeps it.
    controller->refreshSetUpUsingRecycling(false);
    EXPECT_EQ(shownIDs(), (QStringList{built[2], built[1], built[0]}));
}

TEST_F(StripOrderTest, DraggingOntoALaterStripLandsAfterItAndOverNothingChangesNothing)
{
    ASSERT_TRUE(addLampsAndWait(SimFleet::makeLamps(3, 0, 0)));
    controller->setUp();
    const QStringList before = shownIDs();
    LampControlStrip *first = controller->collection().at(0);
    controller->changePositionOfStripBasedOnPoint(first, QPointF(-500, -500)); // over no strip
    EXPECT_EQ(shownIDs(), before);
    dragOnto(first, 0); // over its own place
    EXPECT_EQ(shownIDs(), before);
    // The drag goes on with the same strip: A, B, C becomes B, A, C, and the next report takes A
    // from position 1 to 2, giving B, C, A.
    dragOnto(first, 1);
    EXPECT_EQ(shownIDs(), (QStringList{before[1], before[0], before[2]}));
    dragOnto(first, 2);
    EXPECT_EQ(shownIDs(), (QStringList{before[1], before[2], before[0]}));
    controller->viewDidFinishDragging();
    EXPECT_EQ(defaults->arrayForKey(u"sortOrder"_s).size(), 3);
}

TEST_F(StripOrderTest, StripsTheStoredOrderDoesNotNameFollowInBuildOrder)
{
    ASSERT_TRUE(addLampsAndWait(SimFleet::makeLamps(3, 0, 0)));
    const QStringList built = lampIDs();
    // Stored are C, a lamp that does not exist, and A. The absent one leaves no gap, and B, which
    // the order does not name, comes after both.
    storeOrder({built[2], u"d073d5ffffff0000"_s, built[0]}); // one stored lamp is gone
    showOnly({ManualController::Lamps, ManualController::Groups});
    controller->setUp();
    const QStringList shown = shownIDs();
    // Three lamps and at least one group; without a group the loop below would check nothing.
    ASSERT_GE(shown.size(), 4);
    EXPECT_EQ(shown.mid(0, 3), (QStringList{built[2], built[0], built[1]}));
    for (qsizetype i = 3; i < shown.size(); ++i)
        EXPECT_TRUE(controller->collection().at(i)->isGroup());
}

TEST_F(StripOrderTest, ABuildAsksOnlyForThePositionsTheStoredOrderHolds)
{
    ASSERT_TRUE(addLampsAndWait(SimFleet::makeLamps(3, 0, 0)));
    const QStringList built = lampIDs();
    // A first run, with no order stored; then an order stored before a lamp came.
    for (const QStringList &stored : {QStringList{}, QStringList{built[2], built[0]}}) {
        // A missing key is the case wanted here, which is not the same as storing an empty list.
        if (stored.isEmpty())
            defaults->removeValue(u"sortOrder"_s);
        else
            storeOrder(stored);
        // Made anew in each turn and after the order is stored, so it holds only what this build
        // writes to stderr.
        StderrCapture capture;
        controller->refreshSetUpUsingRecycling(true);
        const QString written = capture.text();
        EXPECT_FALSE(written.contains(u"getStripAtSortedPosition"_s)) << written.toStdString();
        // In the first turn this compares two empty lists; the count below then shows that all
        // three lamps still got a strip.
        EXPECT_EQ(shownIDs().mid(0, stored.size()), stored);
        EXPECT_EQ(shownIDs().size(), 3);
    }
}

} // namespace
