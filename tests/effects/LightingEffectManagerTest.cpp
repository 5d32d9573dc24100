// The effects window: what OK stores for a new and an edited effect (names not being
// unique), what Cancel and Delete do, and that a stored record reads back.
#include "effects/EffectRecord.h"
#include "effects/EffectStore.h"
#include "effects/LightingEffectController.h"
#include "effects/LightingEffectManager.h"
#include "effects/ValueSlider.h"
#include "foundation/UserDefaults.h"
#include "tests/support/RecordingAlerts.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// A null name leaves the key out, which is a different case from a name that is present but empty.
// The name is a plist value and not a string so that a test can store a number there. The
// transitions argument lets two records share name and identifier and still be unequal.
PlistDict record(const PlistValue &name, const QString &id, double transitions = 0.5)
{
    PlistDict r;
    if (!name.isNull())
        r.insert(EffectRecord::NameKey, name);
    r.insert(EffectRecord::EffectIDKey, id);
    r.insert(EffectRecord::ArchiveVersionKey, u"3"_s);
    r.insert(EffectRecord::CycleLengthKey, 21);
    // Slider position 0.5 is 21 s, so length and slider agree and an edit that leaves the cycle
    // alone writes the same two values back.
    r.insert(EffectRecord::CycleSliderPositionKey, 0.5);
    r.insert(EffectRecord::LoopsKey, true);
    r.insert(EffectRecord::TransitionsKey, transitions);
    r.insert(EffectRecord::TransitionModeKey, u"RGB"_s);
    PlistDict node;
    node.insert(EffectRecord::PositionKey, 0.25);
    WarmthColour colour = WarmthColour::fromHsb(0.6f, 1, 1);
    node.insert(EffectRecord::ColourKey, colour.archivedColour());
    PlistArray nodes;
    nodes.append(node);
    r.insert(EffectRecord::NodesKey, nodes);
    return r;
}

class ManagerTest : public testing::Test
{
protected:
    // The manager is told to ask its questions of the recording alerts before any test body runs,
    // so a test can script the answers and no dialog waits for a user.
    ManagerTest() { manager.setAlerts(&alerts); }

    // Replaces the whole stored list. The manager's table follows the defaults, so rows can be
    // selected right after this call.
    void store(std::initializer_list<PlistDict> records)
    {
        PlistArray list;
        for (const PlistDict &r : records)
            list.append(r);
        defaults->setValue(EffectStore::EffectsKey, list);
    }
    // Reads the defaults afresh on each call, so a list taken earlier does not change with later
    // edits. Entries that are not records are left out, so positions here can differ from those in
    // the raw array.
    QList<PlistDict> stored() const { return EffectStore(*defaults).effects(); }
    // Any earlier selection is dropped, so exactly one row is selected afterwards. The row counts
    // records as the table shows them.
    void select(int row)
    {
        manager.tableView()->selectionModel()->select(manager.tableView()->model()->index(row, 0),
                                                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }

    // The order of these members matters: the defaults need the directory's path, and the manager
    // keeps to the defaults and the alerts. Destruction runs the other way, so the manager goes
    // first and the directory last.
    QTemporaryDir dir;
    std::unique_ptr<UserDefaults> defaults = std::make_unique<UserDefaults>(dir.filePath(u"Glowmere.plist"_s));
    RecordingAlerts alerts;
    LightingEffectManager manager{*defaults};
};

} // namespace

TEST_F(ManagerTest, ANewEffectWithoutANameIsStoredAsUntitledAndReadsBack)
{
    manager.addMenuItem();
    EXPECT_TRUE(manager.editorWindow()->isVisible());
    // No effect being edited is what tells a new effect from an opened one when OK is pressed.
    EXPECT_FALSE(manager.effectBeingEdited());
    manager.controller()->addNodeMenuItem();
    manager.OKPanel();
    EXPECT_FALSE(manager.editorWindow()->isVisible());

    // A second defaults object on the same file shows that OK has written the effect to disk and
    // not just changed it in memory.
    UserDefaults reread(defaults->filePath());
    const QList<PlistDict> effects = EffectStore(reread).effects();
    ASSERT_EQ(effects.size(), 1);
    EXPECT_EQ(effects[0].string(EffectRecord::NameKey), u"Untitled effect"_s);
    const std::optional<RunningEffect> effect = EffectRecord::runningEffect(effects[0]);
    ASSERT_TRUE(effect);
    EXPECT_EQ(effect->cycleLength, 21);
    EXPECT_TRUE(effect->loops);
    // One node is the default at 0; the other was added by the menu item and went to (1 + 10) *
    // 0.05 = 0.55.
    ASSERT_EQ(effect->nodes.size(), 2);
    EXPECT_EQ(effect->nodes[1].position, 0.55);
    EXPECT_EQ(effect->effectID, manager.controller()->effectID());
    EXPECT_EQ(manager.tableView()->model()->rowCount(), 1);
    EXPECT_EQ(manager.tableView()->model()->index(0, 0).data().toString(), u"Untitled effect"_s);
}

// The cases together pin how OK finds the record to replace. An equal record is taken first, which
// settles shared identifiers. If the opened record has changed in the meantime, one with the same
// identifier is replaced. If neither is there, the edited effect is added at the end and nothing
// is lost.
TEST_F(ManagerTest, EditingReplacesTheRecordTheSheetWasOpenedOn)
{
    PlistDict withoutID = record(u"Old"_s, QString());
    // The key is removed outright, so this record has no identifier at all instead of an empty
    // one.
    withoutID.remove(EffectRecord::EffectIDKey);
    const struct
    {
        const char *what;
        QList<PlistDict> before;
        int row;
        // Stored while the sheet is open (an import, say), when set.
        std::optional<QList<PlistDict>> meanwhile;
        QList<QString> idsAfter; // by position; "*" is the edited record
    } cases[] = {
        // Names are not unique: editing the second "Glow" leaves the first alone.
        {"duplicate names", {record(u"Glow"_s, u"1"_s), record(u"Glow"_s, u"2"_s)}, 1, {}, {u"1"_s, u"*2"_s}},
        {"no name", {record(PlistValue(), u"1"_s), record(u"B"_s, u"2"_s)}, 0, {}, {u"*1"_s, u"2"_s}},
        {"empty name", {record(QString(), u"1"_s)}, 0, {}, {u"*1"_s}},
        // Two records that came to share one identifier: the one opened is replaced.
        {"shared identifier", {record(u"A"_s, u"7"_s), record(u"B"_s, u"7"_s, 0.9)}, 1, {}, {u"7"_s, u"*7"_s}},
        {"changed meanwhile", {record(u"A"_s, u"1"_s)}, 0, QList<PlistDict>{record(u"A2"_s, u"1"_s, 0.1)}, {u"*1"_s}},
        {"gone meanwhile", {record(u"A"_s, u"1"_s)}, 0, QList<PlistDict>{record(u"B"_s, u"2"_s)}, {u"2"_s, u"*1"_s}},
    };
    // Each case stores a complete list of its own, so nothing of the case before it remains.
    for (const auto &c : cases) {
        PlistArray list;
        for (const PlistDict &r : c.before)
            list.append(r);
        defaults->setValue(EffectStore::EffectsKey, list);
        select(c.row);
        manager.openPanel();
        QList<PlistDict> kept = c.before;
        // This write falls between opening the sheet and pressing OK, so the manager cannot rely
        // on the row or the list it saw when the sheet was opened.
        if (c.meanwhile) {
            kept = *c.meanwhile;
            PlistArray changed;
            for (const PlistDict &r : kept)
                changed.append(r);
            defaults->setValue(EffectStore::EffectsKey, changed);
        }
        manager.controller()->effectNameField()->setText(u"Edited"_s);
        manager.OKPanel();
        const QList<PlistDict> after = stored();
        // Stops the test on a wrong count, since the loop below indexes both lists with one
        // counter.
        ASSERT_EQ(after.size(), c.idsAfter.size()) << c.what;
        for (qsizetype i = 0; i < after.size(); ++i) {
            const QString id = after[i].string(EffectRecord::EffectIDKey);
            if (c.idsAfter[i].startsWith(u'*')) {
                EXPECT_EQ(after[i].string(EffectRecord::NameKey), u"Edited"_s) << c.what << i;
                // Putting the star in front of the stored identifier also checks that editing kept
                // it: 2 must come back as *2.
                EXPECT_EQ(u"*"_s + id, c.idsAfter[i]) << c.what << i;
            } else {
                EXPECT_EQ(after[i].string(EffectRecord::EffectIDKey), c.idsAfter[i]) << c.what << i;
                EXPECT_NE(after[i].string(EffectRecord::NameKey), u"Edited"_s) << c.what << i;
            }
        }
    }

    // A record from before effects had identifiers is found by what it holds, and gets one.
    store({record(u"A"_s, u"1"_s), withoutID});
    select(1);
    manager.openPanel();
    manager.OKPanel();
    const QList<PlistDict> after = stored();
    ASSERT_EQ(after.size(), 2);
    // The neighbour is compared as a whole record, so a stray change to any of its keys would
    // show.
    EXPECT_EQ(after[0], record(u"A"_s, u"1"_s));
    EXPECT_EQ(after[1].string(EffectRecord::NameKey), u"Old"_s);
    EXPECT_FALSE(after[1].string(EffectRecord::EffectIDKey).isEmpty());
}

TEST_F(ManagerTest, TwoUntitledEffectsEditedInTurnAreBothKeptWithIdentifiersOfTheirOwn)
{
    // Both effects are stored with the same name and the same default settings, so the identifier
    // is what keeps them apart.
    for (int i = 0; i < 2; ++i) {
        manager.addMenuItem();
        manager.OKPanel();
    }
    for (int row = 0; row < 2; ++row) {
        select(row);
        manager.openPanel();
        // Row 0 gets 0.1 and row 1 gets 0.2. If the second edit replaced the first record, the
        // values read back below would not be one of each in row order.
        manager.controller()->transitionSlider()->setDoubleValue(0.1 * (row + 1));
        manager.OKPanel();
    }
    const QList<PlistDict> after = stored();
    ASSERT_EQ(after.size(), 2);
    EXPECT_NE(after[0].string(EffectRecord::EffectIDKey), after[1].string(EffectRecord::EffectIDKey));
    for (int row = 0; row < 2; ++row) {
        EXPECT_EQ(after[row].string(EffectRecord::NameKey), u"Untitled effect"_s);
        EXPECT_DOUBLE_EQ(after[row].real(EffectRecord::TransitionsKey), 0.1 * (row + 1));
    }
}

TEST_F(ManagerTest, CancelStoresNothing)
{
    store({record(u"A"_s, u"1"_s)});
    select(0);
    // Emitting the view's own signal runs the connected slot at once, as a real double click on
    // the row would, so the sheet is open on the next line.
    emit manager.tableView()->doubleClicked(manager.tableView()->model()->index(0, 0));
    EXPECT_TRUE(manager.editorWindow()->isVisible());
    EXPECT_EQ(manager.effectBeingEdited(), record(u"A"_s, u"1"_s));
    // Both a field and the nodes are changed, so the comparison at the end would catch either of
    // them leaking into the store.
    manager.controller()->effectNameField()->setText(u"B"_s);
    manager.controller()->addNodeMenuItem();
    manager.cancelPanel();
    EXPECT_FALSE(manager.editorWindow()->isVisible());
    EXPECT_EQ(stored(), QList<PlistDict>{record(u"A"_s, u"1"_s)});
}

TEST_F(ManagerTest, DeleteAsksAndRemovesEveryEqualRecord)
{
    const PlistDict twin = record(u"<i>Twin</i>"_s, u"7"_s);
    // Name and identifier match the twin and only the transitions differ, so deletion has to
    // compare whole records to spare this one.
    const PlistDict sameNameOtherSettings = record(u"<i>Twin</i>"_s, u"7"_s, 0.9);
    store({twin, sameNameOtherSettings, twin});

    // Nothing selected: no question, nothing removed.
    manager.tableView()->clearSelection();
    manager.deleteMenuItem();
    EXPECT_TRUE(alerts.asked.isEmpty());

    select(2);
    // The answer is the index of the button in the order OK, Cancel.
    alerts.answers = {1}; // Cancel
    manager.deleteMenuItem();
    EXPECT_EQ(stored().size(), 3);
    ASSERT_EQ(alerts.asked.size(), 1);
    EXPECT_EQ(alerts.asked[0], (RecordingAlerts::Alert{u"Delete effect"_s,
                                                       u"are you sure you want to remove the effect <i>Twin</i>"_s,
                                                       {u"OK"_s, u"Cancel"_s},
                                                       1}));

    select(2);
    alerts.answers = {0}; // OK
    manager.deleteMenuItem();
    // Rows 0 and 2 held equal records, so deleting row 2 takes both and leaves the middle one.
    EXPECT_EQ(stored(), QList<PlistDict>{sameNameOtherSettings});
    EXPECT_EQ(manager.tableView()->model()->rowCount(), 1);
}

TEST_F(ManagerTest, TheTableFollowsTheStoreAndSkipsWhatIsNotARecord)
{
    PlistArray list;
    list.append(record(u"A"_s, u"1"_s));
    list.append(PlistValue(u"junk"_s));
    // A name that is a number does not disqualify the record: it keeps its row and shows an empty
    // text.
    list.append(record(42, u"2"_s));
    defaults->setValue(EffectStore::EffectsKey, list);
    QAbstractItemModel *model = manager.tableView()->model();
    ASSERT_EQ(model->rowCount(), 2);
    EXPECT_EQ(model->index(0, 0).data().toString(), u"A"_s);
    EXPECT_EQ(model->index(1, 0).data().toString(), QString());

    // Row 1 is the second record, not the junk entry; deleting it keeps the junk.
    select(1);
    manager.deleteMenuItem();
    // The raw array is read here because the effect list would leave the junk entry out and could
    // not show that it survived.
    const PlistArray after = defaults->arrayForKey(EffectStore::EffectsKey);
    ASSERT_EQ(after.size(), 2);
    EXPECT_EQ(after.at(1), PlistValue(u"junk"_s));

    manager.addEffect(record(u"C"_s, u"3"_s));
    EXPECT_EQ(model->rowCount(), 2);
    // In the table the new effect is row 1, though the junk entry is still stored; rows count
    // records only.
    EXPECT_EQ(model->index(1, 0).data().toString(), u"C"_s);
}
