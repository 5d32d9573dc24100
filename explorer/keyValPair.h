#pragma once

#include "foundation/PlistValue.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

// One item of the lamp-data explorer's outline. An item with a parent record stands for
// one key of it, and its value is that record's entry under the key; an item without
// one is a leaf whose key holds the text shown.
//
// Items also know their place in the outline (the item above and their row) and keep
// the items below them once they have been asked for, so that each is made once per
// tree.
class keyValPair final
{
public:
    keyValPair() = default;
    keyValPair(std::optional<PlistDict> parent, QString key, keyValPair *outlineParent, int row);

    QString getKey() const { return m_key; }
    // Null when the item has no parent or no key.
    PlistValue getValue() const;
    std::optional<PlistDict> getParent() const { return m_parent; }
    void setKey(const QString &key) { m_key = key; }
    void setParent(const std::optional<PlistDict> &parent) { m_parent = parent; }

    keyValPair *outlineParent() const { return m_outlineParent; }
    int row() const { return m_row; }
    // The items below, made on first use: one per key of a record value, one leaf for
    // a text value, none for anything else.
    const std::vector<std::unique_ptr<keyValPair>> &children();

    // The items below a record that is no item's value (the outline's root).
    static std::vector<std::unique_ptr<keyValPair>> itemsForKeysOf(const PlistDict &record, keyValPair *outlineParent);

private:
    std::optional<PlistDict> m_parent;
    QString m_key;
    keyValPair *m_outlineParent = nullptr;
    int m_row = 0;
    bool m_childrenMade = false;
    std::vector<std::unique_ptr<keyValPair>> m_children;
};
