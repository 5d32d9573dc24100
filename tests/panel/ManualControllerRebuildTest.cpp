// Rebuilds of the panel, with recycled strips and with new ones, leave behind no
// objects and no connections: what the panel holds after many rebuilds is what it held
// after the first.
#include "tests/panel/PanelFixture.h"

#include <QAction>
#include <QMenu>
#include <QMetaMethod>
#include <QSignalSpy>

using namespace PanelTest;
using namespace Qt::StringLiterals;

namespace {

// QObject::receivers() is protected and takes the signal as SIGNAL() writes it.
struct ReceiverCount : QObject {
    using QObject::receivers;
};

// Adds up the receivers of every signal the object has, inherited ones included, because the
// method count covers the base classes too.
int connectionsTo(const QObject *sender)
{
    int count = 0;
    const QMetaObject *meta = sender->metaObject();
    for (int i = 0; i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        if (method.methodType() != QMetaMethod::Signal)
            continue;
        // SIGNAL() puts a code digit before the signature, and receivers() expects it. Without the
        // digit it would not recognise the signal.
        const QByteArray signal = QByteArray::number(QSIGNAL_CODE) + method.methodSignature();
        // The using declaration makes the protected member accessible, but the pointer still
        // belongs to QObject, so it can be called on any object.
        count += (sender->*&ReceiverCount::receivers)(signal.constData());
    }
    return count;
}

struct Holdings {
    qsizetype objects = 0;
    int connections = 0;
    qsizetype statusEntries = 0;
    bool operator==(const Holdings &) const = default;
};

// Lets a failed comparison show the three counts in words. GoogleTest finds it because it is in
// the same namespace as the struct.
void PrintTo(const Holdings &held, std::ostream *out)
{
    *out << held.objects << " objects, " << held.connections << " connections, " << held.statusEntries
         << " status entries";
}

using ManualControllerRebuildTest = PanelFixture;

TEST_F(ManualControllerRebuildTest, RebuildsKeepTheObjectsAndConnectionsOfTheFirst)
{
    ASSERT_TRUE(addLampsAndWait(SimFleet::makeLamps(4, 1, 8)));
    showOnly({ManualController::Lamps, ManualController::Groups, ManualController::Locations,
              ManualController::Tags, ManualController::All});
    controller->setUp();
    ASSERT_TRUE(controller->isSetUp());

    const auto holdings = [this] {
        // The menus are listed as roots of their own, so that entries piling up in them are
        // counted as well.
        QList<QObject *> roots{window.get(), controller.get(), controller->statusMenu()};
        for (QMenu *menu : {controller->editGroupMenu(), controller->deleteGroupMenu(), controller->editLocationMenu(),
                            controller->deleteLocationMenu(), controller->editTagMenu(), controller->deleteTagMenu()})
            roots.append(menu);
        Holdings held;
        for (QObject *root : std::as_const(roots)) {
            QList<QObject *> objects = root->findChildren<QObject *>();
            // findChildren() goes through all levels but leaves out the root itself.
            objects.append(root);
            held.objects += objects.size();
            for (const QObject *object : std::as_const(objects))
                held.connections += connectionsTo(object);
        }
        held.statusEntries = controller->statusMenu()->actions().size();
        return held;
    };

    for (const bool recycle : {true, false}) {
        SCOPED_TRACE(recycle ? "recycling" : "new strips");
        controller->refreshSetUpUsingRecycling(recycle);
        QCoreApplication::processEvents();
        // The baseline is taken after one rebuild in the same mode, so a difference between the
        // modes does not count as growth. One object left behind by each rebuild would show as
        // five more at the end.
        const Holdings first = holdings();
        for (int rebuild = 0; rebuild < 5; ++rebuild)
            controller->refreshSetUpUsingRecycling(recycle);
        QCoreApplication::processEvents();
        EXPECT_EQ(holdings(), first);
    }

    // Opening the status menu draws each entry's icon once, however many builds the
    // strip has been through.
    for (int rebuild = 0; rebuild < 3; ++rebuild)
        controller->refreshSetUpUsingRecycling(true);
    QAction *entry = controller->collection().first()->statusBarMenuItem();
    ASSERT_NE(entry, nullptr);
    // Attached after the rebuilds, so it sees only the redrawing caused by opening the menu.
    QSignalSpy redrawn(entry, &QAction::changed);
    // Emitting the signal stands for opening the menu, with no popup on the screen. A connection
    // added by each rebuild would redraw the icon several times here.
    Q_EMIT controller->statusMenu()->aboutToShow();
    EXPECT_EQ(redrawn.count(), 1);
}

} // namespace
