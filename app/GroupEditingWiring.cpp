/*
 * Connects the making and editing of groups, locations and tags to their controller by running one
 * table of three rows through one loop. Each row supplies the wording, the names of two pop-overs
 * and the controller methods behind them. The loop fills both pop-overs, then adds the row's
 * entries to the Lamps menu if there is a menu bar.
 */
#include "app/GroupEditingWiring.h"

#include "app/NamingPopoverView.h"
#include "app/PopoverSet.h"
#include "panel/ManualController.h"

#include <QMenu>
#include <QMenuBar>

using namespace Qt::StringLiterals;

namespace {

using Close = void (ManualController::*)(const QAbstractButton *);
using Start = void (ManualController::*)();

// Pointers to members let the loop call the right controller method for each kind without a
// switch. A new kind needs a complete row, since the loop calls the menu getters without testing
// them.
struct Kind {
    StripType type;
    QString noun; // capitalised, as in the menu
    QString makeField;
    QString editField;
    Start make;
    Close makeClose;
    Close editClose;
    QMenu *(ManualController::*editMenu)() const;
    QMenu *(ManualController::*deleteMenu)() const;
};

// The view is put in under the field's name, and the pop-over is then fetched by that same name,
// so a row's string must be one that PopoverSet knows. The controller is the connection's context,
// so the lambda's reference to it is not used after it is destroyed.
void wirePopover(ManualController &controller, PopoverSet &popovers, const QString &field, NamingPopoverView *view,
                 StripType type, bool editing, Close close)
{
    popovers.setContentView(field, view);
    AppPopover *popover = popovers.popover(field);
    controller.setNamingPopover(type, editing, popover, popover, view->nameField());
    QObject::connect(view, &NamingPopoverView::closeRequested, &controller,
                     [&controller, close](const QAbstractButton *sender) { (controller.*close)(sender); });
}

} // namespace

void wireGroupEditing(ManualController &controller, PopoverSet &popovers, QMenuBar *menuBar)
{
    const Kind kinds[] = {
        {StripType::Group, u"Group"_s, u"makeGroupPopover"_s, u"editGroupPopover"_s, &ManualController::makeGroupStep1,
         &ManualController::makeGroupPopoverClose, &ManualController::editGroupPopoverClose,
         &ManualController::editGroupMenu, &ManualController::deleteGroupMenu},
        {StripType::Location, u"Location"_s, u"makeLocationPopover"_s, u"editLocationPopover"_s,
         &ManualController::makeLocationStep1, &ManualController::makeLocationPopoverClose,
         &ManualController::editLocationPopoverClose, &ManualController::editLocationMenu,
         &ManualController::deleteLocationMenu},
        {StripType::Tag, u"Tag"_s, u"makeTagPopover"_s, u"editTagPopover"_s, &ManualController::makeTagStep1,
         &ManualController::makeTagPopoverClose, &ManualController::editTagPopoverClose,
         &ManualController::editTagMenu, &ManualController::deleteTagMenu},
    };
    // Without a menu bar the pop-overs are still wired; just the menu is left out.
    QMenu *lamps = menuBar ? menuBar->addMenu(u"Lamps"_s) : nullptr;
    // The engine learns groups, locations and tags between builds too.
    if (lamps)
        QObject::connect(lamps, &QMenu::aboutToShow, &controller, &ManualController::fillMembershipMenus);
    for (const Kind &kind : kinds) {
        const QString noun = kind.noun.toLower();
        wirePopover(controller, popovers, kind.makeField,
                    new NamingPopoverView(u"Tick the lamps for the new %1 and name it:"_s.arg(noun), u"Make"_s),
                    kind.type, false, kind.makeClose);
        wirePopover(controller, popovers, kind.editField,
                    new NamingPopoverView(u"Tick the lamps of the %1:"_s.arg(noun), u"Save"_s), kind.type, true,
                    kind.editClose);
        if (!lamps)
            continue;
        // The menu is empty for the first kind, so separators stand between the kinds and not at
        // the top.
        if (!lamps->isEmpty())
            lamps->addSeparator();
        lamps->addAction(u"New %1…"_s.arg(kind.noun), &controller, kind.make);
        // The edit and delete menus come from the controller and are merely titled and hung in
        // here; addMenu() does not take ownership of them.
        QMenu *edit = (controller.*kind.editMenu)();
        edit->setTitle(u"Edit %1"_s.arg(kind.noun));
        lamps->addMenu(edit);
        QMenu *remove = (controller.*kind.deleteMenu)();
        remove->setTitle(u"Delete %1"_s.arg(kind.noun));
        lamps->addMenu(remove);
    }
}
