#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class UserDefaults;

// Controls bound to user defaults: each shows its setting's value (the stored one, else
// the registered one) at every reload(), and stores what the user sets, at once. Only
// the user's own changes are stored; showing a value stores nothing. Main thread only.
class DefaultsBindings final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DefaultsBindings)

public:
    // How a number is stored: settings registered as text stay text.
    enum class NumberAs { Real, Text };

    explicit DefaultsBindings(UserDefaults &defaults, QObject *parent = nullptr);
    ~DefaultsBindings() override;

    void bind(QCheckBox *box, const QString &key);
    void bind(QDoubleSpinBox *box, const QString &key, NumberAs kind = NumberAs::Real);
    // The item whose data is the setting's integer value; an integer not offered leaves
    // the pop-up without a choice, and an item without data stores nothing.
    void bindItemData(QComboBox *popUp, const QString &key);
    // Stored when editing ends (Return, or the focus leaving the field).
    void bind(QLineEdit *field, const QString &key);

    void reload();

private:
    UserDefaults &m_defaults;
    std::vector<std::function<void()>> m_loaders;
};
