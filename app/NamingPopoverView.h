#pragma once

#include <QWidget>

class QAbstractButton;
class QLineEdit;
class QPushButton;

// The content of a pop-over that names a new group, location or tag, or edits one: a
// prompt, the name field, a cancel button (tag 0) and a confirm button (tag 1). Either
// button, and Return in the field (as the confirm button), asks to close with that
// button.
class NamingPopoverView final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NamingPopoverView)

public:
    NamingPopoverView(const QString &prompt, const QString &confirmTitle, QWidget *parent = nullptr);

    QLineEdit *nameField() const { return m_field; }
    QPushButton *confirmButton() const { return m_confirm; }
    QPushButton *cancelButton() const { return m_cancel; }

Q_SIGNALS:
    void closeRequested(const QAbstractButton *sender);

private:
    QLineEdit *m_field;
    QPushButton *m_cancel;
    QPushButton *m_confirm;
};
