#pragma once

#include <QWidget>

// A level shown as a row of segments, one per unit from the minimum to the maximum,
// lit up to the value: green while the value is below the warning mark, amber from the
// warning mark, red from the critical mark. With the critical mark below the warning
// mark low values are the bad ones, and the colours turn over. A disabled indicator is
// drawn grey. Values outside the range are drawn at its ends.
class LevelIndicator final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LevelIndicator)

public:
    enum class Zone { Normal, Warning, Critical };

    explicit LevelIndicator(double minValue, double maxValue, QWidget *parent = nullptr);
    ~LevelIndicator() override;

    double minValue() const { return m_min; }
    double maxValue() const { return m_max; }
    double value() const { return m_value; }
    double warningValue() const { return m_warning; }
    double criticalValue() const { return m_critical; }
    void setValue(double value);
    void setWarningValue(double value);
    void setCriticalValue(double value);

    static Zone zoneOf(double value, double warning, double critical);
    Zone zone() const { return zoneOf(m_value, m_warning, m_critical); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_min;
    double m_max;
    double m_value;
    double m_warning;
    double m_critical;
};
