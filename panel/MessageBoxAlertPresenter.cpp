/*
 * Shows an alert as a QMessageBox, blocks until it is answered and returns the answer as an index
 * into the caller's button list.
 */
#include "panel/MessageBoxAlertPresenter.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

using namespace Qt::StringLiterals;

MessageBoxAlertPresenter::MessageBoxAlertPresenter(QWidget *window, QObject *parent)
    : QObject(parent), m_window(window)
{
}

int MessageBoxAlertPresenter::presentModalAlert(const QString &title, const QString &text, const QStringList &buttons,
                                                int defaultButton)
{
    QMessageBox box(m_window);
    box.setIcon(QMessageBox::Information);
    // Titles and texts carry labels that come from the lamps: never read them as markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(title);
    box.setInformativeText(text);
    // The box's own text format does not reach this label, which exists only once
    // setInformativeText() has made it.
    if (auto *informative = box.findChild<QLabel *>(u"qt_msgbox_informativelabel"_s))
        informative->setTextFormat(Qt::PlainText);
    QList<QAbstractButton *> added;
    // The first button accepts and the rest reject. `added` keeps the caller's order, whatever
    // order the platform shows them in.
    for (const QString &label : buttons)
        added.append(box.addButton(label, added.isEmpty() ? QMessageBox::AcceptRole : QMessageBox::RejectRole));
    if (defaultButton >= 0 && defaultButton < added.size())
        box.setDefaultButton(qobject_cast<QPushButton *>(added.at(defaultButton)));
    box.exec();
    // Gives -1 when the clicked button is not in the list, as with the OK button Qt adds to a box
    // without buttons.
    return static_cast<int>(added.indexOf(box.clickedButton()));
}
