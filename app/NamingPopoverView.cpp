/*
 * Turns every way of finishing a small naming form into one signal: both buttons and Return end in
 * closeRequested, and the button it carries tells the answer. The text is neither checked nor sent
 * along, so a receiver reads it from the field.
 */
#include "app/NamingPopoverView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// Tab order follows creation, so focus goes from the field to Cancel and then to the confirm
// button.
NamingPopoverView::NamingPopoverView(const QString &prompt, const QString &confirmTitle, QWidget *parent)
    : QWidget(parent), m_field(new QLineEdit(this)), m_cancel(new QPushButton(u"Cancel"_s, this)),
      m_confirm(new QPushButton(confirmTitle, this))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(10, 8, 10, 8);
    auto *label = new QLabel(prompt, this);
    label->setWordWrap(true);
    column->addWidget(label);
    m_field->setAccessibleName(prompt);
    column->addWidget(m_field);
    column->addStretch(1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_confirm);
    column->addLayout(buttons);

    m_cancel->setProperty("tag", 0);
    m_confirm->setProperty("tag", 1);
    m_confirm->setDefault(true);
    connect(m_cancel, &QPushButton::clicked, this, [this] { Q_EMIT closeRequested(m_cancel); });
    connect(m_confirm, &QPushButton::clicked, this, [this] { Q_EMIT closeRequested(m_confirm); });
    connect(m_field, &QLineEdit::returnPressed, this, [this] { Q_EMIT closeRequested(m_confirm); });
}
