// The scripting interface on the session bus, over the real engine and simulated lamps:
// what scripts read of the lamps and groups, what a property they set puts on the
// wire, what is refused, the command's answers, and the installed interface
// description against the running objects.
#include "engine/LifxMessage.h"
#include "panel/EngineRoomStripEngine.h"
#include "platform/BusMessages.h"
#include "presets/PresetController.h"
#include "presets/PresetRecord.h"
#include "scripting/ScriptingAdaptor.h"
#include "scripting/ScriptingModel.h"
#include "scripting/ScriptingPaths.h"
#include "tests/foundation/StderrCapture.h"
#include "tests/panel/PanelFixture.h"
#include "tests/presets/PresetTestSupport.h"
#include "tests/support/RecordingAlerts.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QFile>
#include <QProcess>
#include <QXmlStreamReader>
#include <QtEndian>

#include <map>
#include <set>

using namespace PanelTest;
using namespace PresetTest;
using namespace Qt::StringLiterals;

namespace {

// Spelled out as a literal, so the calls below fail if the adaptor offers its application object
// at another path.
const QString root = u"/org/glowmere/Glowmere"_s;
const QString propertiesInterface = u"org.freedesktop.DBus.Properties"_s;

// A datagram's 16-bit field `offset` bytes into its payload (after the 36-byte header).
quint16 field(const QByteArray &datagram, qsizetype offset)
{
    // A datagram too short to hold the field gives 0. With offset 1 at least 39 bytes are needed,
    // and the read starts at an odd position, which qFromLittleEndian allows because it takes a
    // plain pointer and does not require alignment.
    return datagram.size() >= 36 + offset + 2 ? qFromLittleEndian<quint16>(datagram.constData() + 36 + offset) : 0;
}

// A list of object paths may arrive still packed in a QDBusArgument or already as a typed list, so
// both forms are unpacked. The order is kept, and an invalid value, such as the result of a failed
// get, gives an empty list.
QStringList pathsOf(const QVariant &value)
{
    QList<QDBusObjectPath> list = value.metaType() == QMetaType::fromType<QDBusArgument>()
        ? qdbus_cast<QList<QDBusObjectPath>>(value.value<QDBusArgument>())
        : value.value<QList<QDBusObjectPath>>();
    QStringList paths;
    for (const QDBusObjectPath &path : list)
        paths.append(path.path());
    return paths;
}

// A value's D-Bus signature as it arrived.
QString signatureOf(const QVariant &value)
{
    // A packed value carries its own signature; for others the signature follows from the Qt type,
    // so an int gives "i" and a bool "b".
    if (value.metaType() == QMetaType::fromType<QDBusArgument>())
        return value.value<QDBusArgument>().currentSignature();
    return QString::fromLatin1(QDBusMetaType::typeToSignature(value.metaType()));
}

// The interfaces of an introspection text: for each, its properties ("name type access")
// and methods ("name(in s command, out i done)"), the standard ones left out.
using Description = std::map<QString, std::set<QString>>;
// Reads the XML as a stream and keeps its place in `interface`, which is empty outside an
// interface of interest. Sets make the order of the members irrelevant when two descriptions are
// compared. Signals match no branch and so take no part in the comparison.
Description describe(const QString &xml)
{
    Description interfaces;
    QXmlStreamReader reader(xml);
    QString interface;
    QString method;
    QStringList arguments;
    while (!reader.atEnd()) {
        reader.readNext();
        const QXmlStreamAttributes a = reader.attributes();
        if (reader.isStartElement() && reader.name() == u"interface"_s) {
            interface = a.value(u"name"_s).toString();
            // Clearing the name makes the branches below skip all that a standard interface
            // contains. For other interfaces the bare lookup creates the entry, so that one
            // without members is still counted.
            if (interface.startsWith(u"org.freedesktop.DBus."_s))
                interface.clear();
            else
                interfaces[interface];
        } else if (interface.isEmpty()) {
            continue;
        } else if (reader.isStartElement() && reader.name() == u"property"_s) {
            interfaces[interface].insert(u"%1 %2 %3"_s.arg(a.value(u"name"_s), a.value(u"type"_s), a.value(u"access"_s)));
        } else if (reader.isStartElement() && reader.name() == u"method"_s) {
            // The name is held until the closing tag, because the arguments come as child elements
            // in between. Clearing the list here keeps those of an earlier method out.
            method = a.value(u"name"_s).toString();
            arguments.clear();
        } else if (reader.isStartElement() && reader.name() == u"arg"_s) {
            arguments.append(u"%1 %2 %3"_s.arg(a.value(u"direction"_s), a.value(u"type"_s), a.value(u"name"_s)));
        } else if (reader.isEndElement() && reader.name() == u"method"_s) {
            interfaces[interface].insert(u"%1(%2)"_s.arg(method, arguments.join(u", "_s)));
        } else if (reader.isEndElement() && reader.name() == u"interface"_s) {
            interface.clear();
        }
    }
    // A parse error also ends the loop above, so without this check a broken text would pass for a
    // short description.
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    return interfaces;
}

// Runs the real controller, engine and scripting objects against simulated lamps. Calls leave
// through the shared session connection and come back in on `server`, so they cross the bus
// although both ends live in this process.
class ScriptingTest : public PanelFixture
{
protected:
    // The fixture stays the owner and hands out a plain pointer. The engine must exist by the time
    // this is called, since the strip engine is built on it.
    WeakDelegate<StripEngine> panelStripEngine() override
    {
        realStripEngine = std::make_unique<EngineRoomStripEngine>(engine.get());
        return realStripEngine.get();
    }

    void SetUp() override
    {
        // A skip leaves the base fixture not set up and `model` null. TearDown still runs after a
        // skip and uses that null to know there is nothing to take down.
        if (!QDBusConnection::sessionBus().isConnected())
            GTEST_SKIP() << "no session bus";
        PanelFixture::SetUp();
        // The controller, engine and defaults come from PanelFixture::SetUp, so these two objects
        // can be built only after it.
        presets = std::make_unique<PresetController>(*controller, *engine, *defaults, alerts, nullptr);
        model = std::make_unique<ScriptingModel>(*controller, *presets, *defaults);
        // As the application wires them; the model goes first at the end.
        QObject::connect(controller.get(), &ManualController::lampStripsUpdated, controller.get(), [this] {
            // The controller outlives the model in TearDown, so a late signal may find the pointer
            // empty.
            if (model)
                model->dropCaches();
        });
        QObject::connect(controller.get(), &ManualController::stripsPlaced, controller.get(), [this] {
            if (!model)
                return;
            model->dropCaches();
            // Called for its effect alone: the groups are asked for straight after the strips are
            // placed instead of at the first script call.
            static_cast<void>(model->getGroups());
        });
        adaptor = std::make_unique<ScriptingAdaptor>(*model);
        // The objects on a connection of their own, reached from the shared one as a
        // script reaches the application.
        server = QDBusConnection::connectToBus(QDBusConnection::SessionBus, u"scripting-test-server"_s);
        // The calls in these tests address the connection by its unique name,
        // server.baseService(), so they need no well-known service name.
        ASSERT_TRUE(adaptor->offerOn(server, QString()));

        // Lamps 1 and 2 lit, 3 dark; 1 and 3 in "Living Room", 2 in "Bedroom"; 1 carries
        // the tag "Favourites".
        ASSERT_TRUE(addLampsAndWait(SimFleet::makeLamps(3, 0, 0)));
        // The lamps' groups and tags become known some time after the lamps themselves. The strips
        // are placed further down, so the test waits until each lamp has its group and both the
        // groups and the tags are there.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                for (const SimLampState &lamp : expected)
                    if (!engine->lampWithID(EngineRoom::getIDFromMAC(lamp.target))->contains(u"group"_s))
                        return false;
                return engine->groupsArray()->size() == 2 && engine->tagsArray();
            },
            10000));
        showOnly({ManualController::Lamps, ManualController::Groups, ManualController::Tags, ManualController::All});
        controller->setUp();
        ASSERT_TRUE(controller->isSetUp());
        // No heartbeat from here on: what reaches the lamps is what the scripts caused.
        engine->stopHeartbeat();
        QTest::qWait(100); // datagrams under way when the heartbeat stopped arrive before the log is cleared
        sim.clearLog();
    }

    void TearDown() override
    {
        if (!model)
            return;
        // Taken down in the reverse order of SetUp: the adaptor refers to the model, and the model
        // to the presets and the controller, so each goes before what it refers to.
        adaptor.reset();
        QDBusConnection::disconnectFromBus(u"scripting-test-server"_s);
        model.reset();
        presets.reset();
        PanelFixture::TearDown();
    }

    // Counts from 0, so lampID(0) is the lamp that SetUp calls 1, and lampID(2) is the dark one.
    QString lampID(int n) const { return EngineRoom::getIDFromMAC(expected.at(n).target); }

    QDBusMessage call(const QString &path, const QString &interface, const QString &member,
                      const QVariantList &arguments = {})
    {
        QDBusMessage message = QDBusMessage::createMethodCall(server.baseService(), path, interface, member);
        message.setArguments(arguments);
        // The objects answer from this same thread, so a blocking call would wait for a reply that
        // cannot be written. The call is sent asynchronously and qWaitFor keeps the event loop
        // turning. The call gives up after 5 s, before the 6 s wait ends, so a missing answer
        // comes back as an error reply.
        QDBusPendingCall pending = QDBusConnection::sessionBus().asyncCall(message, 5000);
        EXPECT_TRUE(QTest::qWaitFor([&] { return pending.isFinished(); }, 6000));
        return pending.reply();
    }

    QVariant get(const QString &path, const QString &interface, const QString &name)
    {
        // The reply holds the value wrapped in a D-Bus variant, which is taken off here. An error
        // reply marks the test as failed but does not stop it; the caller then gets an invalid
        // value, which reads as 0, false or an empty text.
        const QDBusMessage reply = call(path, propertiesInterface, u"Get"_s, {interface, name});
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        return reply.arguments().value(0).value<QDBusVariant>().variant();
    }

    QVariantMap getAll(const QString &path, const QString &interface)
    {
        const QDBusMessage reply = call(path, propertiesInterface, u"GetAll"_s, {interface});
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        // The map arrives packed in a QDBusArgument, and the cast unpacks it into names and plain
        // values.
        return qdbus_cast<QVariantMap>(reply.arguments().value(0));
    }

    // The error name, or empty when the property was set.
    QString set(const QString &path, const QString &interface, const QString &name, const QVariant &value)
    {
        // Set expects its third argument as a variant. The C++ type of `value` decides the type on
        // the wire, so 100 goes out as an int32 and 100u as a uint32, a difference the refusal
        // test relies on.
        const QDBusMessage reply = call(path, propertiesInterface, u"Set"_s,
                                        {interface, name, QVariant::fromValue(QDBusVariant(value))});
        return reply.type() == QDBusMessage::ErrorMessage ? reply.errorName() : QString();
    }

    // Searches by the ID each object reports instead of composing the path, so tests do not depend
    // on how paths are spelled. Each step is a call over the bus. With no match the test is marked
    // as failed and the path is empty.
    QString lampPath(int n)
    {
        for (const QString &path : pathsOf(get(root, ScriptingAdaptor::ApplicationInterface, u"lamps"_s)))
            if (get(path, ScriptingAdaptor::LampInterface, u"ID"_s).toString() == lampID(n))
                return path;
        ADD_FAILURE() << "no lamp object for lamp " << n;
        return {};
    }

    // The label is read through the lamp interface, which group objects offer beside their own.
    // The first group with the label wins.
    QString groupPath(const QString &label)
    {
        for (const QString &path : pathsOf(get(root, ScriptingAdaptor::ApplicationInterface, u"groups"_s)))
            if (get(path, ScriptingAdaptor::LampInterface, u"label"_s).toString() == label)
                return path;
        ADD_FAILURE() << "no group object labelled " << label.toStdString();
        return {};
    }

    // The lamps that received a message of `type`, with the 16-bit field at `offset`.
    QList<std::pair<QString, quint16>> sent(quint16 type, qsizetype offset)
    {
        QList<std::pair<QString, quint16>> all;
        // The lamp is taken from the target address, the 8 bytes from byte 8 of the header.
        // Entries keep the order of the simulator's log, so comparing with a list also checks the
        // order of sending.
        for (const auto &datagram : sim.received(type))
            all.append({EngineRoom::getIDFromMAC(datagram.bytes.mid(8, 8)), field(datagram.bytes, offset)});
        return all;
    }

    RecordingAlerts alerts;
    // Not reset in TearDown, so it is still there while PanelFixture::TearDown runs.
    std::unique_ptr<EngineRoomStripEngine> realStripEngine;
    std::unique_ptr<PresetController> presets;
    // Also tells TearDown and the signal handlers whether there is anything to work on.
    std::unique_ptr<ScriptingModel> model;
    std::unique_ptr<ScriptingAdaptor> adaptor;
    // QDBusConnection has no default constructor, so the member starts as an unconnected one until
    // SetUp replaces it.
    QDBusConnection server{QString()};
};

TEST(ScriptingPaths, AnyIdentifierGivesOneValidPathElement)
{
    // Letters and digits stay, and each other UTF-8 byte becomes an underscore and two hex digits:
    // "-" is 2d, and "é" gives two escapes, c3 and a9. The underscore must be escaped too, as 5f,
    // or "a-b" and "a_2db" would both give "a_2db". The empty identifier gives a lone underscore,
    // since a path element may not be empty.
    const std::pair<QString, QString> cases[] = {
        {u"d073d55000010000"_s, u"d073d55000010000"_s},
        {u"d073d5500001-3"_s, u"d073d5500001_2d3"_s},
        {u""_s, u"_"_s},
        {u"a_b"_s, u"a_5fb"_s},
        {u"../x y"_s, u"_2e_2e_2fx_20y"_s},
        {u"Kitchen é"_s, u"Kitchen_20_c3_a9"_s},
    };
    for (const auto &[identifier, element] : cases) {
        EXPECT_EQ(ScriptingPaths::elementFor(identifier), element) << identifier.toStdString();
        // QDBusObjectPath empties itself when given an invalid path, so a path that is not empty
        // is a valid one.
        EXPECT_TRUE(QDBusObjectPath(ScriptingPaths::root + u'/' + ScriptingPaths::elementFor(identifier)).path().size() > 0);
    }
    // Different identifiers never share an element.
    EXPECT_NE(ScriptingPaths::elementFor(u"a-b"_s), ScriptingPaths::elementFor(u"a_2db"_s));
}

TEST_F(ScriptingTest, LampsAndGroupsReadWhatTheStripsShow)
{
    const QStringList lamps = pathsOf(get(root, ScriptingAdaptor::ApplicationInterface, u"lamps"_s));
    ASSERT_EQ(lamps.size(), 3);
    QStringList ids;
    for (const QString &path : lamps) {
        const QVariantMap properties = getAll(path, ScriptingAdaptor::LampInterface);
        const LampControlStrip *strip = controller->getStripWithID(properties.value(u"ID"_s).toString());
        ASSERT_NE(strip, nullptr) << path.toStdString();
        ids.append(strip->getID());
        EXPECT_EQ(properties.value(u"name"_s).toString(), strip->objectForKey(u"label"_s).toString());
        EXPECT_EQ(properties.value(u"label"_s).toString(), strip->objectForKey(u"label"_s).toString());
        // Scripts read the strip's saturation under the name whiteness, and fractions are cut off,
        // not rounded.
        EXPECT_EQ(properties.value(u"whiteness"_s).toInt(),
                  static_cast<int>(strip->objectForKey(u"saturation"_s).toReal()));
        EXPECT_EQ(properties.value(u"brightness"_s).toInt(),
                  static_cast<int>(strip->objectForKey(u"brightness"_s).toReal()));
        EXPECT_EQ(properties.value(u"state"_s).toBool(), strip->objectForKey(u"onoff"_s).toBool());
    }
    EXPECT_EQ(ids.size(), 3);
    EXPECT_EQ(get(lampPath(2), ScriptingAdaptor::LampInterface, u"state"_s).toBool(), false);

    // The hue is the strip's whole hue divided by 255, in single precision.
    LampControlStrip *first = controller->getStripWithID(lampID(0));
    // 65535 / 255 is exactly 257. 65534.9 is first cut to 65534, which gives 256.996 and so 256,
    // and 254 gives 0.996 and so 0: both steps round down.
    for (const auto &[stripHue, scriptHue] : {std::pair{65535.0, 257}, {65534.9, 256}, {25500.0, 100}, {254.0, 0}}) {
        first->setObjectForKey(stripHue, u"colour"_s);
        EXPECT_EQ(get(lampPath(0), ScriptingAdaptor::LampInterface, u"hue"_s).toInt(), scriptHue) << stripHue;
    }

    // Two groups, a tag and all lamps.
    const QStringList groups = pathsOf(get(root, ScriptingAdaptor::ApplicationInterface, u"groups"_s));
    // "Living Room", "Bedroom", the tag "Favourites" and "All".
    ASSERT_EQ(groups.size(), 4);
    // The all-lamps group holds the application's own lamp objects.
    EXPECT_EQ(pathsOf(get(groupPath(u"All"_s), ScriptingAdaptor::GroupInterface, u"lamps"_s)), lamps);
    // Any other group holds objects of its own for its members' strips.
    const QStringList living = pathsOf(get(groupPath(u"Living Room"_s), ScriptingAdaptor::GroupInterface, u"lamps"_s));
    QStringList members;
    for (const QString &path : living) {
        // One lamp can thus be reached by several paths, one under the application and one under a
        // group holding it, but its ID is the same at each.
        EXPECT_TRUE(path.startsWith(groupPath(u"Living Room"_s) + u"/lamps/"_s)) << path.toStdString();
        members.append(get(path, ScriptingAdaptor::LampInterface, u"ID"_s).toString());
    }
    EXPECT_EQ(members, (QStringList{lampID(0), lampID(2)}));
    // A tag has no address to be known by, and its object gives the label as its ID.
    EXPECT_EQ(get(groupPath(u"Favourites"_s), ScriptingAdaptor::LampInterface, u"ID"_s).toString(), u"Favourites"_s);

    // A member lamp with no strip on the panel is left out of its group.
    showOnly({ManualController::Groups});
    controller->setUp();
    EXPECT_TRUE(pathsOf(get(root, ScriptingAdaptor::ApplicationInterface, u"lamps"_s)).isEmpty());
    // The group itself is still found, since its strip is shown; it is its lamps' strips that are
    // gone.
    EXPECT_TRUE(pathsOf(get(groupPath(u"Living Room"_s), ScriptingAdaptor::GroupInterface, u"lamps"_s)).isEmpty());
}

TEST_F(ScriptingTest, SettingAPropertyMovesTheStripAndReachesTheLamp)
{
    // A script's hue of 100 becomes 100 * 255 = 25500 on the strip and on the wire, the reverse of
    // the division made when reading.
    ASSERT_EQ(set(lampPath(1), ScriptingAdaptor::LampInterface, u"hue"_s, 100), QString());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sim.received(LifxMessage::LightSetColor).isEmpty(); }, 3000));
    // LIGHT_SETCOLOR: one reserved byte, then the hue.
    EXPECT_EQ(sent(LifxMessage::LightSetColor, 1), (QList<std::pair<QString, quint16>>{{lampID(1), 25500}}));
    EXPECT_EQ(controller->getStripWithID(lampID(1))->objectForKey(u"colour"_s).toReal(), 25500.0);
    EXPECT_EQ(get(lampPath(1), ScriptingAdaptor::LampInterface, u"hue"_s).toInt(), 100);

    sim.clearLog();
    // This lamp is lit after SetUp, so switching it off is a real change.
    ASSERT_EQ(set(lampPath(1), ScriptingAdaptor::LampInterface, u"state"_s, false), QString());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sim.received(LifxMessage::LightSetPower).isEmpty(); }, 3000));
    EXPECT_EQ(sent(LifxMessage::LightSetPower, 0), (QList<std::pair<QString, quint16>>{{lampID(1), 0}}));

    // A group's value goes to each of its members.
    sim.clearLog();
    // 257 is the largest hue a script may set: 257 * 255 = 65535 just fills the 16-bit field. The
    // dark lamp of the group is sent the colour as well.
    ASSERT_EQ(set(groupPath(u"Living Room"_s), ScriptingAdaptor::LampInterface, u"hue"_s, 257), QString());
    ASSERT_TRUE(QTest::qWaitFor([&] { return sim.received(LifxMessage::LightSetColor).size() >= 2; }, 3000));
    // The wait above ends at the second datagram, so a third would be missed without this pause.
    QTest::qWait(100); // no stray datagram follows
    EXPECT_EQ(sent(LifxMessage::LightSetColor, 1),
              (QList<std::pair<QString, quint16>>{{lampID(0), 65535}, {lampID(2), 65535}}));
}

TEST_F(ScriptingTest, WhatWouldWrapOrIsNoPropertyIsRefused)
{
    const QString lamp = lampPath(0);
    const LampControlStrip *strip = controller->getStripWithID(lampID(0));
    // Kept for the end of the test, to show that no refused call changed the strip.
    const PlistDict before = strip->getDictionary();
    const QString invalid = u"org.freedesktop.DBus.Error.InvalidArgs"_s;
    struct Case
    {
        QString path;
        QString interface;
        QString property;
        QVariant value;
        QString error;
    };
    // A hue of 258 would be 65790, which wraps to 254 in 16 bits, so it is refused instead of
    // sent. Types must match exactly: an unsigned, a double or a text is no hue or brightness, and
    // an int is no state. "colour" is the strip's own key and not a name scripts know. The last
    // rows tell apart a missing interface, a read-only property and a path with no object.
    const Case cases[] = {
        {lamp, ScriptingAdaptor::LampInterface, u"hue"_s, 258, invalid},
        {lamp, ScriptingAdaptor::LampInterface, u"hue"_s, -1, invalid},
        {lamp, ScriptingAdaptor::LampInterface, u"whiteness"_s, 256, invalid},
        {lamp, ScriptingAdaptor::LampInterface, u"brightness"_s, 70000, invalid},
        {lamp, ScriptingAdaptor::LampInterface, u"hue"_s, 100u, invalid},
        {lamp, ScriptingAdaptor::LampInterface, u"hue"_s, 100.0, invalid},
        {lamp, ScriptingAdaptor::LampInterface, u"brightness"_s, u"255"_s, invalid},
        {lamp, ScriptingAdaptor::LampInterface, u"state"_s, 1, invalid},
        {lamp, ScriptingAdaptor::LampInterface, u"name"_s, u"Porch"_s, u"org.freedesktop.DBus.Error.PropertyReadOnly"_s},
        {lamp, ScriptingAdaptor::LampInterface, u"colour"_s, 1, u"org.freedesktop.DBus.Error.UnknownProperty"_s},
        {lamp, ScriptingAdaptor::GroupInterface, u"lamps"_s, 1, u"org.freedesktop.DBus.Error.UnknownInterface"_s},
        {groupPath(u"Bedroom"_s), ScriptingAdaptor::GroupInterface, u"lamps"_s, 1,
         u"org.freedesktop.DBus.Error.PropertyReadOnly"_s},
        {root + u"/lamps/nothing"_s, ScriptingAdaptor::LampInterface, u"hue"_s, 1,
         u"org.freedesktop.DBus.Error.UnknownObject"_s},
        {root + u"/elsewhere"_s, ScriptingAdaptor::LampInterface, u"hue"_s, 1,
         u"org.freedesktop.DBus.Error.UnknownObject"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(u"%1 %2 = %3"_s.arg(c.path, c.property, c.value.toString()).toStdString());
        EXPECT_EQ(set(c.path, c.interface, c.property, c.value), c.error);
    }
    // Calls with the wrong arguments.
    EXPECT_EQ(call(root, ScriptingAdaptor::ApplicationInterface, u"Perform"_s, {1}).errorName(), invalid);
    EXPECT_EQ(call(root, ScriptingAdaptor::ApplicationInterface, u"Perform"_s, {u"All on"_s, u"All off"_s}).errorName(),
              invalid);
    EXPECT_EQ(call(lamp, propertiesInterface, u"Get"_s, {7}).errorName(), invalid);
    // The value is passed bare and not inside a variant, which makes the signature "ssi" where Set
    // takes "ssv".
    EXPECT_EQ(call(lamp, propertiesInterface, u"Set"_s, {ScriptingAdaptor::LampInterface, u"hue"_s, 7}).errorName(),
              invalid);
    EXPECT_EQ(call(lamp, ScriptingAdaptor::LampInterface, u"Perform"_s, {u"All on"_s}).errorName(),
              u"org.freedesktop.DBus.Error.UnknownMethod"_s);
    // A long command with format marks is only a name that matches nothing.
    StderrCapture capture;
    // The first part has 7 characters, so the whole is exactly MaximumTextLength long and still
    // allowed.
    const QString odd = u"%1 %n \n"_s + QString(BusMessages::MaximumTextLength - 7, u'x');
    EXPECT_EQ(call(root, ScriptingAdaptor::ApplicationInterface, u"Perform"_s, {odd}).arguments().value(0).toInt(), 0);
    // The name must come out in the log just as it went in, with "%1" and "%n" neither replaced
    // nor dropped.
    EXPECT_TRUE(capture.text().contains(u"unable to find preset "_s + odd));
    // A text past the limit, as a command, a property's name or its value, is refused
    // unread.
    const QString tooLong = u"All on"_s + QString(BusMessages::MaximumTextLength, u' ');
    const QString limits = u"org.freedesktop.DBus.Error.LimitsExceeded"_s;
    // The text is 6 characters over the limit. It starts with a real command, so if it were
    // trimmed or cut short instead of refused, the lamps would be switched on and the checks on
    // sent messages below would fail.
    EXPECT_EQ(call(root, ScriptingAdaptor::ApplicationInterface, u"Perform"_s, {tooLong}).errorName(), limits);
    EXPECT_EQ(call(lamp, propertiesInterface, u"Get"_s, {ScriptingAdaptor::LampInterface, tooLong}).errorName(), limits);
    EXPECT_EQ(call(lamp, propertiesInterface, u"Set"_s,
                   {ScriptingAdaptor::LampInterface, u"hue"_s, QVariant::fromValue(QDBusVariant(tooLong))})
                  .errorName(),
              limits);
    // The refused text must not reach the log either, unlike the unknown name above.
    EXPECT_FALSE(capture.text().contains(tooLong));
    QTest::qWait(150); // nothing is sent
    EXPECT_TRUE(sim.received(LifxMessage::LightSetColor).isEmpty());
    EXPECT_TRUE(sim.received(LifxMessage::LightSetPower).isEmpty());
    EXPECT_EQ(strip->getDictionary(), before);
}

TEST_F(ScriptingTest, TheCommandAppliesAPresetOrSwitchesEveryLamp)
{
    // A preset that turns every lamp red.
    PlistArray strips = PresetRecord::capture(engine->lightsArray());
    // The rest of each entry stays as captured, so applying the preset calls for a colour message
    // and no power message.
    for (const PlistValue &entry : strips.values())
        entry.toDict().insert(u"colour"_s, 0.0);
    PlistArray list;
    list.append(presetOf(u"Evening"_s, strips));
    // The PresetController was built in SetUp, before this list was stored, so "Evening" is found
    // only if the list is read afterwards.
    PresetRecord::storePresetList(*defaults, list);

    const QList<std::pair<QString, quint16>> none;
    // Switching all lamps off or on sends to each of them, whatever its state: the dark third lamp
    // is told to go dark as well.
    const QList<std::pair<QString, quint16>> allOff{{lampID(0), 0}, {lampID(1), 0}, {lampID(2), 0}};
    const QList<std::pair<QString, quint16>> allOn{{lampID(0), 65535}, {lampID(1), 65535}, {lampID(2), 65535}};
    // The lit lamps go dark and come back; the dark one is left alone.
    const QList<std::pair<QString, quint16>> blink{{lampID(0), 0}, {lampID(1), 0}, {lampID(0), 65535}, {lampID(1), 65535}};
    struct Case
    {
        QString command;
        int answer;
        bool colours;
        QList<std::pair<QString, quint16>> power;
        QString logged;
    };
    // The rows run on the same lamps, so their order matters: the blink needs the first two lamps
    // lit and must come before "All off". Names are matched with their capitals, so "evening" and
    // "all on" match nothing, answer 0 and send nothing.
    const Case cases[] = {
        {u"Evening"_s, 1, true, none, {}},
        {u"evening"_s, 0, false, none, u"unable to find preset evening"_s},
        {u"All blink"_s, 1, false, blink, {}},
        {u"All off"_s, 1, false, allOff, {}},
        {u"All on"_s, 1, false, allOn, {}},
        {u"all on"_s, 0, false, none, u"unable to find preset all on"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.command.toStdString());
        sim.clearLog();
        StderrCapture capture;
        const QDBusMessage reply = call(root, ScriptingAdaptor::ApplicationInterface, u"Perform"_s, {c.command});
        ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        EXPECT_EQ(reply.arguments().value(0).toInt(), c.answer);
        // Past the blink: what the command sends has come, and nothing else.
        QTest::qWait(ManualController::BlinkMilliseconds + 300);
        // For colours it is enough that a message came or did not, while the power messages must
        // match in number, lamp, value and order.
        EXPECT_EQ(!sim.received(LifxMessage::LightSetColor).isEmpty(), c.colours);
        EXPECT_EQ(sent(LifxMessage::LightSetPower, 0), c.power);
        const QString logged = capture.text();
        if (!c.logged.isEmpty()) {
            EXPECT_TRUE(logged.contains(c.logged)) << logged.toStdString();
        }
    }
}

TEST_F(ScriptingTest, TheInstalledDescriptionMatchesTheRunningObjects)
{
    // The source directory is a string literal supplied by the build, and the compiler joins it
    // with the path after it.
    QFile file(QStringLiteral(GLOWMERE_SOURCE_DIR "/resources/dbus/org.glowmere.Glowmere.xml"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const Description installed = describe(QString::fromUtf8(file.readAll()));
    ASSERT_EQ(installed.size(), 3u);

    // One object of each kind. A group answers as a lamp and as a group, and the last entry is a
    // lamp object belonging to a group, which offers the lamp interface alone.
    const std::pair<QString, QStringList> objects[] = {
        {root, {ScriptingAdaptor::ApplicationInterface}},
        {lampPath(0), {ScriptingAdaptor::LampInterface}},
        {groupPath(u"Living Room"_s), {ScriptingAdaptor::LampInterface, ScriptingAdaptor::GroupInterface}},
        {pathsOf(get(groupPath(u"Living Room"_s), ScriptingAdaptor::GroupInterface, u"lamps"_s)).value(0),
         {ScriptingAdaptor::LampInterface}},
    };
    for (const auto &[path, interfaces] : objects) {
        SCOPED_TRACE(path.toStdString());
        const QDBusMessage reply = call(path, u"org.freedesktop.DBus.Introspectable"_s, u"Introspect"_s);
        ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        const Description running = describe(reply.arguments().value(0).toString());
        // With the counts equal and each expected interface found below, an interface too many on
        // the running object fails as well.
        ASSERT_EQ(running.size(), static_cast<size_t>(interfaces.size()));
        for (const QString &interface : interfaces) {
            ASSERT_TRUE(running.count(interface)) << interface.toStdString();
            EXPECT_EQ(running.at(interface), installed.at(interface)) << interface.toStdString();
            // Every property the description declares is there, with its declared type.
            std::set<QString> read;
            const QVariantMap values = getAll(path, interface);
            for (auto value = values.begin(); value != values.end(); ++value) {
                // GetAll does not say whether a property can be written, so the read-only ones are
                // named here. A new read-only property has to be added to this list, or the
                // comparison below fails.
                const QString access = value.key() == u"lamps"_s || value.key() == u"groups"_s
                        || value.key() == u"name"_s || value.key() == u"label"_s || value.key() == u"ID"_s
                    ? u"read"_s
                    : u"readwrite"_s;
                // The type comes from the value as it arrived, so this catches an object whose
                // introspection text is right but whose values have another type.
                read.insert(u"%1 %2 %3"_s.arg(value.key(), signatureOf(value.value()), access));
            }
            // Methods are told from properties by the parenthesis that describe() puts after their
            // names.
            std::set<QString> declared;
            for (const QString &entry : installed.at(interface))
                if (!entry.contains(u'('))
                    declared.insert(entry);
            EXPECT_EQ(read, declared) << interface.toStdString();
        }
    }
}

TEST_F(ScriptingTest, BusctlAndGdbusReachTheObjects)
{
    // Runs a program and gives its trimmed output. The program calls back into this process, so
    // the wait must keep the event loop turning; QProcess::waitForFinished would block the very
    // thread that has to answer.
    const auto run = [](const QString &program, const QStringList &arguments) {
        QProcess process;
        process.start(program, arguments);
        EXPECT_TRUE(QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 10000));
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    };
    // The tools are pointed at the connection's unique name, as no service name is claimed for it
    // here.
    const QString service = server.baseService();
    const QString lamps = run(u"busctl"_s, {u"--user"_s, u"get-property"_s, service, root,
                                            ScriptingAdaptor::ApplicationInterface, u"lamps"_s});
    // busctl prints the signature, the number of elements and then each path in quotes.
    EXPECT_TRUE(lamps.startsWith(u"ao 3 \""_s)) << lamps.toStdString();
    EXPECT_TRUE(lamps.contains(lampPath(0))) << lamps.toStdString();
    // The "i" gives the type in which busctl sends 128; brightness takes an int32. The tool exits
    // after the reply, so the new value can be read at once.
    run(u"busctl"_s, {u"--user"_s, u"set-property"_s, service, lampPath(0), ScriptingAdaptor::LampInterface,
                      u"brightness"_s, u"i"_s, u"128"_s});
    EXPECT_EQ(get(lampPath(0), ScriptingAdaptor::LampInterface, u"brightness"_s).toInt(), 128);
    // gdbus prints the reply as a tuple, and a tuple of one value has a trailing comma. The 1 is
    // the answer Perform gives when the command was carried out.
    EXPECT_EQ(run(u"gdbus"_s, {u"call"_s, u"--session"_s, u"--dest"_s, service, u"--object-path"_s, root,
                               u"--method"_s, ScriptingAdaptor::ApplicationInterface + u".Perform"_s, u"All off"_s}),
              u"(1,)"_s);
}

} // namespace
