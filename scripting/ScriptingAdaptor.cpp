/*
 * Answers D-Bus calls for a whole tree of script objects through one virtual object registered at
 * the root path. handleMessage() takes each method call and answer() looks up its path with
 * nodeAt(), then serves introspection, property access or Perform from what it found. Nothing
 * about the tree is stored: it is worked out from the model for each call, so lamps and groups
 * that come or go need no registering. offerOn() puts the tree on a connection and the destructor
 * takes it off again.
 */
#include "scripting/ScriptingAdaptor.h"

#include "foundation/Log.h"
#include "platform/BusMessages.h"
#include "scripting/ScriptingModel.h"
#include "scripting/ScriptingPaths.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QFile>
#include <QStringList>
#include <QVariantMap>

#include <array>

using namespace Qt::StringLiterals;

// The interface description lives in a static library: register it before the first use.
// (The resource's init function is declared at file scope, so this one is too.)
static void initialiseScriptingResources()
{
    static const bool initialised = [] {
        Q_INIT_RESOURCE(dbus);
        return true;
    }();
    Q_UNUSED(initialised);
}

namespace {

const QString propertiesInterface = u"org.freedesktop.DBus.Properties"_s;
const QString introspectableInterface = u"org.freedesktop.DBus.Introspectable"_s;

// Added to the introspection of every object. The arguments listed here have to agree with the
// signatures that answer() demands.
const QString standardInterfacesXml = uR"(  <interface name="org.freedesktop.DBus.Properties">
    <method name="Get">
      <arg name="interface_name" type="s" direction="in"/>
      <arg name="property_name" type="s" direction="in"/>
      <arg name="value" type="v" direction="out"/>
    </method>
    <method name="Set">
      <arg name="interface_name" type="s" direction="in"/>
      <arg name="property_name" type="s" direction="in"/>
      <arg name="value" type="v" direction="in"/>
    </method>
    <method name="GetAll">
      <arg name="interface_name" type="s" direction="in"/>
      <arg name="properties" type="a{sv}" direction="out"/>
    </method>
  </interface>
  <interface name="org.freedesktop.DBus.Introspectable">
    <method name="Introspect">
      <arg name="xml_data" type="s" direction="out"/>
    </method>
  </interface>
)"_s;

// The <interface> element of `name` in the installed description.
QString interfaceXml(const QString &name)
{
    // Read once and kept for the life of the program. If the resource cannot be opened the text
    // stays empty, and introspection then leaves out the program's own interfaces but still works.
    static const QString description = [] {
        initialiseScriptingResources();
        QFile file(u":/dbus/org.glowmere.Glowmere.xml"_s);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }();
    // The closing quote and bracket are part of the search, so a name that merely begins another
    // interface's name does not match it.
    const qsizetype start = description.indexOf(u"<interface name=\"%1\">"_s.arg(name));
    const QString end = u"</interface>"_s;
    const qsizetype stop = start < 0 ? -1 : description.indexOf(end, start);
    // stop is where the end tag begins, so its length is added to take it in: start 100 and stop
    // 400 give 400 + 12 - 100 = 312 characters.
    return stop < 0 ? QString() : u"  "_s + description.mid(start, stop + end.size() - start) + u'\n';
}

// What a path stands for, as the model is now.
struct Node
{
    // None is a path with nothing there, answered as an unknown object. Container is a path that
    // exists only to hold others and offers no interface of its own.
    enum Kind { None, Application, Container, Lamp, Group };
    Kind kind = None;
    // Set for Lamp and Group alike, since a group also answers the lamp interface; `group` is set
    // for Group only. Being shared pointers, they keep the objects alive while a call is answered.
    std::shared_ptr<ScriptingStrip> object;
    std::shared_ptr<RBScrGroup> group;
    QStringList children;

    QStringList interfaces() const
    {
        switch (kind) {
        case Application:
            return {ScriptingAdaptor::ApplicationInterface};
        case Lamp:
            return {ScriptingAdaptor::LampInterface};
        case Group:
            return {ScriptingAdaptor::LampInterface, ScriptingAdaptor::GroupInterface};
        default:
            return {};
        }
    }
};

// One pass over the model's entries finds both the object at `path` and the names directly below
// it.
Node nodeAt(ScriptingModel &model, const QString &path)
{
    Node node;
    const QString &root = ScriptingPaths::root;
    if (path == root) {
        node.kind = Node::Application;
        // Listed even while the model has no lamps or groups.
        node.children = {u"lamps"_s, u"groups"_s};
        return node;
    }
    // The slash keeps a path from claiming its neighbours: "lamps/1" is no parent of "lamps/10".
    const QString prefix = path + u'/';
    for (const ScriptingPaths::Entry &entry : ScriptingPaths::entries(model)) {
        if (entry.path == path && node.kind == Node::None) {
            node.kind = entry.group ? Node::Group : Node::Lamp;
            node.object = entry.object;
            node.group = entry.group;
        } else if (entry.path.startsWith(prefix)) {
            // Only the next step of the path: seen from the root's "lamps", an entry "lamps/a/b"
            // yields "a". Several entries may share that step, hence the test for duplicates.
            const QString child = entry.path.mid(prefix.size()).section(u'/', 0, 0);
            if (!node.children.contains(child))
                node.children.append(child);
        }
    }
    // Decided after the loop, so that an object which also has children keeps its own kind. The
    // two fixed branches exist even when empty, matching the children given for the root.
    if (node.kind == Node::None && (!node.children.isEmpty() || path == root + u"/lamps"_s || path == root + u"/groups"_s))
        node.kind = Node::Container;
    return node;
}

// The element type decides the D-Bus type: these go out as an array of object paths (ao), where a
// QStringList would go out as an array of strings.
QList<QDBusObjectPath> objectPaths(const QStringList &paths)
{
    QList<QDBusObjectPath> list;
    for (const QString &path : paths)
        list.append(QDBusObjectPath(path));
    return list;
}

// The properties of `interface` (of every interface the node offers when empty).
QVariantMap propertiesOf(const Node &node, const QString &interface, ScriptingModel &model)
{
    // An interface the node does not offer adds nothing, so the result is then empty. This test
    // also guards the pointers below: node.object and node.group are followed only for kinds that
    // have them set.
    const auto wanted = [&](const QString &name) {
        return node.interfaces().contains(name) && (interface.isEmpty() || interface == name);
    };
    QVariantMap properties;
    if (wanted(ScriptingAdaptor::ApplicationInterface)) {
        QStringList lamps;
        for (const std::shared_ptr<RBScrLamp> &lamp : model.getLamps())
            lamps.append(ScriptingPaths::lampPath(*lamp));
        QStringList groups;
        for (const std::shared_ptr<RBScrGroup> &group : model.getGroups())
            groups.append(ScriptingPaths::groupPath(*group));
        properties.insert(u"lamps"_s, QVariant::fromValue(objectPaths(lamps)));
        properties.insert(u"groups"_s, QVariant::fromValue(objectPaths(groups)));
    }
    if (wanted(ScriptingAdaptor::LampInterface)) {
        const ScriptingStrip &strip = *node.object;
        properties.insert(u"name"_s, strip.name());
        properties.insert(u"label"_s, strip.label());
        properties.insert(u"ID"_s, strip.ID());
        properties.insert(u"hue"_s, strip.hue());
        properties.insert(u"whiteness"_s, strip.whiteness());
        properties.insert(u"brightness"_s, strip.brightness());
        properties.insert(u"state"_s, strip.state());
    }
    // "lamps" is also a property of the application, but no node offers both interfaces, so
    // neither value can replace the other.
    if (wanted(ScriptingAdaptor::GroupInterface))
        properties.insert(u"lamps"_s, QVariant::fromValue(objectPaths(ScriptingPaths::memberPaths(*node.group))));
    return properties;
}

// An integer property that can be set: its name, its highest value for the error text, and the
// setter, which returns false to refuse a value.
struct Level
{
    QString name;
    int maximum;
    bool (ScriptingStrip::*set)(int);
};

const std::array<Level, 3> &levels()
{
    static const std::array<Level, 3> all{{
        {u"hue"_s, ScriptingStrip::MaximumHue, &ScriptingStrip::setHue},
        {u"whiteness"_s, ScriptingStrip::MaximumLevel, &ScriptingStrip::setWhiteness},
        {u"brightness"_s, ScriptingStrip::MaximumLevel, &ScriptingStrip::setBrightness},
    }};
    return all;
}

QDBusMessage writeProperty(const QDBusMessage &message, const Node &node, const QString &interface,
                           const QString &name, const QVariant &value, ScriptingModel &model)
{
    // Checked first, to tell a property that does not exist from one that is read-only. It also
    // ensures that node.object is set further down, as the names written there are found only on
    // lamps and groups.
    if (!propertiesOf(node, interface, model).contains(name))
        return message.createErrorReply(QDBusError::UnknownProperty, u"No property %1 here"_s.arg(name));
    const bool lampProperty = interface.isEmpty() || interface == ScriptingAdaptor::LampInterface;
    if (lampProperty && name == u"state"_s) {
        // The type must match exactly, because QVariant would otherwise convert numbers and texts
        // to a boolean without complaint.
        if (value.metaType() != QMetaType::fromType<bool>())
            return message.createErrorReply(QDBusError::InvalidArgs, u"state takes a boolean (b)"_s);
        node.object->setState(value.toBool());
        return message.createReply();
    }
    for (const Level &level : levels()) {
        if (!lampProperty || name != level.name)
            continue;
        const QString range = u"%1 takes an int32 (i) from 0 to %2"_s.arg(level.name).arg(level.maximum);
        // A D-Bus int32 arrives as int. Other number types are refused, and so is text, which
        // toInt() would turn into 0.
        if (value.metaType() != QMetaType::fromType<int>())
            return message.createErrorReply(QDBusError::InvalidArgs, range);
        // The range is left to the setter; its refusal gets the same answer as a wrong type.
        if (!(node.object.get()->*level.set)(value.toInt()))
            return message.createErrorReply(QDBusError::InvalidArgs, range);
        return message.createReply();
    }
    // What gets here exists but has no setter, such as name, label, ID or lamps.
    return message.createErrorReply(QDBusError::PropertyReadOnly, u"%1 cannot be set"_s.arg(name));
}

} // namespace

ScriptingAdaptor::ScriptingAdaptor(ScriptingModel &model, QObject *parent) : QDBusVirtualObject(parent), m_model(model)
{
}

ScriptingAdaptor::~ScriptingAdaptor()
{
    if (!m_connection)
        return;
    // UnregisterTree is the counterpart of the SubPath registration and clears the root with all
    // that lies below it.
    m_connection->unregisterObject(ScriptingPaths::root, QDBusConnection::UnregisterTree);
    if (m_serviceName.isEmpty())
        return;
    // Sent without waiting for the answer, so that no state of the bus holds up the end
    // of the program (the name goes with the connection in any case).
    QDBusMessage release = QDBusMessage::createMethodCall(u"org.freedesktop.DBus"_s, u"/org/freedesktop/DBus"_s,
                                                          u"org.freedesktop.DBus"_s, u"ReleaseName"_s);
    release << m_serviceName;
    m_connection->send(release);
}

bool ScriptingAdaptor::offerOn(const QDBusConnection &connection, const QString &serviceName)
{
    // One connection per adaptor: once the tree is registered, further offers are refused.
    if (m_connection)
        return false;
    if (!connection.isConnected()) {
        logLine(LogLevel::Ordinary, u"The scripting interface is not offered: no session bus"_s);
        return false;
    }
    // Registering needs a connection that is not const. The copy refers to the same underlying
    // connection.
    QDBusConnection bus = connection;
    // SubPath sends calls for every path below the root here too, so single lamps are never
    // registered.
    if (!bus.registerVirtualObject(ScriptingPaths::root, this, QDBusConnection::SubPath)) {
        logLine(u"The scripting interface is not offered: %1 is taken on this connection"_s.arg(ScriptingPaths::root));
        return false;
    }
    m_connection = bus;
    // The name is requested after the tree is in place, so a client that waits for the name finds
    // the objects there. An empty name offers the tree without one.
    if (!serviceName.isEmpty()) {
        if (!bus.registerService(serviceName)) {
            logLine(u"The scripting interface is not offered under %1: another program holds that name"_s.arg(serviceName));
            // The tree stays registered and m_connection stays set: the objects can still be
            // reached by the connection's unique name, and the destructor still removes them.
            return false;
        }
        m_serviceName = serviceName;
    }
    return true;
}

QString ScriptingAdaptor::introspect(const QString &path) const
{
    // Stays empty for containers and unknown paths, which have no interfaces. answer() adds the
    // standard interfaces and the child nodes around this text.
    QString xml;
    for (const QString &interface : nodeAt(m_model, path).interfaces())
        xml += interfaceXml(interface);
    return xml;
}

bool ScriptingAdaptor::handleMessage(const QDBusMessage &message, const QDBusConnection &connection)
{
    if (message.type() != QDBusMessage::MethodCallMessage)
        return false;
    const QDBusMessage reply = answer(message);
    // A caller may ask for no reply. The call has been carried out by then all the same.
    if (message.isReplyRequired())
        connection.send(reply);
    BusMessages::releaseOnBusThread(connection, {message, reply});
    return true;
}

// Checks run from the outside in: size of the texts, object, interface, method, signature, then
// values. Each failure returns its own D-Bus error, and nothing in the model is changed before its
// checks have passed.
QDBusMessage ScriptingAdaptor::answer(const QDBusMessage &message) const
{
    constexpr qsizetype maximum = BusMessages::MaximumTextLength;
    // Comes before any use of the content. A text of exactly the maximum length still passes, and
    // the log gets the length but not the text.
    if (const qsizetype longest = BusMessages::longestText(message); longest > maximum) {
        logLine(u"scripting: a call of %1 was refused: it carries a text of %2 characters (at most %3)"_s
                    .arg(message.member())
                    .arg(longest)
                    .arg(maximum));
        return message.createErrorReply(QDBusError::LimitsExceeded,
                                        u"Texts of more than %1 characters are refused"_s.arg(maximum));
    }
    // Looked up once, so the whole call works on the same objects.
    const Node node = nodeAt(m_model, message.path());
    if (node.kind == Node::None)
        return message.createErrorReply(QDBusError::UnknownObject, u"No object at %1"_s.arg(message.path()));
    const QString interface = message.interface();
    const QString member = message.member();
    const QList<QVariant> arguments = message.arguments();

    if (interface == introspectableInterface && member == u"Introspect"_s) {
        QString xml = u"<!DOCTYPE node PUBLIC \"-//freedesktop//DTD D-BUS Object Introspection 1.0//EN\"\n"
                      u" \"http://www.freedesktop.org/standards/dbus/1.0/introspect.dtd\">\n<node>\n"_s;
        xml += introspect(message.path());
        xml += standardInterfacesXml;
        // Names relative to this path; a client walks the tree by introspecting each in turn.
        for (const QString &child : node.children)
            xml += u"  <node name=\"%1\"/>\n"_s.arg(child);
        xml += u"</node>\n"_s;
        return message.createReply(xml);
    }
    if (interface == propertiesInterface) {
        // The signature each method needs; an empty one marks a method that the interface does not
        // have.
        const QString expected = member == u"Get"_s ? u"ss"_s
            : member == u"GetAll"_s                 ? u"s"_s
            : member == u"Set"_s                    ? u"ssv"_s
                                                    : QString();
        if (expected.isEmpty())
            return message.createErrorReply(QDBusError::UnknownMethod, u"No method %1 here"_s.arg(member));
        // This makes the arguments.at() calls below valid: "ss" guarantees two arguments and "ssv"
        // three.
        if (message.signature() != expected)
            return message.createErrorReply(QDBusError::InvalidArgs, u"%1 takes (%2)"_s.arg(member, expected));
        const QString wanted = arguments.at(0).toString();
        // An empty interface name is let through and means whichever interface has the property.
        if (!wanted.isEmpty() && !node.interfaces().contains(wanted))
            return message.createErrorReply(QDBusError::UnknownInterface, u"No interface %1 here"_s.arg(wanted));
        if (member == u"GetAll"_s)
            return message.createReply(propertiesOf(node, wanted, m_model));
        const QString name = arguments.at(1).toString();
        if (member == u"Set"_s)
            return writeProperty(message, node, wanted, name, arguments.at(2).value<QDBusVariant>().variant(), m_model);
        const QVariantMap properties = propertiesOf(node, wanted, m_model);
        if (!properties.contains(name))
            return message.createErrorReply(QDBusError::UnknownProperty, u"No property %1 here"_s.arg(name));
        // Get is declared to return a variant, so the value is wrapped again; sent bare, it would
        // carry its own type as the signature.
        return message.createReply(QVariant::fromValue(QDBusVariant(properties.value(name))));
    }
    // D-Bus allows a call to leave out its interface, and Perform accepts that. Only the root
    // object has it; elsewhere the call ends as an unknown method.
    if (node.kind == Node::Application && (interface.isEmpty() || interface == ApplicationInterface)
        && member == u"Perform"_s) {
        if (message.signature() != u"s"_s)
            return message.createErrorReply(QDBusError::InvalidArgs, u"Perform takes one string (s)"_s);
        return message.createReply(m_model.performDirectParameterCommand(arguments.at(0).toString()));
    }
    return message.createErrorReply(QDBusError::UnknownMethod, u"No method %1 here"_s.arg(member));
}
