#pragma once

#include <QOperatingSystemVersion>
#include <QWidget>

// The pale band behind the active navigation button of the control window. It is
// transparent unless coloured.
class RBButtonBackground final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RBButtonBackground)

public:
    explicit RBButtonBackground(QWidget *parent = nullptr);
    ~RBButtonBackground() override;

    bool coloured() const { return m_coloured; }
    // Does not redraw: the owner redraws once it has set every background.
    void setColoured(bool coloured);

    // The band's grey on a system: opaque white 0.85 on macOS before 10.10, else white
    // 0.4 at alpha 0.095 (every other system, this one included).
    static QColor bandColourFor(const QOperatingSystemVersion &system);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_coloured = false;
};
