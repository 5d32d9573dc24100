#pragma once

#include <QWidget>

// The grip by which a strip is dragged: rows of dots across its longer side. It takes
// no mouse press itself, so that the press reaches the strip view, which runs the
// drag.
class StripDragHandle final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StripDragHandle)

public:
    explicit StripDragHandle(QWidget *parent = nullptr);
    ~StripDragHandle() override;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};
