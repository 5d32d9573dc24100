#include "panel/MessageBoxAlertPresenter.h"

#include <QMessageBox>
#include <QPushButton>

MessageBoxAlertPresenter::MessageBoxAlertPresenter(QWidget *window, QObject *parent)
    : QObject(parent), m_window(window)
{
}

int MessageBoxAlertPresenter::runModalAlert(const QString &title, const QString &text, const QStringList &buttons)
{
    QMessageBox box(m_window);
    box.setIcon(QMessageBox::Information);
    box.setText(title);
    box.setInformativeText(text);
    QList<QAbstractButton *> added;
    for (const QString &label : buttons)
        added.append(box.addButton(label, added.isEmpty() ? QMessageBox::AcceptRole : QMessageBox::RejectRole));
    if (!added.isEmpty())
        box.setDefaultButton(qobject_cast<QPushButton *>(added.first()));
    box.exec();
    return static_cast<int>(added.indexOf(box.clickedButton()));
}
