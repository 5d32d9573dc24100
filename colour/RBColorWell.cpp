#include "colour/RBColorWell.h"

#include "colour/NamedImage.h"
#include "foundation/Log.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr float FallbackScrollSpeed = 1.5f;
// Qt counts wheel rotation in eighths of a degree; one notch of a wheel is 120.
constexpr float AngleDeltaPerLine = 120.0f;
// Brightness steps of 1/255: scrolling never goes below half a step nor above full.
constexpr float LowestScrolledLevel = 0.5f;
constexpr float HighestScrolledLevel = 255.0f;
// A drag offers the copy operation, and a drop is taken only when its source offers it.
constexpr Qt::DropAction ColourDropAction = Qt::CopyAction;

const QString NoDropDataLine = u"Error: MyNSView zPasteboardData == nil"_s;

float unitInterval(float value)
{
    return std::isfinite(value) ? std::clamp(value, 0.0f, 1.0f) : 0.0f;
}

QColor deviceWhite(float level)
{
    return QColor::fromRgbF(level, level, level);
}

bool offersColour(const QMimeData &mime)
{
    return mime.hasFormat(RBColorWell::qvColorPboardType()) || mime.hasColor();
}

} // namespace

QString RBColorWell::qvColorPboardType()
{
    return u"application/x-QVColorPboardType"_s;
}

RBColorWell::RBColorWell(QWidget *parent)
    : QWidget(parent), m_actionFilter(new ActionFilter([this] { fireFilteredAction(); }, this))
{
    setAcceptDrops(true);
}

RBColorWell::~RBColorWell() = default;

QSize RBColorWell::sizeHint() const
{
    return {40, 40};
}

void RBColorWell::setColor(const WarmthColour &colour)
{
    m_color = colour;
    if (!m_capabilities.testFlag(LampCapability::HueAndSaturation)) {
        m_color = newColorWithNSCalibratedRGBColorSpace(
            WarmthColour::fromWhite(colour.brightnessComponent(), 1.0f, WarmthColour::Space::DeviceWhite));
        m_color.setKelvin(colour.kelvin());
    }
    update();
    Q_EMIT colorChanged();
}

WarmthColour RBColorWell::newColorWithNSCalibratedRGBColorSpace(const WarmthColour &colour)
{
    const WarmthColour readable = colour.isCmyk() ? colour.convertedTo(WarmthColour::Space::CalibratedRGB) : colour;
    return WarmthColour::fromHsb(readable.hueComponent(), readable.saturationComponent(),
                                 readable.brightnessComponent(), readable.alphaComponent(),
                                 WarmthColour::Space::DeviceRGB);
}

std::optional<WarmthColour> RBColorWell::colourUsingArchivedColour(const QByteArray &archive)
{
    return WarmthColour::colourUsingArchivedColour(archive);
}

void RBColorWell::userHasPickedColor(const WarmthColour &colour)
{
    setColor(colour);
    handleChange();
}

void RBColorWell::handleChange()
{
    m_actionFilter->controlDidChange();
}

void RBColorWell::fireFilteredAction()
{
    if (FilteredTarget *target = m_filteredTarget.get())
        target->handleControl(this);
}

void RBColorWell::showThePopover()
{
    // Without a picker there is nothing to show: an empty pop-over would only take the
    // next click and the wheel from the window.
    ColourPickerInterface *picker = m_colourPicker.get();
    if (!picker)
        return;
    // The picker reports nothing while it is moved to this well's colour: its echo
    // would otherwise reach the well that opened it last.
    picker->setDelegate(nullptr);
    picker->setColour(m_color);
    if (m_color.isCmyk()) {
        WarmthColour readable = m_color.convertedTo(WarmthColour::Space::CalibratedRGB);
        readable.setKelvin(m_color.kelvin());
        setColor(readable);
    }
    if (ColourPickerInterface *shown = m_colourPicker.get()) {
        if (m_color.hasUsableKelvin() && m_color.saturationComponent() <= 0.01f)
            shown->switchToWhitesMode();
    }
    const QPointer<RBColorWell> self(this);
    if (PopoverInterface *popover = m_popover.get())
        popover->showRelativeToRectOfViewPreferredEdge(QRectF(rect()), this, Qt::RightEdge);
    if (!self)
        return;
    if (ColourPickerInterface *shown = m_colourPicker.get())
        shown->setDelegate(this);
}

QPixmap RBColorWell::swatch() const
{
    QPixmap image(SwatchSize, SwatchSize);
    image.fill(m_color.toQColor());
    return image;
}

void RBColorWell::paintEvent(QPaintEvent *)
{
    const float w = static_cast<float>(width());
    const float h = static_cast<float>(height());
    const QRectF oval = QRectF(0.0, 0.0, w, h).adjusted(1.0, 1.0, -1.0, -1.0);

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setPen(Qt::NoPen);

    // A light grey under the colour at full brightness, as opaque as the colour is
    // bright: a dim colour shows as a pale tint, never as a dark disc.
    painter.setBrush(deviceWhite(0.9f));
    painter.drawEllipse(oval);
    painter.setBrush(QColor::fromHsvF(unitInterval(m_color.hueComponent()), unitInterval(m_color.saturationComponent()),
                                      1.0f, unitInterval(m_color.brightnessComponent())));
    painter.drawEllipse(oval);

    const QPixmap glow = namedImage(u"colorPickerGlow"_s, size());
    if (!glow.isNull()) {
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.setOpacity(0.4);
        painter.drawPixmap(QRectF(0.0, 0.0, w, h), glow, QRectF(glow.rect()));
        painter.setOpacity(1.0);
    }

    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(deviceWhite(0.75f), h / 40.0f));
    painter.drawEllipse(oval);
}

void RBColorWell::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_clickstep = 1;
    m_pressPosition = event->position().toPoint();
    m_dragPending = true;
    event->accept();
}

void RBColorWell::mouseMoveEvent(QMouseEvent *event)
{
    if (!event->buttons().testFlag(Qt::LeftButton) || !m_dragPending) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    const QPoint position = event->position().toPoint();
    // While the button is held the well keeps the mouse, so leaving it shows here.
    if (!rect().contains(position))
        m_clickstep = 0;
    if ((position - m_pressPosition).manhattanLength() >= QApplication::startDragDistance()) {
        // A press that starts a drag ends in the drag, not in a click.
        m_clickstep = 0;
        m_dragPending = false;
        startDrag(m_pressPosition);
    }
}

void RBColorWell::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    const bool click = m_clickstep == 1 && rect().contains(event->position().toPoint());
    m_clickstep = 0;
    m_dragPending = false;
    if (click)
        showThePopover();
}

void RBColorWell::leaveEvent(QEvent *event)
{
    m_clickstep = 0;
    QWidget::leaveEvent(event);
}

float RBColorWell::scrollToDimTrackingSpeed() const
{
    const UserDefaults &defaults = m_userDefaults ? *m_userDefaults : UserDefaults::standard();
    const PlistValue stored = defaults.value(ScrollSpeedKey);
    if (stored.isNull())
        return FallbackScrollSpeed;
    const float speed = static_cast<float>(stored.toReal());
    return std::isfinite(speed) ? speed : FallbackScrollSpeed;
}

#if QT_CONFIG(wheelevent)
void RBColorWell::wheelEvent(QWheelEvent *event)
{
    const int vertical = event->angleDelta().y();
    if (vertical == 0) {
        event->ignore(); // a sideways scroll is not the well's
        return;
    }
    float level = m_color.brightnessComponent() * 255.0f;
    level += scrollToDimTrackingSpeed() * (static_cast<float>(vertical) / AngleDeltaPerLine);
    level = std::clamp(level, LowestScrolledLevel, HighestScrolledLevel);

    const WarmthColour device = m_color.convertedTo(WarmthColour::Space::DeviceRGB);
    WarmthColour dimmed = WarmthColour::fromHsb(device.hueComponent(), device.saturationComponent(), level / 255.0f,
                                                1.0f, WarmthColour::Space::DeviceRGB);
    if (m_color.hasUsableKelvin())
        dimmed.setKelvin(m_color.kelvin());
    setColor(dimmed);
    handleChange();
    event->accept();
}
#endif

std::unique_ptr<QMimeData> RBColorWell::dragData()
{
    const QByteArray archive = m_color.archivedColour();
    auto mime = std::make_unique<QMimeData>();
    mime->setColorData(m_color.toQColor());
    mime->setData(qvColorPboardType(), archive);
    return mime;
}

void RBColorWell::startDrag(QPoint pressPosition)
{
    const QPointer<QDrag> drag = new QDrag(this);
    drag->setMimeData(dragData().release());
    drag->setPixmap(swatch());
    // The swatch starts centred in the well, wherever the press was.
    const QPoint swatchOrigin((width() - SwatchSize) / 2, (height() - SwatchSize) / 2);
    drag->setHotSpot(pressPosition - swatchOrigin);
    drag->exec(ColourDropAction);
    if (drag)
        drag->deleteLater();
}

void RBColorWell::dragEnterEvent(QDragEnterEvent *event)
{
    if (offersColour(*event->mimeData()) && event->possibleActions().testFlag(ColourDropAction)) {
        event->setDropAction(ColourDropAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void RBColorWell::dropEvent(QDropEvent *event)
{
    const QPointer<RBColorWell> self(this);
    if (event->possibleActions().testFlag(ColourDropAction) && performDragOperation(*event->mimeData())) {
        event->setDropAction(ColourDropAction);
        event->accept();
    } else {
        event->ignore();
    }
    if (self)
        update();
}

bool RBColorWell::performDragOperation(const QMimeData &mime)
{
    if (mime.hasFormat(qvColorPboardType())) {
        const QByteArray archive = mime.data(qvColorPboardType());
        if (archive.isEmpty()) {
            logLine(LogLevel::Error, NoDropDataLine);
            return false;
        }
        // Every colour read from a sound archive carries a temperature; the reader's
        // stand-in for damaged data carries none, and a damaged drop changes nothing.
        const std::optional<WarmthColour> colour = colourUsingArchivedColour(archive);
        if (!colour || !colour->kelvin())
            return false;
        const bool whites = colour->saturationComponent() * 255.0f < 1.0f && colour->hasUsableKelvin();
        const WeakDelegate<ColourPickerInterface> picker = m_colourPicker;
        takeDroppedColour(*colour);
        if (ColourPickerInterface *shown = picker.get())
            shown->setPickingWhites(whites);
        return true;
    }
    if (mime.hasColor()) {
        const QColor colour = qvariant_cast<QColor>(mime.colorData()).toRgb();
        if (!colour.isValid()) {
            logLine(LogLevel::Error, NoDropDataLine);
            return false;
        }
        takeDroppedColour(WarmthColour::fromRgb(colour.redF(), colour.greenF(), colour.blueF(), colour.alphaF(),
                                                WarmthColour::Space::DeviceRGB));
        return true;
    }
    logLine(LogLevel::Error, u"Error MyNSView performDragOperation"_s);
    return false;
}

// The filtered target hears of a dropped colour at once, without the coalescer's delay.
// It may delete the well; nothing of the well is touched afterwards.
void RBColorWell::takeDroppedColour(const WarmthColour &colour)
{
    setColor(colour);
    if (Log::enabled(LogLevel::Detailed)) {
        logLine(LogLevel::Detailed, u"colour dropped with rgbk %1, %2, %3, %4 "_s
                                        .arg(QString::number(m_color.redComponent(), 'f', 2),
                                             QString::number(m_color.greenComponent(), 'f', 2),
                                             QString::number(m_color.blueComponent(), 'f', 2))
                                        .arg(m_color.kelvin().value_or(0)));
    }
    fireFilteredAction();
}
