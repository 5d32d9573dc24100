#pragma once

#include <QString>
#include <QStringList>

// Modal alerts: a title, an informative text and buttons. Implementers derive from
// QObject as well; tests put a recording one in place of the message box.
class AlertPresenter
{
public:
    virtual ~AlertPresenter() = default;

    // Shows the alert and answers the index of the button chosen (-1 when it was
    // dismissed otherwise). `defaultButton` is the index of the button that Return
    // chooses: a question before something that cannot be undone names the safe one.
    int runModalAlert(const QString &title, const QString &text, const QStringList &buttons, int defaultButton = 0)
    {
        return presentModalAlert(title, text, buttons, defaultButton);
    }

private:
    virtual int presentModalAlert(const QString &title, const QString &text, const QStringList &buttons,
                                  int defaultButton) = 0;
};
