/*
 * Handles a strip's renaming, its status-bar menu entry and the dragging of its view. A rename
 * starts in showReNamePopover, which fills the shared edit field, and is committed in
 * popoverShouldClose, which calls reName to update the label, the engine and the owner's lamp
 * list. The status entry's icon is redrawn from the strip's power state and well colour whenever a
 * menu holding it is about to show. Drag events are passed straight to the owner.
 */
#include "panel/LampControlStrip.h"

#include "foundation/Log.h"
#include "panel/ControlStripView.h"

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>

#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;

namespace {

const QString LegacyTitle = u"Legacy functionality"_s;
const QString LegacyText =
    u"Tags used to be part of the LIFX API, and earlier versions of Glowmere used them (they were called "
    "'groups' in earlier versions of Glowmere). But on the bulbs they're now deprecated (they work at the "
    "moment but are now undocumented) in favour of the newer 'Groups' and 'Locations', so Glowmere will show "
    "tags for legacy reasons but won't be able to add new ones or change existing ones."_s;

// The side of `control` with the most room inside `view`, which holds it.
Qt::Edge roomiestSide(const QWidget *control, const QWidget *view)
{
    // QRect::right() and bottom() name the last pixel inside, hence the extra 1 below. In a view
    // 200 wide, a button at x 150 with width 20 has right() 169, which leaves 30 on the right
    // against 150 on the left.
    const QRect frame(control->mapTo(view, QPoint(0, 0)), control->size());
    const std::array<std::pair<int, Qt::Edge>, 4> room{{
        {frame.top(), Qt::TopEdge},
        {view->width() - 1 - frame.right(), Qt::RightEdge},
        {view->height() - 1 - frame.bottom(), Qt::BottomEdge},
        {frame.left(), Qt::LeftEdge},
    }};
    // On a tie max_element returns the first entry, so the order of preference is top, right,
    // bottom, left.
    return std::max_element(room.begin(), room.end(), [](const auto &a, const auto &b) { return a.first < b.first; })
        ->second;
}

} // namespace

// ---- renaming ----

void LampControlStrip::showReNamePopover()
{
    // Tag strips cannot be renamed: they get the explanation, or a log line without a presenter,
    // and the popover stays closed.
    if (m_type == StripType::Tag) {
        if (AlertPresenter *alerts = m_alerts.get())
            alerts->runModalAlert(LegacyTitle, LegacyText, {u"OK"_s});
        else
            logLine(u"%1: %2"_s.arg(LegacyTitle, LegacyText));
        return;
    }
    RenamePopover *popover = m_reNamePopover.get();
    // Fallback anchor for a strip whose rename button is missing or lies outside the strip view;
    // roomiestSide can only map a button that the view contains.
    QWidget *anchor = m_label ? static_cast<QWidget *>(m_label) : mainView();
    Qt::Edge side = Qt::TopEdge;
    // At the control that opened it, without covering the strip's neighbours or the
    // window's bars where the strip has room.
    if (m_reNameButton && m_controlStripView && m_controlStripView->isAncestorOf(m_reNameButton)) {
        anchor = m_reNameButton;
        side = roomiestSide(m_reNameButton, m_controlStripView);
    }
    if (!popover || !m_reNameEditingField || !anchor)
        return;
    m_reNameEditingField->setText(m_labelText);
    // Drops the connection of an earlier opening, so that Return is handled once however often the
    // popover was shown.
    disconnect(m_reNameFieldConnection);
    // Return only closes the popover. The new name is taken over in popoverShouldClose, so no
    // rename belongs here.
    m_reNameFieldConnection = connect(m_reNameEditingField, &QLineEdit::returnPressed, this, [this] {
        if (RenamePopover *shown = m_reNamePopover.get())
            shown->close();
    });
    popover->setDelegate(this);
    popover->showRelativeToRectOfViewPreferredEdge(QRectF(anchor->rect()), anchor, side);
}

bool LampControlStrip::popoverShouldClose(RenamePopover *popover)
{
    disconnect(m_reNameFieldConnection);
    // Acts only for this strip's own popover. An empty or unchanged text counts as no rename, yet
    // the popover may still close.
    if (popover && popover == m_reNamePopover.get() && m_reNameEditingField) {
        const QString text = m_reNameEditingField->text();
        if (!text.isEmpty() && text != m_labelText) {
            reName();
            // Cleared only after reName, which reads the name from this same field.
            m_reNameEditingField->clear();
        }
    }
    return true;
}

void LampControlStrip::reName()
{
    if (!m_reNameEditingField)
        return;
    const QString name = m_reNameEditingField->text();
    // The strip's label changes first and regardless of the engine, so it takes the new name even
    // when none is set.
    setLabelText(name);
    if (StripEngine *engine = m_engineRoom.get()) {
        switch (m_type) {
        case StripType::Group:
            engine->renameGroupNewName(m_ID, name);
            break;
        case StripType::Location:
            engine->renameLocationNewName(m_ID, name);
            break;
        case StripType::Tag:
            // Tags can no longer be changed on the lamps.
            break;
        case StripType::Zone:
            // A zone has no name on the lamp: the new name stays on the strip.
            break;
        // A strip without a type is treated as a lamp.
        case StripType::None:
        case StripType::Lamp:
            engine->renameLampNewName(m_ID, name);
            break;
        }
    }
    // Comes after the label and the engine have been given the new name, so the list is rebuilt
    // last.
    if (StripOwner *owner = m_owner.get())
        owner->populateLampsPopUp();
}

bool LampControlStrip::popoverIsOpen() const
{
    const RenamePopover *popover = m_reNamePopover.get();
    return popover && popover->isShown();
}

// ---- status-bar menu ----

void LampControlStrip::setStatusBarMenuItem(QAction *item)
{
    // Must run before the assignment, while the member still refers to the previous entry. A null
    // item just detaches the strip.
    releaseControl(m_statusBarMenuItem, item);
    m_statusBarMenuItem = item;
    if (!item)
        return;
    item->setProperty("tag", StatusItemToggleTag);
    connect(item, &QAction::triggered, this, [this, item] { handleSender(item); });
    // Only menus that already hold the item are connected, so it has to be added to its menu
    // before this call.
    const QList<QObject *> holders = item->associatedObjects();
    for (QObject *holder : holders) {
        // The status menu outlives the builds, and a recycled strip is given a new entry
        // in it at each: one connection per menu.
        if (auto *menu = qobject_cast<QMenu *>(holder))
            connect(menu, &QMenu::aboutToShow, this, &LampControlStrip::refreshStatusIcon, Qt::UniqueConnection);
    }
    refreshStatusIcon();
}

void LampControlStrip::refreshStatusIcon()
{
    if (!m_statusBarMenuItem)
        return;
    // Uses the highest pixel ratio among the widgets showing the entry, and at least 1, to keep
    // the icon sharp on the densest screen.
    qreal ratio = 1.0;
    for (QObject *holder : m_statusBarMenuItem->associatedObjects()) {
        if (auto *widget = qobject_cast<QWidget *>(holder))
            ratio = std::max(ratio, widget->devicePixelRatioF());
    }
    m_statusBarMenuItem->setIcon(QIcon(QPixmap::fromImage(statusIconImage(powerIsOn(), wellColour(), ratio))));
}

QImage LampControlStrip::statusIconImage(bool on, const WarmthColour &wellColour, qreal devicePixelRatio)
{
    // A ratio of 2 gives a 32 by 32 pixel image that is still painted in 16 by 16 units; zero or
    // negative ratios count as 1.
    const qreal ratio = devicePixelRatio > 0.0 ? devicePixelRatio : 1.0;
    QImage image(QSize(16, 16) * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    // A strip that is off gets a fully transparent image of the same size rather than no icon.
    if (!on)
        return image;
    // QColor::fromHsvF accepts only 0 to 1, so components slightly outside are pulled in.
    const auto unit = [](float component) { return std::clamp(static_cast<double>(component), 0.0, 1.0); };
    // Brightness goes into the alpha channel while the HSV value stays at 1: a lamp at 0.5 shows
    // as a half-transparent disc, not a darker one.
    const QColor fill = QColor::fromHsvF(unit(wellColour.hueComponent()), unit(wellColour.saturationComponent()), 1.0,
                                         unit(wellColour.brightnessComponent()));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawEllipse(QRectF(0, 0, 16, 16));
    return image;
}

// ---- strip view ----

void LampControlStrip::viewDidBeginDragging()
{
    if (StripOwner *owner = m_owner.get())
        owner->viewDidBeginDragging();
}

void LampControlStrip::viewDidMoveTo(QPointF mouse)
{
    if (StripOwner *owner = m_owner.get())
        owner->changePositionOfStripBasedOnPoint(this, mouse);
}

void LampControlStrip::viewDidFinishDragging()
{
    if (StripOwner *owner = m_owner.get())
        owner->viewDidFinishDragging();
}
