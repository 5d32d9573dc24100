/*
 * Puts a name field into the pop-over it is given and passes showing and closing on to it. Before
 * closing, the pop-over asks the delegate through the callback installed here.
 */
#include "app/RenamePopoverView.h"

#include "colour/AppPopover.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

RenamePopoverView::RenamePopoverView(AppPopover *popover, QObject *parent)
    : QObject(parent)
    , m_popover(popover)
{
    if (!popover)
        return;
    auto *view = new QWidget;
    view->setObjectName(u"reNameView"_s);
    auto *column = new QVBoxLayout(view);
    column->setContentsMargins(10, 10, 10, 10);
    column->addWidget(new QLabel(u"New name:"_s, view));
    m_field = new QLineEdit(view);
    m_field->setAccessibleName(u"New name"_s);
    column->addWidget(m_field);
    column->addStretch(1);
    popover->setContentView(view);
    popover->setShouldClose([this](AppPopover *) {
        // Looked up at each request, so a delegate set after construction counts at once. With
        // none, the pop-over may close.
        RenamePopoverDelegate *delegate = m_delegate.get();
        return delegate ? delegate->popoverShouldClose(this) : true;
    });
}

RenamePopoverView::~RenamePopoverView()
{
    // The callback captures this object, so it has to be removed from a pop-over that lives
    // longer.
    if (m_popover)
        m_popover->setShouldClose({});
}

void RenamePopoverView::close()
{
    if (m_popover)
        m_popover->performClose();
}

bool RenamePopoverView::isShown() const { return m_popover && m_popover->isShown(); }

void RenamePopoverView::showRelativeToRectOfViewPreferredEdge(const QRectF &rect, QWidget *view, Qt::Edge edge)
{
    if (!m_popover)
        return;
    m_popover->showRelativeToRectOfViewPreferredEdge(rect, view, edge);
    if (m_field) {
        // Done once the pop-over is up; with the whole text selected, typing replaces the old
        // name.
        m_field->setFocus(Qt::PopupFocusReason);
        m_field->selectAll();
    }
}
