/*
 * Serves the lamp records to a Qt tree view as a tree whose lower levels are built on demand.
 * loadData() asks m_lampSource for the records, has them turned into one dictionary and makes
 * items for its top-level keys; deeper items come from keyValPair::children() when the view first
 * asks about them. Each index carries a raw pointer to its item, so no index may be used after the
 * next loadData().
 */
#include "explorer/bridgeExplorer.h"

#include "engine/EngineRoom.h"
#include "explorer/LampDataCopy.h"

#include <QTreeView>
#include <QVBoxLayout>
#include <QWidget>

using namespace Qt::StringLiterals;

bridgeExplorer::bridgeExplorer(EngineRoom *engineRoom, QObject *parent)
    : QAbstractItemModel(parent)
    , m_engineRoom(engineRoom)
    , m_window(new QWidget(nullptr, Qt::Window))
    , m_outlineView(new QTreeView)
{
    // With no engine, or no list from it, the outline is built from an empty array.
    m_lampSource = [this] {
        if (!m_engineRoom)
            return PlistArray();
        return m_engineRoom->respondingLamps().value_or(PlistArray());
    };
    m_window->setWindowTitle(u"Lamp Data"_s);
    m_window->resize(420, 520);
    auto *column = new QVBoxLayout(m_window);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_outlineView);
    m_outlineView->setHeaderHidden(true);
    m_outlineView->setUniformRowHeights(true);
    m_outlineView->setModel(this);
}

bridgeExplorer::~bridgeExplorer()
{
    // A window destroyed earlier took its child view with it, so m_outlineView may be touched only
    // while m_window is set.
    if (m_window)
        m_outlineView->setModel(nullptr);
    delete m_window.data();
}

void bridgeExplorer::loadData()
{
    // The reset has to begin before the items are freed, because the view's indexes point at them.
    beginResetModel();
    m_container.clear();
    m_explorerDictionary = LampDataCopy::explorerDictionary(m_lampSource());
    m_container = keyValPair::itemsForKeysOf(m_explorerDictionary, nullptr);
    endResetModel();
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

keyValPair *bridgeExplorer::itemAt(const QModelIndex &index)
{
    // Needs a valid index: an invalid one carries a null pointer, which is why the callers test
    // isValid() first.
    return static_cast<keyValPair *>(index.internalPointer());
}

const std::vector<std::unique_ptr<keyValPair>> &bridgeExplorer::childrenOf(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return m_container;
    return itemAt(parent)->children();
}

QModelIndex bridgeExplorer::index(int row, int column, const QModelIndex &parent) const
{
    if (column != 0 || row < 0)
        return {};
    const auto &children = childrenOf(parent);
    if (static_cast<std::size_t>(row) >= children.size())
        return {};
    return createIndex(row, 0, children[static_cast<std::size_t>(row)].get());
}

QModelIndex bridgeExplorer::parent(const QModelIndex &child) const
{
    if (!child.isValid())
        return {};
    keyValPair *above = itemAt(child)->outlineParent();
    // A top-level item has no item above it, and the invalid index returned then stands for the
    // root.
    return above ? createIndex(above->row(), 0, above) : QModelIndex();
}

int bridgeExplorer::rowCount(const QModelIndex &parent) const
{
    // An invalid index has column -1, so the root passes this test.
    if (parent.column() > 0)
        return 0;
    return static_cast<int>(childrenOf(parent).size());
}

int bridgeExplorer::columnCount(const QModelIndex &) const
{
    return 1;
}

bool bridgeExplorer::hasChildren(const QModelIndex &parent) const
{
    // The root shows its rows; an item can be opened exactly when it stands for a key,
    // even when its value (a number, a list) has nothing to show beneath it.
    if (!parent.isValid())
        return !m_container.empty();
    return itemAt(parent)->getParent().has_value();
}

QVariant bridgeExplorer::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return {};
    return itemAt(index)->getKey();
}

QVariant bridgeExplorer::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (section == 0 && orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return u"Lamp data"_s;
    return {};
}
