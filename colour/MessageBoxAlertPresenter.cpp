#include "colour/MessageBoxAlertPresenter.h"

#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Lines of text read best at about this many characters.
constexpr int MeasureInCharacters = 60;
// Beside its title the window manager puts the window's icon and its buttons.
constexpr int TitleBarRoom = 160;

// The width the informative text is wrapped at: its own width while that is within the
// measure, otherwise lines of even length no wider than the measure, so that no word is
// left alone on the last line.
int informativeWidth(const QFontMetrics &metrics, const QString &text)
{
    const int measure = metrics.averageCharWidth() * MeasureInCharacters;
    const int natural = metrics.boundingRect(QRect(0, 0, QWIDGETSIZE_MAX, QWIDGETSIZE_MAX), 0, text).width();
    if (natural <= measure)
        return natural;
    const int lines = (natural + measure - 1) / measure;
    // A few characters more than an even share, for the words that do not break evenly.
    return std::min(measure, natural / lines + 6 * metrics.averageCharWidth());
}

// Wide enough for the window's title and the title text, with the informative text
// wrapped at a comfortable measure; the message box makes itself as tall as that needs.
void sizeToText(QMessageBox &box, const QString &title, const QString &text)
{
    box.setWindowTitle(QGuiApplication::applicationDisplayName());
    QFont titleBarFont = box.font();
    titleBarFont.setBold(true);
    const int titleBar = QFontMetrics(titleBarFont).horizontalAdvance(box.windowTitle()) + TitleBarRoom;
    auto *label = box.findChild<QLabel *>(u"qt_msgbox_label"_s);
    // Without a text the title stands alone; without a title no empty line is left above
    // the text.
    if (auto *informative = box.findChild<QLabel *>(u"qt_msgbox_informativelabel"_s)) {
        informative->setMinimumWidth(std::max(informativeWidth(box.fontMetrics(), text), titleBar));
        if (label && title.isEmpty())
            label->hide();
    } else if (label && label->fontMetrics().horizontalAdvance(title) < titleBar) {
        label->setMinimumWidth(titleBar);
    }
}

} // namespace

MessageBoxAlertPresenter::MessageBoxAlertPresenter(QWidget *window, QObject *parent)
    : QObject(parent), m_window(window)
{
}

void MessageBoxAlertPresenter::setWindow(QWidget *window) { m_window = window; }

int MessageBoxAlertPresenter::presentModalAlert(const QString &title, const QString &text, const QStringList &buttons,
                                                int defaultButton)
{
    QMessageBox box(m_window);
    box.setIcon(QMessageBox::Information);
    // Titles and texts carry labels that come from the lamps: never read them as markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(title);
    box.setInformativeText(text);
    if (auto *informative = box.findChild<QLabel *>(u"qt_msgbox_informativelabel"_s))
        informative->setTextFormat(Qt::PlainText);
    sizeToText(box, title, text);
    QList<QAbstractButton *> added;
    for (const QString &label : buttons)
        added.append(box.addButton(label, added.isEmpty() ? QMessageBox::AcceptRole : QMessageBox::RejectRole));
    if (defaultButton >= 0 && defaultButton < added.size())
        box.setDefaultButton(qobject_cast<QPushButton *>(added.at(defaultButton)));
    box.exec();
    return static_cast<int>(added.indexOf(box.clickedButton()));
}
