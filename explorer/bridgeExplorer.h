#pragma once

#include "explorer/keyValPair.h"
#include "foundation/PlistValue.h"

#include <QAbstractItemModel>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class EngineRoom;
class QTreeView;

// The lamp-data explorer: a window with an outline of what the engine knows about
// every lamp, one branch per lamp named by its label, one entry per field with the
// value beneath it (see LampDataCopy). It changes nothing. The outline is a snapshot
// taken by loadData(); later changes show at the next one.
//
// The explorer is the outline's model: each row is a keyValPair, kept until the next
// loadData().
class bridgeExplorer final : public QAbstractItemModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(bridgeExplorer)

public:
    // The lamp records shown; the engine's responding lamps unless a test gives others.
    using LampSource = std::function<PlistArray()>;

    explicit bridgeExplorer(EngineRoom *engineRoom, QObject *parent = nullptr);
    ~bridgeExplorer() override;

    void setLampSource(LampSource source) { m_lampSource = std::move(source); }

    // Rebuilds the tree from the current lamp records and brings the window forward.
    void loadData();

    QWidget *explorerWindow() const { return m_window; }
    QTreeView *outlineView() const { return m_outlineView; }
    PlistDict explorerDictionary() const { return m_explorerDictionary; }

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    bool hasChildren(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    const std::vector<std::unique_ptr<keyValPair>> &childrenOf(const QModelIndex &parent) const;
    static keyValPair *itemAt(const QModelIndex &index);

    EngineRoom *m_engineRoom;
    LampSource m_lampSource;
    PlistDict m_explorerDictionary;
    std::vector<std::unique_ptr<keyValPair>> m_container; // the root's items; each holds those below
    QPointer<QWidget> m_window;
    QTreeView *m_outlineView;
};
