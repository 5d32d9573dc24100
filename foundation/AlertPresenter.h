#pragma once

#include <QString>
#include <QStringList>

// Modal alerts: a title, an informative text and buttons, the first the default.
// Implementers derive from QObject as well; tests put a recording one in place of the
// message box.
class AlertPresenter
{
public:
    virtual ~AlertPresenter() = default;

    // Shows the alert and answers the index of the button chosen (-1 when it was
    // dismissed otherwise).
    virtual int runModalAlert(const QString &title, const QString &text, const QStringList &buttons) = 0;
};
