/*
 * Lays out a small dialog and passes its button clicks on as signals, with the name field created
 * only on request and its pointer left null otherwise.
 */
#include "presets/PresetSheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

PresetSheet::PresetSheet(const QString &message, const QString &firstButton, const QString &secondButton,
                         bool withNameField, QWidget *window)
    : QDialog(window), m_message(new QLabel(message, this)), m_first(new QPushButton(firstButton, this)),
      m_second(new QPushButton(secondButton, this))
{
    setWindowModality(Qt::WindowModal);
    // Preset names come from the user and from imported files: never markup.
    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(true);
    auto *column = new QVBoxLayout(this);
    column->addWidget(m_message);
    if (withNameField) {
        m_nameField = new QLineEdit(this);
        column->addWidget(m_nameField);
    }
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_second);
    buttons->addWidget(m_first);
    column->addLayout(buttons);
    // As the default button, the first one also answers the Return key pressed in the name field.
    m_first->setDefault(true);
    connect(m_first, &QPushButton::clicked, this, &PresetSheet::firstChosen);
    connect(m_second, &QPushButton::clicked, this, &PresetSheet::secondChosen);
}

void PresetSheet::setMessage(const QString &message) { m_message->setText(message); }

QString PresetSheet::message() const { return m_message->text(); }

void PresetSheet::beginSheet()
{
    // The focus is set before the sheet opens so that typing goes straight into the name.
    if (m_nameField)
        m_nameField->setFocus();
    open();
}

// Hiding keeps the object and the text in its field, so the same sheet can be begun again.
void PresetSheet::endSheet() { hide(); }
