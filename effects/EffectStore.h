#pragma once

#include "foundation/PlistValue.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

class UserDefaults;

// The stored effects: the user-defaults list "effects" of effect records, in the order
// they were added (the order of every effect menu and list). An absent list counts as
// empty.
class EffectStore final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EffectStore)

public:
    inline static const QString EffectsKey = QStringLiteral("effects");
    // The built-in effect files, in the order they are added.
    static const QStringList &builtInEffectNames();
    // Where the built-in effect files lie: "<folder>/<name>.plist".
    inline static const QString BuiltInEffectFolder = QStringLiteral(":/effects");

    explicit EffectStore(UserDefaults &defaults, QObject *parent = nullptr);

    // The stored records; entries that are not dictionaries are left out.
    QList<PlistDict> effects() const;
    // The first stored record whose "name" is `name`.
    std::optional<PlistDict> effectWithName(const QString &name) const;
    // Appends `record` to the list (creating it) and saves it.
    void addEffect(const PlistDict &record);
    // Puts `record` in place of `edited`, the stored record it was made from: the first
    // record equal to `edited` or, when that changed meanwhile, the first with its
    // "effectID". Appends `record` when neither is stored any more, and saves the list.
    void replaceEffect(const PlistDict &edited, const PlistDict &record);
    // Removes every stored record equal to `record` and saves the list.
    void removeEffectsEqualTo(const PlistDict &record);
    // For each built-in effect file, in order: when no stored effect has the file's
    // name, adds the file's record (unpacked into the current form). A file that is
    // missing or cannot be read as a dictionary adds nothing, with a log line.
    void addBuiltInEffects(const QString &folder = BuiltInEffectFolder);

Q_SIGNALS:
    // After this store changed the list.
    void effectsChanged();

private:
    UserDefaults &m_defaults;
};
