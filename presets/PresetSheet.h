#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// A sheet over the control window: a message, optionally a name field, and two
// buttons, the first the default. Choosing a button only reports it; whoever handles
// the report ends the sheet.
class PresetSheet final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PresetSheet)

public:
    PresetSheet(const QString &message, const QString &firstButton, const QString &secondButton, bool withNameField,
                QWidget *window);

    void setMessage(const QString &message);
    QString message() const;
    // The name field; null for a sheet without one.
    QLineEdit *nameField() const { return m_nameField; }
    QPushButton *firstButton() const { return m_first; }
    QPushButton *secondButton() const { return m_second; }

    // Shown modal to its window, without waiting.
    void beginSheet();
    void endSheet();

Q_SIGNALS:
    void firstChosen();
    void secondChosen();

private:
    QLabel *m_message;
    QLineEdit *m_nameField = nullptr;
    QPushButton *m_first;
    QPushButton *m_second;
};
