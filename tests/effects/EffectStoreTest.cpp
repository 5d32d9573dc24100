/*
 * Checks how effects are kept as property-list dictionaries and turned into something playable.
 * The store tests work on a defaults file in a temporary folder: they add the built-in effects,
 * look effects up by name and reopen the file to see what was saved. The record tests need no
 * store; they build dictionaries by hand and pass them through unpacking, which brings a record
 * into the current form, node decoding, which drops unusable entries, and the conversion to a
 * running effect, which limits the numbers.
 */
#include "effects/EffectRecord.h"
#include "effects/EffectRunner.h"
#include "effects/EffectStore.h"
#include "foundation/UserDefaults.h"
#include "tests/foundation/TypedStreamFixtures.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <limits>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// A colour object of the older non-keyed form: device RGB with the given components.
QByteArray oldFormColour(float r, float g, float b)
{
    return TypedStreamFixtures::colourObject(2, TypedStreamFixtures::floats({r, g, b, 1.0f}));
}

// A null argument leaves its key out altogether, so tests can build nodes without a position or
// without a colour.
PlistDict node(const PlistValue &position, const PlistValue &colour)
{
    PlistDict n;
    if (!position.isNull())
        n.insert(EffectRecord::PositionKey, position);
    if (!colour.isNull())
        n.insert(EffectRecord::ColourKey, colour);
    return n;
}

// Saturation and brightness are always full, so the hue is enough to recognise the colour after
// decoding.
QByteArray archived(float hue, qint64 kelvin)
{
    WarmthColour colour = WarmthColour::fromHsb(hue, 1, 1);
    colour.setKelvin(kelvin);
    return colour.archivedColour();
}

// A record in the current form, which the version string marks. Looping is stored as the number 1,
// not as a Boolean, so that the unpacking test can see it converted.
PlistDict currentRecord(const QString &name, const PlistArray &nodes)
{
    PlistDict record;
    record.insert(EffectRecord::NameKey, name);
    record.insert(EffectRecord::ArchiveVersionKey, u"3"_s);
    record.insert(EffectRecord::CycleLengthKey, 60);
    record.insert(EffectRecord::LoopsKey, 1);
    record.insert(EffectRecord::TransitionsKey, 0.5);
    record.insert(EffectRecord::TransitionModeKey, u"RGB"_s);
    record.insert(EffectRecord::NodesKey, nodes);
    return record;
}

// Lets tests list the nodes in braces; an explicit PlistArray picks the overload above.
PlistDict currentRecord(const QString &name, std::initializer_list<PlistDict> nodes)
{
    PlistArray list;
    for (const PlistDict &n : nodes)
        list.append(n);
    return currentRecord(name, list);
}

QStringList names(const QList<PlistDict> &records)
{
    QStringList list;
    for (const PlistDict &record : records)
        list.append(record.string(EffectRecord::NameKey));
    return list;
}

class EffectStoreTest : public testing::Test
{
protected:
    QString path(const QString &name) const { return m_dir.filePath(name); }

    // The order matters: the defaults take their path from the folder and the store refers to the
    // defaults, so each is built after what it needs and destroyed before it.
    QTemporaryDir m_dir;
    std::unique_ptr<UserDefaults> defaults = std::make_unique<UserDefaults>(path(u"Glowmere.plist"_s));
    EffectStore store{*defaults};
};

} // namespace

TEST_F(EffectStoreTest, FirstStartAddsTheFourBuiltInEffectsOnce)
{
    store.addBuiltInEffects();
    // The second call finds all the names present and must add nothing.
    store.addBuiltInEffects();
    const QList<PlistDict> effects = store.effects();
    EXPECT_EQ(names(effects), EffectStore::builtInEffectNames());

    for (const PlistDict &record : effects) {
        const std::string name = record.string(EffectRecord::NameKey).toStdString();
        EXPECT_EQ(record.string(EffectRecord::ArchiveVersionKey), u"3"_s) << name;
        EXPECT_EQ(record.value(EffectRecord::LoopsKey).type(), PlistValue::Type::Boolean) << name;
        EXPECT_EQ(record.string(EffectRecord::EffectIDKey).size(), 14) << name;
        const std::optional<RunningEffect> effect = EffectRecord::runningEffect(record);
        ASSERT_TRUE(effect.has_value()) << name;
        // Decoding skips bad nodes silently, so equal counts show that every node of the built-in
        // effect was usable.
        EXPECT_EQ(effect->nodes.size(), record.array(EffectRecord::NodesKey).size()) << name;
        for (const EffectNode &n : effect->nodes)
            EXPECT_TRUE(n.colour.hasUsableKelvin()) << name;
        // No delegate is set; the runner starts all the same, which is enough to show that the
        // effect can be played.
        EffectRunner runner;
        runner.go(*effect);
        EXPECT_TRUE(runner.isRunning()) << name;
        runner.stop();
    }
    // Dawn brightens and plays once, fire stays within reds and oranges and loops.
    const EffectNodes dawn = EffectRecord::decodedNodes(effects[0]);
    EXPECT_FALSE(effects[0].boolean(EffectRecord::LoopsKey));
    EXPECT_LT(dawn.first().colour.brightnessComponent(), dawn.last().colour.brightnessComponent());
    EXPECT_TRUE(effects[3].boolean(EffectRecord::LoopsKey));
    for (const EffectNode &n : EffectRecord::decodedNodes(effects[3]))
        EXPECT_LE(n.colour.hueComponent(), 0.1f);

    // The list was saved, and reads back in a new run.
    UserDefaults again(path(u"Glowmere.plist"_s));
    EXPECT_EQ(names(EffectStore(again).effects()), EffectStore::builtInEffectNames());
}

// Only the first effect's file is spoiled; the others are copied from the built-in resources. The
// three ways are no file at all, text that can't be parsed, and a well-formed list whose root is
// an array instead of a dictionary.
TEST_F(EffectStoreTest, AMissingOrBrokenFileAddsNothingForItsName)
{
    const QStringList all = EffectStore::builtInEffectNames();
    for (const QString &broken : {u"missing"_s, u"not a property list"_s, u"not a dictionary"_s}) {
        QTemporaryDir folder;
        for (const QString &name : all.mid(1))
            ASSERT_TRUE(QFile::copy(u":/effects/"_s + name + u".plist"_s, folder.filePath(name + u".plist"_s)));
        QFile file(folder.filePath(all[0] + u".plist"_s));
        if (broken != u"missing"_s) {
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(broken == u"not a dictionary"_s ? QByteArray("<plist><array/></plist>") : QByteArray("{]"));
            file.close();
        }
        // Each round has its own folder and defaults, so effects added in one can't hide a failure
        // in the next.
        UserDefaults fresh(folder.filePath(u"defaults.plist"_s));
        EffectStore freshStore(fresh);
        freshStore.addBuiltInEffects(folder.path());
        // Trying again must neither add the spoiled effect nor duplicate the others.
        freshStore.addBuiltInEffects(folder.path());
        EXPECT_EQ(names(freshStore.effects()), all.mid(1)) << broken.toStdString();
    }
}

TEST_F(EffectStoreTest, AStoredNameKeepsTheBuiltInOutAndARenamedOneComesBack)
{
    // This record has no nodes, yet it keeps the built-in effect out: the name alone decides, not
    // the content. It also stays first, as the missing ones are appended.
    store.addEffect(currentRecord(u"Fire"_s, PlistArray()));
    store.addBuiltInEffects();
    EXPECT_EQ(names(store.effects()),
              (QStringList{u"Fire"_s, u"False Dawn"_s, u"False Dusk"_s, u"TV Simulator"_s}));

    // The user renames "False Dawn": the built-in one is added again beside it.
    PlistArray list = defaults->arrayForKey(EffectStore::EffectsKey);
    PlistDict renamed = list.at(1).toDict();
    renamed.insert(EffectRecord::NameKey, u"My Dawn"_s);
    list.replace(1, renamed);
    // Written straight to the defaults, past the store. The next call must notice the change, so
    // the store can't rely on a list it remembered earlier. The old name is now free, and the
    // built-in effect goes to the end as a fifth entry.
    defaults->setValue(EffectStore::EffectsKey, list);
    store.addBuiltInEffects();
    EXPECT_EQ(names(store.effects()),
              (QStringList{u"Fire"_s, u"My Dawn"_s, u"False Dusk"_s, u"TV Simulator"_s, u"False Dawn"_s}));
}

// The store accepts two effects of the same name and signals each addition. A lookup returns the
// one added first, told apart here by its ID, and it distinguishes upper and lower case.
TEST_F(EffectStoreTest, EffectWithNameTakesTheFirstMatch)
{
    PlistDict first = currentRecord(u"Glow"_s, PlistArray());
    first.insert(EffectRecord::EffectIDKey, u"1"_s);
    PlistDict second = currentRecord(u"Glow"_s, PlistArray());
    second.insert(EffectRecord::EffectIDKey, u"2"_s);
    int changes = 0;
    QObject::connect(&store, &EffectStore::effectsChanged, &store, [&] { ++changes; });
    store.addEffect(first);
    store.addEffect(second);
    EXPECT_EQ(changes, 2);
    ASSERT_TRUE(store.effectWithName(u"Glow"_s).has_value());
    EXPECT_EQ(store.effectWithName(u"Glow"_s)->string(EffectRecord::EffectIDKey), u"1"_s);
    EXPECT_FALSE(store.effectWithName(u"glow"_s).has_value());
    EXPECT_FALSE(store.effectWithName(u""_s).has_value());
}

TEST(EffectRecord, UnpackingACurrentRecordCopiesItWithABooleanLoop)
{
    const PlistDict record = currentRecord(u"Glow"_s, {node(0.25, archived(0.5f, 4000))});
    const PlistDict unpacked = EffectRecord::unpackedEffect(record);
    EXPECT_EQ(unpacked.value(EffectRecord::LoopsKey).type(), PlistValue::Type::Boolean);
    EXPECT_TRUE(unpacked.boolean(EffectRecord::LoopsKey));
    // Apart from the loop value, which becomes a Boolean, the unpacked record must equal the
    // stored one.
    PlistDict expected = record.deepCopy();
    expected.insert(EffectRecord::LoopsKey, true);
    EXPECT_EQ(unpacked, expected);
    // Equal content is not enough: the node list and the nodes in it must be new objects, so that
    // editing the unpacked effect leaves the stored record alone.
    EXPECT_FALSE(unpacked.array(EffectRecord::NodesKey).isSameObject(record.array(EffectRecord::NodesKey)));
    EXPECT_FALSE(unpacked.array(EffectRecord::NodesKey).at(0).toDict().isSameObject(
        record.array(EffectRecord::NodesKey).at(0).toDict()));

    // A record without the loop key unpacks with the key present and false, so later readers
    // always find it.
    PlistDict noLoops = record.deepCopy();
    noLoops.remove(EffectRecord::LoopsKey);
    EXPECT_FALSE(EffectRecord::unpackedEffect(noLoops).boolean(EffectRecord::LoopsKey));
    EXPECT_TRUE(EffectRecord::unpackedEffect(noLoops).contains(EffectRecord::LoopsKey));
}

TEST(EffectRecord, UnpackingAnOldRecordBringsItIntoTheCurrentForm)
{
    PlistDict old = currentRecord(u"Old"_s, {node(0.5, oldFormColour(0, 0, 1)), node(0.0, oldFormColour(1, 0, 0)),
                                             node(0.7, QByteArray("not a colour"))});
    // Without the version key the record counts as old. Its nodes are out of order, and the third
    // one's colour data can't be read.
    old.remove(EffectRecord::ArchiveVersionKey);

    // Old records can also be decoded directly. The bad node is dropped, the rest are sorted, and
    // their colours have no temperature.
    const EffectNodes read = EffectRecord::decodedNodes(old);
    ASSERT_EQ(read.size(), 2);
    EXPECT_EQ(read[0].colour.redComponent(), 1.0f); // sorted by position
    EXPECT_FALSE(read[0].colour.kelvin().has_value());

    const PlistDict unpacked = EffectRecord::unpackedEffect(old);
    EXPECT_EQ(unpacked.string(EffectRecord::ArchiveVersionKey), u"3"_s);
    EXPECT_EQ(unpacked.array(EffectRecord::NodesKey).size(), 2);
    const EffectNodes current = EffectRecord::decodedNodes(unpacked);
    ASSERT_EQ(current.size(), 2);
    EXPECT_EQ(current[0].colour.redComponent(), 1.0f);
    EXPECT_EQ(current[1].colour.blueComponent(), 1.0f);
    // The old colour had no temperature; unpacking gives it 3500.
    EXPECT_EQ(current[1].colour.kelvin(), 3500);
}

// Of nine entries only those at 0.6 and 0.2 survive, and they come back sorted. The others lack a
// position or a colour, lie outside the range from 0 up to but not including 1, have NaN as
// position, are not dictionaries, or hold text where colour data belongs.
TEST(EffectRecord, DecodingSkipsUnusableNodes)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    PlistArray nodes;
    for (const PlistValue &entry :
         {PlistValue(node(0.6, archived(0.6f, 3000))), PlistValue(node(0.2, archived(0.2f, 3000))),
          PlistValue(node({}, archived(0.3f, 3000))), PlistValue(node(0.4, {})), PlistValue(node(1.0, archived(0.1f, 3000))),
          PlistValue(node(-0.1, archived(0.1f, 3000))), PlistValue(node(nan, archived(0.1f, 3000))),
          PlistValue(u"not a node"_s), PlistValue(node(0.8, u"text, not data"_s))})
        nodes.append(entry);
    const EffectNodes read = EffectRecord::decodedNodes(currentRecord(u"x"_s, nodes));
    ASSERT_EQ(read.size(), 2);
    EXPECT_EQ(read[0].position, 0.2);
    EXPECT_EQ(read[0].colour.hueComponent(), 0.2f);
    EXPECT_EQ(read[1].position, 0.6);
}

// Bad numbers are brought into range, not refused. A cycle of 0.5 is cut to 0 whole seconds, -5
// and NaN also become 0, and 1e300 becomes the maximum; text such as "45" is read as a number.
// Transitions are held between 0 and 1, so 3.0 gives 1 and -2.0 gives 0. A cycle length of 0
// passes here and is turned down later by the runner.
TEST(EffectRecord, RunningEffectValidatesWhatItReads)
{
    const struct
    {
        PlistValue cycle;
        PlistValue transitions;
        qint64 expectedCycle;
        float expectedTransitions;
    } cases[] = {
        {30, 0.5, 30, 0.5f},
        {u"45"_s, 0.25, 45, 0.25f},
        {0.5, 3.0, 0, 1.0f},
        {-5, -2.0, 0, 0.0f},
        {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN(), 0, 0.0f},
        {1e300, 1.0, RunningEffect::MaximumCycleLength, 1.0f},
    };
    for (const auto &c : cases) {
        PlistDict record = currentRecord(u"x"_s, {node(0.1, archived(0.1f, 3000))});
        record.insert(EffectRecord::CycleLengthKey, c.cycle);
        record.insert(EffectRecord::TransitionsKey, c.transitions);
        const std::optional<RunningEffect> effect = EffectRecord::runningEffect(record);
        ASSERT_TRUE(effect.has_value());
        EXPECT_EQ(effect->cycleLength, c.expectedCycle) << c.cycle.toString().toStdString();
        EXPECT_EQ(effect->transitions, c.expectedTransitions) << c.transitions.toString().toStdString();
        EXPECT_TRUE(effect->loops);
        EXPECT_EQ(effect->nodes.size(), 1);
    }
    // Leaving a key out is treated differently from a bad value: without any one of these four
    // there is no running effect.
    for (const QString &key : {EffectRecord::CycleLengthKey, EffectRecord::LoopsKey, EffectRecord::TransitionsKey,
                               EffectRecord::TransitionModeKey}) {
        PlistDict record = currentRecord(u"x"_s, PlistArray());
        record.remove(key);
        EXPECT_FALSE(EffectRecord::runningEffect(record).has_value()) << key.toStdString();
    }
}
