/*
 * Ties each control to a setting in two directions: a loader that shows the value and a signal
 * connection that stores it. Binding alone shows nothing; reload() runs the loaders in the order
 * of binding. The loaders keep plain pointers, so a bound control must still exist at every
 * reload().
 */
#include "settings/DefaultsBindings.h"

#include "foundation/UserDefaults.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSignalBlocker>

DefaultsBindings::DefaultsBindings(UserDefaults &defaults, QObject *parent) : QObject(parent), m_defaults(defaults) {}

DefaultsBindings::~DefaultsBindings() = default;

void DefaultsBindings::bind(QCheckBox *box, const QString &key)
{
    m_loaders.push_back([this, box, key] { box->setChecked(m_defaults.boolForKey(key)); });
    // clicked comes only from the user; toggled would also fire for the loader's setChecked().
    connect(box, &QCheckBox::clicked, this, [this, key](bool checked) { m_defaults.setValue(key, checked); });
}

void DefaultsBindings::bind(QDoubleSpinBox *box, const QString &key, NumberAs kind)
{
    // With tracking off, typing 12.5 stores one value when the entry is finished, not 1 and 12 on
    // the way.
    box->setKeyboardTracking(false);
    m_loaders.push_back([this, box, key] {
        // valueChanged also fires for setValue(), so without the blocker a reload would store the
        // shown value, possibly rounded or limited by the box.
        const QSignalBlocker quiet(box);
        box->setValue(m_defaults.doubleForKey(key));
    });
    connect(box, &QDoubleSpinBox::valueChanged, this, [this, key, kind](double value) {
        if (kind == NumberAs::Text)
            m_defaults.setValue(key, QString::number(value));
        else
            m_defaults.setValue(key, value);
    });
}

void DefaultsBindings::bindItemData(QComboBox *popUp, const QString &key)
{
    m_loaders.push_back([this, popUp, key] {
        // findData() gives -1 for a number not offered, which clears the choice. The activated
        // signal below does not fire for this.
        popUp->setCurrentIndex(popUp->findData(static_cast<int>(m_defaults.integerForKey(key))));
    });
    connect(popUp, &QComboBox::activated, this, [this, popUp, key](int index) {
        // An item without a value (a "No presets yet" placeholder) stores nothing.
        if (const QVariant data = popUp->itemData(index); data.isValid())
            m_defaults.setValue(key, data.toInt());
    });
}

void DefaultsBindings::bind(QLineEdit *field, const QString &key)
{
    m_loaders.push_back([this, field, key] { field->setText(m_defaults.stringForKey(key)); });
    connect(field, &QLineEdit::editingFinished, this, [this, field, key] {
        // Editing also finishes when focus merely leaves the field; the comparison keeps an
        // untouched registered value from being stored as the user's own.
        if (field->text() != m_defaults.stringForKey(key))
            m_defaults.setValue(key, field->text());
    });
}

void DefaultsBindings::reload()
{
    for (const auto &load : m_loaders)
        load();
}
