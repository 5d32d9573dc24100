#pragma once

#include "panel/RenamePopover.h"

#include <QObject>
#include <QPointer>

class AppPopover;
class QLineEdit;

// The strips' shared rename pop-over: the name field in the pop-over made for it at
// start. Return in the field, or a click outside, closes it after its delegate (the
// strip being renamed) has had its say.
class RenamePopoverView final : public QObject, public RenamePopover
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RenamePopoverView)

public:
    // Fills `popover` with the name field.
    explicit RenamePopoverView(AppPopover *popover, QObject *parent = nullptr);
    ~RenamePopoverView() override;

    QLineEdit *editingField() const { return m_field; }

    void setDelegate(WeakDelegate<RenamePopoverDelegate> delegate) override { m_delegate = delegate; }
    void close() override;
    bool isShown() const override;
    void showRelativeToRectOfViewPreferredEdge(const QRectF &rect, QWidget *view, Qt::Edge edge) override;

private:
    QPointer<AppPopover> m_popover;
    QPointer<QLineEdit> m_field;
    WeakDelegate<RenamePopoverDelegate> m_delegate;
};
