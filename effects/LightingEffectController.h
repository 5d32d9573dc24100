#pragma once

#include "colour/ColourPickerInterface.h"
#include "colour/FilteredTarget.h"
#include "colour/PopoverInterface.h"
#include "effects/CycleLength.h"
#include "effects/EffectRunnerDelegate.h"
#include "effects/RunningEffect.h"
#include "foundation/PlistValue.h"
#include "foundation/WeakDelegate.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class ColourDropCentre;
class EffectNodeSlider;
class EffectRep;
class EffectRunner;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class RBColorWell;
class ValueSlider;
struct ColourDrop;

// The effect editor: a name field, the cycle-length slider with its read-out, the
// transition-width slider, the blend-mode pop-up, the loop check box, the effect bar
// with its row of node markers, buttons that add and remove nodes, and a preview well
// that plays the effect while it is edited. The effects window shows it in a sheet,
// fills it from a stored record or with defaults, and takes the finished record.
//
// Main thread only.
class LightingEffectController final : public QWidget, public FilteredTarget, public EffectRunnerDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LightingEffectController)

public:
    // The bar's place in the marker area; markers stand on its top edge.
    static constexpr int BarX = 20;
    static constexpr int BarY = 34;
    static constexpr int BarWidth = 400;
    static constexpr int BarHeight = 24;
    // The highest position a cycle slider takes (24 hours).
    static constexpr double LongestCyclePosition = 2.0;

    // Drops are heard from `centre`, the default centre when none is given.
    explicit LightingEffectController(QWidget *parent = nullptr, ColourDropCentre *centre = nullptr);
    ~LightingEffectController() override;

    // A new effect: no name, "21 s", transitions 0.5, "RGB", looping, one white node at
    // the left end, a new identifier; the preview plays it.
    void implementDefaultSettings();
    // Fills the editor from a stored record; its "cyclelength" is not read, the length
    // follows from "cyclesliderposition".
    void implementDefaultsDictionary(const PlistDict &record);
    // The record of the editor's current state, in the current form.
    PlistDict getArchivedEffect();
    // What the preview plays: the current state with the identifier (made when there
    // is none).
    RunningEffect getEffect();
    // The local time as 14 digits, "yyyyMMddhhmmss", moved on past any identifier
    // already given in this run.
    static QString getNewID();

    // Every control's and every marker's action.
    void handleControl(QWidget *sender) override;
    // Adds a white node: with c markers, at c × 0.05 + 0.5, else from 0 on in steps of
    // 0.05, always below 1.
    void addNodeMenuItem();
    // Removes the node furthest right.
    void subtractNodeMenuItem();
    // A marker at `position` (taken within [0, 1)) with `colour`.
    EffectNodeSlider *addSliderAtWithColour(double position, const WarmthColour &colour);
    void removeSlider(EffectNodeSlider *slider);
    void removeNodeSliders();
    // The markers, sorted in place by position, ascending.
    const QList<EffectNodeSlider *> &arrayOfNodes();
    static double positionForNewNode(qsizetype markerCount);

    void effectRunnerHasColourForUserInfo(const WarmthColour &colour, const QVariant &userInfo) override;
    void receiveColourDroppedNotification(QObject *object, const ColourDrop &drop);
    // The sheet stopped being the active window: the preview stops until the next change.
    void windowDidResignKey();

    void setPopover(WeakDelegate<PopoverInterface> popover);
    void setColourPicker(WeakDelegate<ColourPickerInterface> picker);

    // The controls, for the sheet and for tests.
    QLineEdit *effectNameField() const { return m_effectNameField; }
    ValueSlider *transitionSlider() const { return m_transitionSlider; }
    ValueSlider *cycleTimeSlider() const { return m_cycleTimeSlider; }
    QLabel *cycleTimeDisplay() const { return m_cycleTimeDisplay; }
    QComboBox *transitionMode() const { return m_transitionMode; }
    QCheckBox *loops() const { return m_loops; }
    QWidget *editorView() const { return m_editorView; }
    EffectRep *repView() const { return m_repView; }
    RBColorWell *preview() const { return m_preview; }
    EffectRunner *runner() const { return m_runner; }
    const QString &effectID() const { return m_effectID; }
    const CycleLength &cycleLength() const { return m_cycleLength; }

protected:
    void changeEvent(QEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void buildInterface();
    // The cycle slider's step: the read-out and the length, then the preview restarts,
    // looping whatever the check box says.
    void cycleSliderChanged();
    void refreshBarNodes();
    void restartPreview(bool forceLoops = false);
    void startPreviewRunner();
    void playInPreview(const RunningEffect &effect);
    QString selectedMode() const;

    QLineEdit *m_effectNameField = nullptr;
    ValueSlider *m_transitionSlider = nullptr;
    ValueSlider *m_cycleTimeSlider = nullptr;
    QLabel *m_cycleTimeDisplay = nullptr;
    QComboBox *m_transitionMode = nullptr;
    QCheckBox *m_loops = nullptr;
    QWidget *m_editorView = nullptr;
    EffectRep *m_repView = nullptr;
    RBColorWell *m_preview = nullptr;
    QPushButton *m_addNode = nullptr;
    QPushButton *m_removeNode = nullptr;
    QList<EffectNodeSlider *> m_nodeSliders;
    QString m_effectID;
    EffectRunner *m_runner = nullptr;
    WeakDelegate<ColourPickerInterface> m_colourPicker;
    WeakDelegate<PopoverInterface> m_popover;
    CycleLength m_cycleLength;
};
