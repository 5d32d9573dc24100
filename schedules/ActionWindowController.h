#pragma once

#include <QObject>

class QWidget;
class ScheduleEditorView;
class UserDefaults;

// Shows and hides the schedule editor's controls to suit the kind of schedule chosen in
// its Action pop-up, fills the effect pop-up for an effect schedule, and keeps the
// target pop-up and the kind consistent: a preset target chooses the preset kind, and
// a lamp or group target is refused while the preset kind is chosen.
class ActionWindowController final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ActionWindowController)

public:
    // `defaults` holds the stored effects; both must outlive this object.
    ActionWindowController(ScheduleEditorView &view, const UserDefaults &defaults, QObject *parent = nullptr);
    ~ActionWindowController() override;

    // The Action pop-up, the target pop-up or the colour-and-brightness box changed.
    void handleControl(QWidget *sender);

private:
    void applyLayout(int kind);
    void setColourControlsVisible(bool visible);
    void fillEffects();

    ScheduleEditorView &m_view;
    const UserDefaults &m_defaults;
};
