#pragma once

#include "colour/FilteredTarget.h"
#include "colour/WarmthColour.h"
#include "effects/EffectRunnerDelegate.h"
#include "engine/RecordKeys.h"
#include "engine/StripIdentity.h"
#include "effects/RunningEffect.h"
#include "foundation/PlistValue.h"
#include "foundation/UserDefaults.h"
#include "foundation/WeakDelegate.h"
#include "foundation/AlertPresenter.h"
#include "panel/RenamePopover.h"
#include "panel/StripEngine.h"
#include "panel/StripOwner.h"
#include "panel/StripType.h"
#include "panel/StripViewTarget.h"

#include <QIcon>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QSlider>
#include <QTimer>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>

class ControlStripView;
class EffectRunner;
class QAbstractButton;
class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class RBColorWell;
class RBOnOffButton;
class RBSlider;
class whitenessSliderCell;

// The controller behind one control strip of the control window. It owns no view: the
// strip factory hands it the controls of its strip view, and the strip turns what the
// user does with them into engine commands for its lamp, zone, group, location or tag,
// applies the settings the engine reports back, plays effects and renames its target.
//
// Controls are optional: a template may leave any out. The four values
// ("brightness", "colour", "saturation", "warmth") are kept by the strip while their
// slider is missing, so that a strip with fewer sliders still sends whole settings.
//
// After the user works a control the strip is under embargo for 5 s: engine reports
// are not applied to it, so that the lamp's late echoes do not move the controls back.
// When the embargo lifts, the engine's current state is applied without acting.
//
// Main thread only. Timers and callbacks are the strip's own children and end with it.
class LampControlStrip final : public QObject,
                               public FilteredTarget,
                               public EffectRunnerDelegate,
                               public RenamePopoverDelegate,
                               public StripViewTarget,
                               public StripIdentity
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LampControlStrip)

public:
    // The tag of the strip's entry in the status-bar menu: a power toggle.
    static constexpr int StatusItemToggleTag = -27;
    static constexpr qint64 EmbargoMilliseconds = 5000;
    static constexpr int FirstEmbargoCheckMilliseconds = 5100;
    static constexpr int LaterEmbargoCheckMilliseconds = 2000;
    // A monotonic clock in milliseconds; tests give a fake one.
    using Clock = std::function<qint64()>;

    // When set, a group's power toggle also sends the group's settings.
    inline static const QString GroupOnOffChangesSettingsKey = QStringLiteral("groupOnOffChangesSettings");

    explicit LampControlStrip(const QString &stripID = QString(), QObject *parent = nullptr);
    ~LampControlStrip() override;

    // ---- wiring: each setter connects the control's user actions to the strip ----
    // Keeps `view` as the strip's view, becomes its target, and hands each control it
    // recognises (by tag, the colour well by class) to its setter below; the rename
    // control opens the rename pop-over. Controls of the wrong class are left out.
    // Values, images and tool tips are the caller's to set.
    void takeControlsFromView(ControlStripView *view);
    void setLabel(QLabel *label);
    void setGroupLabel(QWidget *indicator);
    void setOnOffButton(RBOnOffButton *button);
    void setBrightnessSlider(RBSlider *slider);
    void setColourSlider(QSlider *slider);
    // Keeps the whiteness slider, and its cell when that is a whitenessSliderCell.
    void setSatSlider(RBSlider *slider);
    void setWarmthSlider(RBSlider *slider);
    void setColourWell(RBColorWell *well);
    RBColorWell *getColourWell() const;
    void setEffectButton(QAbstractButton *button);
    void setSelectedButton(QCheckBox *box);
    QCheckBox *getSelectedButton() const;
    void setReNamePopover(WeakDelegate<RenamePopover> popover) { m_reNamePopover = popover; }
    void setReNameEditingField(QLineEdit *field);
    void setControlStripView(ControlStripView *view);
    ControlStripView *getControlStripView() const;
    // The view that holds the power button.
    QWidget *mainView() const;

    void setEngineRoom(WeakDelegate<StripEngine> engine) { m_engineRoom = engine; }
    void setOwner(WeakDelegate<StripOwner> owner) { m_owner = owner; }
    void setAlerts(WeakDelegate<AlertPresenter> alerts) { m_alerts = alerts; }
    // The settings that hold "groupOnOffChangesSettings" and "effects"; null means the
    // standard store.
    void setUserDefaults(UserDefaults *defaults) { m_userDefaults = defaults; }
    void setClock(Clock clock) { m_clock = std::move(clock); }

    // ---- identity ----
    QString getID() const override { return m_ID; }
    void setID(const QString &stripID) { m_ID = stripID; }
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }
    StripType type() const { return m_type; }
    // A zone has no power of its own: its strip's power button is disabled, and says so.
    void setType(StripType type);
    bool isGroup() const override { return isGroupKind(m_type); }
    int capabilities() const { return m_capabilities; }
    // Without the colour bit the whiteness slider is disabled, without the white
    // temperature bit the warmth slider; the well is told too.
    void setCapabilities(int capabilities);
    bool isSelected() const;
    void setSelected(bool selected);
    void showSelectedButton(bool shown);

    // ---- user actions ----
    // The one action of every control, and of the status-bar entry (a sender tagged
    // StatusItemToggleTag).
    void handleControl(QWidget *sender) override { handleSender(sender); }
    void handleSender(QObject *sender);
    // Immediate feedback while a throttled slider moves: recolours the well only.
    void unfilteredAction(QWidget *sender) override;
    void switchOn();
    void switchOff();
    // By kind: group, location or tag settings; other kinds do nothing.
    void sendSettingsToGroup(const PlistDict &settings, const QString &groupID);
    // "0" is all lamps; otherwise by kind.
    void groupOn(const QString &groupID, bool on);

    // ---- embargo and activation ----
    bool isUnderEmbargo() const { return m_embargo; }
    void imposeTemporaryEmbargo();
    void removeEmbargo();
    // The delay of the pending embargo check, or -1 when none is pending.
    int pendingEmbargoCheckMilliseconds() const;
    bool isActive() const { return m_engineRoom.get() != nullptr; }
    void deactivate();
    void reactivateWithEngineRoom(WeakDelegate<StripEngine> engine);

    // ---- reported settings ----
    void implementSettingsFromDictionary(const PlistDict &settings);
    // A script's change: moves the controls as implementSettingsFromDictionary() does,
    // and acts on a changed value as on the user's moving that control, embargo or not.
    void implementSettingsFromScript(const PlistDict &settings);
    void implementSettingsFromDictionaryWithoutActing(const PlistDict &settings);
    void implementSettingsFromDictionaryWithoutActingObservingEmbargo(const PlistDict &settings);
    void implementSettingsFromDictionaryWithTransitionTime(const PlistDict &settings);
    PlistDict getDictionary() const;
    PlistValue objectForKey(const QString &key) const;
    // Sets a control from code: nothing is sent.
    void setObjectForKey(const PlistValue &value, const QString &key);

    // ---- effects ----
    // Plays the last stored effect named `title`.
    void implementEffect(const QString &title, const QObject *sender = nullptr);
    // What a runner plays for a stored record; nothing, with a log line, for a record
    // that lacks what a runner needs.
    static std::optional<RunningEffect> unpackDefaultsEffect(const PlistDict &record);
    void stopEffect();
    void editEffects();
    bool isRunningEffect() const;
    EffectRunner *runner() const;
    int swirlButtonRotation() const { return m_swirlButtonRotation; }
    // Each step shows the next frame of the swirl on the effect button; once the effect
    // has stopped the button shows its own image again.
    void effectRunnerHasColourForUserInfo(const WarmthColour &colour, const QVariant &userInfo) override;
    // The effect button's menu, as the button opens it; the caller owns it.
    QMenu *newEffectMenu(QWidget *parent);

    // ---- renaming ----
    // Shows the rename pop-over at the strip's rename control, on the side where the
    // strip has the most room for it, or above the label when the strip has no such
    // control.
    void showReNamePopover();
    bool popoverShouldClose(RenamePopover *popover) override;
    void reName();
    bool popoverIsOpen() const;

    // ---- status-bar menu ----
    // Keeps the entry, tags it as a power toggle, connects it to the strip and gives it
    // the strip's icon, drawn again whenever a menu holding it is about to show.
    void setStatusBarMenuItem(QAction *item);
    QAction *statusBarMenuItem() const;
    // The 16 x 16 icon: empty when off, else a disc of the well's hue and saturation at
    // full brightness, as opaque as the well is bright.
    static QImage statusIconImage(bool on, const WarmthColour &wellColour, qreal devicePixelRatio = 1.0);

    // ---- strip view ----
    void viewDidBeginDragging() override;
    void viewDidMoveTo(QPointF mouse) override;
    void viewDidFinishDragging() override;
    void doubleClick(ControlStripView *view) override { static_cast<void>(view); }

private:
    enum Value { Brightness, Colour, Saturation, Warmth, ValueCount };
    // What a sender is to the strip.
    enum class Control { Other, Brightness, Hue, Whiteness, Warmth, Well, Power, Effect, StatusItem };
    struct ValueSlot {
        QPointer<QSlider> slider;
        double stored = 0.0;
    };

    UserDefaults &defaults() const;
    qint64 now() const { return m_clock(); }
    // The value as the slider holds it, or as kept without one.
    double value(Value which) const;
    void setValue(Value which, double value);
    static Value valueOfKey(const QString &key, bool *known);
    Control controlOf(const QObject *sender) const;
    static Control controlOfValue(Value which);
    static bool isValueControl(Control control);
    void handle(Control control);
    void setLabelText(const QString &text);
    WarmthColour wellColour() const;
    bool powerIsOn() const;
    void setPowerOn(bool on);

    PlistDict fullSettings() const;
    WarmthColour colourFromSliders() const;
    void slidersFollowWell();
    void wellFollowsSliders();
    void redrawPowerButton();
    // Tints the power button from the colour well, once however often both are set.
    void tintPowerButton();
    // The power button works for every kind but a zone.
    void showPowerOfKind();
    void routeLampControl(Control control, StripEngine &engine);
    void routeGroupControl(Control control, StripEngine &engine);
    void openEffectMenu();
    void applySettings(const PlistDict &settings);
    void applyEngineState();
    void connectSlider(QSlider *slider);
    void releaseControl(QObject *previous, QObject *next);
    void refreshStatusIcon();
    // The effect button as it is while no effect plays.
    void showNoEffect();

    QString m_ID;
    StripType m_type = StripType::None;
    int m_capabilities = 7;
    int m_tag = 0;
    bool m_embargo = false;
    qint64 m_embargoUntil = 0;
    int m_swirlButtonRotation = 0;
    std::array<ValueSlot, ValueCount> m_values;

    QPointer<QLabel> m_label;
    QPointer<QWidget> m_groupLabel;
    QPointer<RBOnOffButton> m_onoffButton;
    QPointer<RBColorWell> m_colourWell;
    QPointer<whitenessSliderCell> m_satSliderCell;
    QPointer<QAbstractButton> m_effectButton;
    // The effect button's own image, shown while no effect plays.
    QIcon m_effectButtonIcon;
    QPointer<QAbstractButton> m_reNameButton;
    QPointer<QCheckBox> m_selectedButton;
    QPointer<ControlStripView> m_controlStripView;
    QPointer<QLineEdit> m_reNameEditingField;
    QPointer<QAction> m_statusBarMenuItem;
    QMetaObject::Connection m_reNameFieldConnection;
    bool m_powerWithoutButton = false;
    QString m_labelText;

    WeakDelegate<StripEngine> m_engineRoom;
    WeakDelegate<StripOwner> m_owner;
    WeakDelegate<AlertPresenter> m_alerts;
    WeakDelegate<RenamePopover> m_reNamePopover;
    QPointer<UserDefaults> m_userDefaults;
    QPointer<EffectRunner> m_runner;
    QTimer m_embargoCheck;
    Clock m_clock;
};
