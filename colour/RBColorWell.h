#pragma once

#include "colour/ActionFilter.h"
#include "colour/ColourPickerInterface.h"
#include "colour/FilteredTarget.h"
#include "colour/PopoverInterface.h"
#include "colour/WarmthColour.h"
#include "engine/LampCapabilities.h"
#include "foundation/UserDefaults.h"
#include "foundation/WeakDelegate.h"

#include <QPixmap>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QMimeData;

// The round colour control. It shows a colour that carries a white temperature; a
// click opens the shared colour picker in its pop-over; the scroll wheel dims and
// brightens the colour; the colour can be dragged out and dropped in. Changes from the
// picker and the wheel reach the filtered target through the 0.1-second coalescer, a
// dropped colour at once.
//
// Not final: the effect editor's node markers derive from it and hand part of their
// mouse handling back to it.
class RBColorWell : public QWidget, public ColourPickerDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RBColorWell)

public:
    // The private drag type: an archived colour, which keeps the white temperature.
    // Only colour wells read it; others read Qt's standard colour type, which the
    // well offers too.
    static QString qvColorPboardType();
    // The side length of the drag image.
    static constexpr int SwatchSize = 15;
    // How fast the scroll wheel dims a well.
    inline static const QString ScrollSpeedKey = QStringLiteral("scrollToDimTrackingSpeed");
    // Other than 0: the strips and the schedule editor go without colour wells, with
    // their sliders only.
    inline static const QString ColourPickerTypeKey = QStringLiteral("colourPickerType");

    explicit RBColorWell(QWidget *parent = nullptr);
    ~RBColorWell() override;

    // The colour as stored: without the colour capability, a grey of the colour's
    // brightness that keeps its temperature.
    void setColor(const WarmthColour &colour);
    const WarmthColour &color() const { return m_color; }

    // Only HueAndSaturation is tested. A new well has every capability.
    void setCapabilities(LampCapabilities capabilities) { m_capabilities = capabilities; }
    LampCapabilities capabilities() const { return m_capabilities; }

    // The receiver of handleControl(); may be empty, and may go away at any time.
    void setFilteredTarget(WeakDelegate<FilteredTarget> target) { m_filteredTarget = target; }
    FilteredTarget *filteredTarget() const { return m_filteredTarget.get(); }
    // The shared pop-over and the shared picker it holds, given by the well's owner.
    void setPopover(WeakDelegate<PopoverInterface> popover) { m_popover = popover; }
    void setColourPicker(WeakDelegate<ColourPickerInterface> picker) { m_colourPicker = picker; }
    // The settings that hold "scrollToDimTrackingSpeed"; null means the standard store.
    void setUserDefaults(UserDefaults *defaults) { m_userDefaults = defaults; }

    ActionFilter *actionFilter() const { return m_actionFilter; }

    // The picker's report: the colour is taken and passed on through the coalescer.
    void userHasPickedColor(const WarmthColour &colour) override;
    // Reports a change through the coalescer.
    void handleChange();
    // handleControl() with this well to the filtered target, at once.
    void fireFilteredAction();
    // Sets the shared picker to this well's colour and shows it beside the well.
    void showThePopover();

    // The colour's hue, saturation, brightness and alpha in device RGB, without
    // temperature; a CMYK colour is read through its calibrated-RGB conversion.
    static WarmthColour newColorWithNSCalibratedRGBColorSpace(const WarmthColour &colour);
    static std::optional<WarmthColour> colourUsingArchivedColour(const QByteArray &archive);
    // A 15 x 15 image filled with the well's colour.
    QPixmap swatch() const;
    // What a drag out of the well carries: Qt's standard colour type, then the private
    // type with the archived colour (which gives the well's colour 3500 K when it had
    // no temperature).
    std::unique_ptr<QMimeData> dragData();
    // Takes a dropped colour, preferring the private type; answers whether the drop
    // was taken. A dropped colour is reported at once.
    bool performDragOperation(const QMimeData &mime);

    // Properties the well keeps for its owner and never uses itself.
    using Action = std::function<void(RBColorWell *sender)>;
    void setViewTag(const QVariant &tag) { m_viewTag = tag; }
    QVariant viewTag() const { return m_viewTag; }
    void setTarget(QObject *target) { m_target = target; }
    QObject *target() const { return m_target; }
    void setAction(Action action) { m_action = std::move(action); }
    const Action &action() const { return m_action; }

    QSize sizeHint() const override;

Q_SIGNALS:
    // The stored colour changed (by code or by the user).
    void colorChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
#if QT_CONFIG(wheelevent)
    void wheelEvent(QWheelEvent *event) override;
#endif
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

    // Runs the drag of the well's colour that a press at `pressPosition` began.
    virtual void startDrag(QPoint pressPosition);

private:
    float scrollToDimTrackingSpeed() const;
    void takeDroppedColour(const WarmthColour &colour);

    ActionFilter *m_actionFilter;
    WeakDelegate<FilteredTarget> m_filteredTarget;
    WeakDelegate<PopoverInterface> m_popover;
    WeakDelegate<ColourPickerInterface> m_colourPicker;
    QPointer<UserDefaults> m_userDefaults;
    WarmthColour m_color;
    LampCapabilities m_capabilities = colourLampCapabilities;
    // 1 from a press until the release that completes a click, else 0.
    int m_clickstep = 0;
    QPoint m_pressPosition;
    bool m_dragPending = false; // a press that may still become a drag
    QVariant m_viewTag;
    QPointer<QObject> m_target;
    Action m_action;
};
