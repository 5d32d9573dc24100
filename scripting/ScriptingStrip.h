#pragma once

#include "foundation/PlistValue.h"

#include <QPointer>
#include <QString>

class LampControlStrip;

// What a script sees of one control strip: its name, label and identifier, and the hue,
// whiteness, brightness and power its controls show. Setting one of the four hands the
// strip a one-key settings record that it acts on as on a user's moving the control,
// even within the few seconds after an earlier change. The object stands for the strip, not for a lamp record: it follows the
// strip, and reads and changes nothing once the strip is gone.
//
// Script values are whole numbers: the hue is the strip's hue divided by 255 (0 to
// 257), whiteness and brightness run from 0 to 255. A value outside its range is
// refused, so that nothing a script sends can wrap around on the wire.
class ScriptingStrip
{
public:
    static constexpr int MaximumHue = 257;
    static constexpr int MaximumLevel = 255;

    explicit ScriptingStrip(LampControlStrip *strip);
    virtual ~ScriptingStrip();
    Q_DISABLE_COPY_MOVE(ScriptingStrip)

    LampControlStrip *controlStrip() const;

    QString name() const;
    QString label() const;
    QString ID() const;
    int hue() const;
    int whiteness() const;
    int brightness() const;
    bool state() const;

    // Each answers false, sending nothing, for a value out of range or a strip that is gone.
    bool setHue(int hue);
    bool setWhiteness(int whiteness);
    bool setBrightness(int brightness);
    bool setState(bool on);

private:
    int wholePartOf(const QString &key) const;
    bool send(const QString &key, const PlistValue &value);

    QPointer<LampControlStrip> m_controlStrip;
};
