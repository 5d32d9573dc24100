#pragma once

#include <QAbstractButton>

#include <functional>

// The colour that tints an on/off button: hue, saturation and brightness, each 0..1.
struct OnOffTint
{
    float hue = 0.0f;
    float saturation = 0.0f;
    float brightness = 0.0f;
};

// The round power button of a control strip. Checked means on. When on, the oval is
// tinted with its colour well's colour (a faint tint for a dim colour); when off it is
// grey. The button draws itself entirely, faded while it is disabled.
class RBOnOffButton final : public QAbstractButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RBOnOffButton)

public:
    // Reads the current colour of the colour well that tints the button.
    using ColourWell = std::function<OnOffTint()>;

    explicit RBOnOffButton(QWidget *parent = nullptr);
    ~RBOnOffButton() override;

    // Without a well the tint is black at brightness 0: an on button then shows only
    // its rim and images.
    void setColourWell(ColourWell well);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    OnOffTint tint() const;

    ColourWell m_colourWell;
};
