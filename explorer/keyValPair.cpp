/*
 * Builds the outline's items one level at a time: children() looks up the item's value and turns a
 * record into one item per key, or a text into a single leaf.
 */
#include "explorer/keyValPair.h"

#include <utility>

keyValPair::keyValPair(std::optional<PlistDict> parent, QString key, keyValPair *outlineParent, int row)
    : m_parent(std::move(parent))
    , m_key(std::move(key))
    , m_outlineParent(outlineParent)
    , m_row(row)
{
}

PlistValue keyValPair::getValue() const
{
    if (!m_parent || m_key.isNull())
        return {};
    return m_parent->value(m_key);
}

std::vector<std::unique_ptr<keyValPair>> keyValPair::itemsForKeysOf(const PlistDict &record, keyValPair *outlineParent)
{
    std::vector<std::unique_ptr<keyValPair>> items;
    const QStringList keys = record.keys();
    items.reserve(static_cast<std::size_t>(keys.size()));
    for (const QString &key : keys)
        items.push_back(std::make_unique<keyValPair>(record, key, outlineParent, static_cast<int>(items.size())));
    return items;
}

const std::vector<std::unique_ptr<keyValPair>> &keyValPair::children()
{
    // The flag, not an empty list, marks the work as done, since a number or a list yields no
    // children.
    if (m_childrenMade)
        return m_children;
    m_childrenMade = true;
    const PlistValue value = getValue();
    if (value.isDict())
        m_children = itemsForKeysOf(value.toDict(), this);
    else if (value.isString())
        m_children.push_back(std::make_unique<keyValPair>(std::nullopt, value.toString(), this, 0));
    return m_children;
}
