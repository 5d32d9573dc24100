#pragma once

#include <QHash>
#include <QWidget>

#include <array>

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QSlider;
class RBColorWell;

// The schedule editor's controls, as the editor and its layout controller reach them.
// The view owns them all.
struct ScheduleEditorControls
{
    QLineEdit *name = nullptr;
    QLineEdit *onTime = nullptr;
    QLabel *onTimeLabel = nullptr;
    QLabel *onTimeHelpLabel = nullptr;
    QLineEdit *offTime = nullptr;
    QLabel *offTimeLabel = nullptr;
    QLabel *offTimeHelpLabel = nullptr;
    QLabel *timeMessage = nullptr; // why a marked time field holds no time of day
    std::array<QCheckBox *, 7> weekdays{}; // Monday first
    QComboBox *actionPopup = nullptr;      // items tagged with the kinds 0..8
    QComboBox *lampPopup = nullptr;        // the target pop-up
    QLabel *lampLabel = nullptr;
    QComboBox *effectPopup = nullptr;
    QLabel *effectLabel = nullptr;
    QCheckBox *colourBrightness = nullptr;
    QCheckBox *vary = nullptr;
    QCheckBox *linkSunriseSunset = nullptr;
    QSlider *brightness = nullptr; // 0..255
    QSlider *colour = nullptr;     // hue, 0..65535
    QSlider *saturation = nullptr; // whiteness, 0..255 (255 white)
    QSlider *warmth = nullptr;     // 9000 minus kelvin, 0..6500
    RBColorWell *colourWell = nullptr;
    QLabel *colourLabel = nullptr;
    QLabel *brightnessLabel = nullptr;
    QLabel *saturationLabel = nullptr;
    QLabel *warmthLabel = nullptr;
    QFrame *colourBezel = nullptr;
};

// The view of the schedule editor, the content of its pop-over.
class ScheduleEditorView final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ScheduleEditorView)

public:
    static constexpr QSize ContentSize{347, 378};

    explicit ScheduleEditorView(QWidget *parent = nullptr);
    ~ScheduleEditorView() override;

    const ScheduleEditorControls &controls() const { return m_controls; }
    // Takes the colour well out of the editor for good.
    void removeColourWell();
    // The Action pop-up's item tagged `kind`, or -1.
    int indexOfKind(int kind) const;
    // The tag of the Action pop-up's selected item, or -1.
    int selectedKind() const;

    // Marks a time field as holding no time of day and says why beneath the times; an
    // empty `why` takes the mark away, as typing in the field does.
    void markTime(QLineEdit *field, const QString &why);
    bool isMarked(const QLineEdit *field) const { return m_timeMarks.contains(field); }

private:
    void showTimeMessage();

    ScheduleEditorControls m_controls;
    QHash<const QLineEdit *, QAction *> m_timeMarks;
};
