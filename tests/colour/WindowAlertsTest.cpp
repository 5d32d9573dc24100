// Where a window's alerts go: the presenter handed in, else message boxes over the
// window.
#include "colour/WindowAlerts.h"
#include "tests/support/RecordingAlerts.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The window the message box of the next alert stands over, closing the box.
QWidget *windowOfMessageBox(AlertPresenter &alerts)
{
    // Kept apart from the flag below, because a null parent is also what a box without a window
    // would give.
    QWidget *parent = nullptr;
    bool shown = false;
    // Queued before the alert, since runModalAlert does not return while its box is open: the
    // timer fires in the box's own event loop, reads the parent and closes the box.
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        shown = true;
        parent = box->parentWidget();
        box->done(0);
    });
    alerts.runModalAlert(u"Title"_s, u"Text"_s, {u"OK"_s});
    EXPECT_TRUE(shown) << "no message box was shown";
    return parent;
}

TEST(WindowAlerts, WithoutAPresenterTheMessageBoxesStandOverTheWindowSetLast)
{
    QWidget first;
    QWidget second;
    WindowAlerts alerts(&first);
    ASSERT_EQ(alerts.get(), &alerts.messageBoxes());
    EXPECT_EQ(windowOfMessageBox(*alerts.get()), &first);
    // The next box must already stand over the new window, without a presenter being set.
    alerts.setWindow(&second);
    EXPECT_EQ(windowOfMessageBox(*alerts.get()), &second);
}

TEST(WindowAlerts, APresenterHandedInTakesTheAlertsUntilItIsGoneOrNoneIsHandedIn)
{
    WindowAlerts alerts;
    auto given = std::make_unique<RecordingAlerts>();
    alerts.setPresenter(given.get());
    ASSERT_EQ(alerts.get(), given.get());
    alerts.get()->runModalAlert(u"Title"_s, u"Text"_s, {u"OK"_s});
    EXPECT_EQ(given->titles(), QStringList{u"Title"_s});
    EXPECT_NE(&alerts.messageBoxes(), nullptr) << "the message boxes stay at hand";

    given.reset();
    // A presenter that was destroyed leaves null behind, not the message boxes; it takes an
    // explicit setPresenter(nullptr) to go back to them.
    EXPECT_EQ(alerts.get(), nullptr) << "an answer no one gives is not waited for in a message box";

    alerts.setPresenter(nullptr);
    EXPECT_EQ(alerts.get(), &alerts.messageBoxes());
}

} // namespace
