// Alerts as message boxes: the button that Return chooses, and a box sized to its text.
#include "colour/MessageBoxAlertPresenter.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Runs the alert and hands the box, once shown, to `inspect`, which must close it.
int runInspecting(const QString &title, const QString &text, const QStringList &buttons, int defaultButton,
                  const std::function<void(QMessageBox *)> &inspect)
{
    MessageBoxAlertPresenter presenter;
    // runModalAlert() blocks until the box is closed, so the inspection is queued beforehand and
    // fires in the box's own event loop. It may capture by reference because this frame waits for
    // that loop to end.
    QTimer::singleShot(0, &presenter, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box) {
            ADD_FAILURE() << "no message box is shown";
            return;
        }
        inspect(box);
    });
    AlertPresenter &alerts = presenter;
    return alerts.runModalAlert(title, text, buttons, defaultButton);
}

TEST(MessageBoxAlertSizing, ReturnChoosesTheButtonNamedTheDefault)
{
    // Both positions are tried, so a box that simply favours its first or its last button fails
    // one round.
    for (const int safe : {1, 0}) {
        QString defaultText;
        const int answer = runInspecting(u"Are you sure?"_s, u"Are you sure you want to delete the group: Den"_s,
                                         {u"Delete"_s, u"Cancel"_s}, safe, [&](QMessageBox *box) {
                                             // The text is copied here because the box must not be
                                             // touched once the alert has returned.
                                             defaultText = box->defaultButton() ? box->defaultButton()->text() : QString();
                                             QTest::keyClick(box, Qt::Key_Return);
                                         });
        EXPECT_EQ(answer, safe);
        EXPECT_EQ(defaultText, safe == 1 ? u"Cancel"_s : u"Delete"_s);
    }
}

TEST(MessageBoxAlertSizing, TheBoxHoldsItsWindowTitleAndWrapsItsTextEvenly)
{
    // Set before a box is built, because the box must carry the application's name in its title
    // bar while the alert's own title is shown by a label inside.
    QApplication::setApplicationDisplayName(u"Glowmere"_s);
    const struct {
        QString title;
        QString text;
        int lines; // of the text, at most
    } cases[] = {
        {u"Update"_s, u"Glowmere 2.1 (204)"_s, 1},
        {u"Are you sure?"_s, u"Are you sure you want to delete the group: Living Room"_s, 1},
        {u"Import Settings"_s,
         u"Are you sure you want to import the data contained in the chosen file, replacing presets, schedules, "
         u"effects and some settings?"_s,
         3},
        {QString(),
         u"Would you like this new preset to include just the zones in the selected lamp, or all lamps? (You can "
         u"change the 'lamps affected' later from the 'Manage presets' window)"_s,
         3},
    };
    for (const auto &c : cases) {
        runInspecting(c.title, c.text, {u"OK"_s}, 0, [&](QMessageBox *box) {
            // Qt's own object names for the labels of a QMessageBox: this one holds the
            // informative text, "qt_msgbox_label" further down the main text.
            const auto *label = box->findChild<QLabel *>(u"qt_msgbox_informativelabel"_s);
            ASSERT_NE(label, nullptr);
            const QFontMetrics metrics = label->fontMetrics();
            EXPECT_EQ(box->windowTitle(), u"Glowmere"_s);
            // The window manager's icon and buttons share the title bar with the title.
            EXPECT_GE(box->width() - metrics.horizontalAdvance(box->windowTitle()), 120) << c.text.toStdString();
            const QMargins margins = label->contentsMargins();
            // Height of the text as wrapped at the label's real width, without margins, so
            // dividing by the line spacing would give the number of lines; a case with 3 lines may
            // be at most three spacings high.
            const int textHeight = label->heightForWidth(label->width()) - margins.top() - margins.bottom();
            EXPECT_LE(textHeight, c.lines * metrics.lineSpacing()) << c.text.toStdString();
            EXPECT_LE(label->width(), 65 * metrics.averageCharWidth()) << c.text.toStdString();
            const auto *titleLabel = box->findChild<QLabel *>(u"qt_msgbox_label"_s);
            // The title label must be visible exactly when the alert has a title; the last case
            // has none.
            EXPECT_EQ(titleLabel && titleLabel->isVisible(), !c.title.isEmpty()) << c.text.toStdString();
            // Closes the box, which ends the modal loop and lets runModalAlert() return.
            box->done(0);
        });
    }
}

} // namespace
