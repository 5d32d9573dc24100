// Alerts as message boxes: the button that Return chooses.
#include "panel/MessageBoxAlertPresenter.h"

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
    // Queued before the alert starts, because runModalAlert() blocks in an event loop of its own;
    // the callback runs inside that loop, when the box is already the active modal widget.
    QTimer::singleShot(0, &presenter, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box) {
            ADD_FAILURE() << "no message box is shown";
            return;
        }
        inspect(box);
    });
    // The call goes through the base interface, the way a caller that knows only AlertPresenter
    // would make it.
    AlertPresenter &alerts = presenter;
    return alerts.runModalAlert(title, text, buttons, defaultButton);
}

TEST(MessageBoxAlertSizing, ReturnChoosesTheButtonNamedTheDefault)
{
    // Both positions are tried, so a default fixed on one button would fail: 1 must give "Cancel"
    // and 0 "Delete".
    for (const int safe : {1, 0}) {
        QString defaultText;
        const int answer = runInspecting(u"Are you sure?"_s, u"Are you sure you want to delete the group: Den"_s,
                                         {u"Delete"_s, u"Cancel"_s}, safe, [&](QMessageBox *box) {
                                             // Read before the key press, which closes the box.
                                             defaultText = box->defaultButton() ? box->defaultButton()->text() : QString();
                                             QTest::keyClick(box, Qt::Key_Return);
                                         });
        EXPECT_EQ(answer, safe);
        EXPECT_EQ(defaultText, safe == 1 ? u"Cancel"_s : u"Delete"_s);
    }
}

} // namespace
