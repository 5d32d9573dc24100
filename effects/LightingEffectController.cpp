/*
 * Builds the effect editor and keeps the edited effect in its widgets, apart from the identifier
 * and the cycle length derived from the slider. The two implement methods fill the widgets;
 * getEffect and getArchivedEffect read them back, for the preview and for storage. Changes to
 * controls and markers go through handleControl, which updates the bar and restarts the preview
 * runner with a fresh getEffect; the runner's colours come back to the preview well. The marker
 * list is sorted on demand by arrayOfNodes, so its order changes even when it is only read.
 */
#include "effects/LightingEffectController.h"

#include "colour/RBColorWell.h"
#include "effects/ColourDrop.h"
#include "effects/EffectNodeSlider.h"
#include "effects/EffectRecord.h"
#include "effects/EffectRep.h"
#include "effects/EffectRunner.h"
#include "effects/ValueSlider.h"
#include "foundation/TimestampIdentifier.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// These texts are also what records store and what the bar and the runner receive, so changing one
// makes stored records fall back to the first entry.
const QStringList BlendModes{u"RGB"_s, u"HSB"_s, u"CMYK"_s};

constexpr double NewEffectTransitions = 0.5;
// A slider position, not a time; CycleLength turns it into seconds.
constexpr double NewEffectCyclePosition = 0.5;
// New nodes go in steps of 0.05: the first ten from the middle rightwards, then from
// the left end on, round and round.
constexpr int NodeStepsPerCycle = 20;
// Must stay 1 / NodeStepsPerCycle, so that 20 steps make one whole cycle.
constexpr double NodeStep = 0.05;

WarmthColour newNodeColour()
{
    return WarmthColour::fromRgb(1.0f, 1.0f, 1.0f, 1.0f, WarmthColour::Space::CalibratedRGB);
}

} // namespace

// The order matters: buildInterface makes the widgets that implementDefaultSettings writes to, and
// that call also creates and starts the runner, so stopping it makes sense only afterwards.
LightingEffectController::LightingEffectController(QWidget *parent, ColourDropCentre *centre) : QWidget(parent)
{
    buildInterface();
    implementDefaultSettings();
    // Nothing is previewed until the sheet is filled and shown.
    windowDidResignKey();
    ColourDropCentre *source = centre ? centre : &ColourDropCentre::defaultCentre();
    m_repView->setNotificationCentre(source);
    connect(source, &ColourDropCentre::colourDroppedNotification, this,
            &LightingEffectController::receiveColourDroppedNotification);
}

LightingEffectController::~LightingEffectController() = default;

void LightingEffectController::buildInterface()
{
    m_effectNameField = new QLineEdit(this);
    m_effectNameField->setPlaceholderText(u"Untitled effect"_s);

    m_editorView = new QWidget(this);
    // 440 by 62 pixels: the bar with 20 on either side, into which markers centred near its ends
    // reach, and the 34 above it where the markers stand.
    m_editorView->setFixedSize(BarX * 2 + BarWidth, BarY + BarHeight + 4);
    m_repView = new EffectRep(m_editorView);
    m_repView->setGeometry(BarX, BarY, BarWidth, BarHeight);

    m_addNode = new QPushButton(u"+"_s, this);
    m_addNode->setToolTip(u"Add a node"_s);
    m_removeNode = new QPushButton(u"\u2212"_s, this);
    m_removeNode->setToolTip(u"Remove the last node"_s);
    for (QPushButton *button : {m_addNode, m_removeNode}) {
        // In a dialog an auto-default button would be pressed by Enter, for instance while a name
        // is typed.
        button->setAutoDefault(false);
        button->setFixedWidth(32);
    }
    connect(m_addNode, &QPushButton::clicked, this, &LightingEffectController::addNodeMenuItem);
    connect(m_removeNode, &QPushButton::clicked, this, &LightingEffectController::subtractNodeMenuItem);

    m_preview = new RBColorWell(this);
    m_preview->setCapabilities(colourLampCapabilities);
    m_preview->setFixedSize(40, 40);
    m_preview->setToolTip(u"Preview"_s);

    m_cycleTimeSlider = new ValueSlider(0.0, LongestCyclePosition, this);
    m_cycleTimeDisplay = new QLabel(this);
    m_cycleTimeDisplay->setTextFormat(Qt::PlainText);
    m_cycleTimeDisplay->setMinimumWidth(48);
    m_transitionSlider = new ValueSlider(0.0, 1.0, this);
    m_transitionMode = new QComboBox(this);
    m_transitionMode->addItems(BlendModes);
    m_loops = new QCheckBox(u"Loop"_s, this);

    for (ValueSlider *slider : {m_cycleTimeSlider, m_transitionSlider})
        connect(slider, &ValueSlider::userChangedValue, this, [this, slider] { handleControl(slider); });
    // Qt emits activated and clicked for user actions only, so setCurrentIndex and setChecked in
    // the filling methods do not come back through handleControl.
    connect(m_transitionMode, &QComboBox::activated, this, [this] { handleControl(m_transitionMode); });
    connect(m_loops, &QCheckBox::clicked, this, [this] { handleControl(m_loops); });

    auto *nodeRow = new QHBoxLayout;
    nodeRow->addWidget(m_addNode);
    nodeRow->addWidget(m_removeNode);
    nodeRow->addStretch(1);
    nodeRow->addWidget(new QLabel(u"Preview"_s, this));
    nodeRow->addWidget(m_preview);

    auto *cycleRow = new QHBoxLayout;
    cycleRow->addWidget(m_cycleTimeSlider, 1);
    cycleRow->addWidget(m_cycleTimeDisplay);

    auto *form = new QFormLayout;
    form->addRow(u"Name"_s, m_effectNameField);
    form->addRow(u"Cycle length"_s, cycleRow);
    form->addRow(u"Transitions"_s, m_transitionSlider);
    form->addRow(u"Blend"_s, m_transitionMode);
    form->addRow(QString(), m_loops);

    auto *column = new QVBoxLayout(this);
    column->addLayout(form);
    column->addWidget(m_editorView, 0, Qt::AlignHCenter);
    column->addLayout(nodeRow);
}

QString LightingEffectController::getNewID()
{
    return TimestampIdentifier::next();
}

QString LightingEffectController::selectedMode() const
{
    return m_transitionMode->currentText();
}

void LightingEffectController::implementDefaultSettings()
{
    removeNodeSliders();
    m_effectNameField->clear();
    m_transitionSlider->setDoubleValue(NewEffectTransitions);
    m_cycleTimeSlider->setDoubleValue(NewEffectCyclePosition);
    m_transitionMode->setCurrentIndex(0);
    m_loops->setChecked(true);
    m_effectID = getNewID();
    // Sets m_cycleLength from the slider just moved; getEffect and getArchivedEffect read that
    // field, not the slider, for the length.
    cycleSliderChanged();
    addSliderAtWithColour(0.0, newNodeColour());
    refreshBarNodes();
    m_repView->setTw(static_cast<float>(m_transitionSlider->doubleValue()));
    m_repView->setTransitionmode(selectedMode());
    m_repView->setLoops(true);
    startPreviewRunner();
}

void LightingEffectController::implementDefaultsDictionary(const PlistDict &record)
{
    removeNodeSliders();
    // Each marker added restarts an existing runner while the other controls still hold their old
    // values; the start at the end replaces this with the complete effect.
    for (const EffectNode &node : EffectRecord::decodedNodes(record))
        addSliderAtWithColour(node.position, node.colour);
    m_effectNameField->setText(record.string(EffectRecord::NameKey));
    m_transitionSlider->setDoubleValue(record.real(EffectRecord::TransitionsKey));
    m_cycleTimeSlider->setDoubleValue(record.real(EffectRecord::CycleSliderPositionKey));
    // A mode the pop-up does not offer leaves it at its first, so that what is shown
    // is what is played and saved.
    m_transitionMode->setCurrentIndex(
        std::max(0, m_transitionMode->findText(record.string(EffectRecord::TransitionModeKey))));
    // May be empty; getEffect, called for the preview below, then makes a new identifier.
    m_effectID = record.string(EffectRecord::EffectIDKey);
    m_loops->setChecked(record.boolean(EffectRecord::LoopsKey));
    cycleSliderChanged();
    m_repView->setTw(static_cast<float>(m_transitionSlider->doubleValue()));
    refreshBarNodes();
    m_repView->setTransitionmode(selectedMode());
    m_repView->setLoops(m_loops->isChecked());
    // Must come last: cycleSliderChanged has started the preview looping regardless of the check
    // box, and this start goes by the record's own setting.
    startPreviewRunner();
}

void LightingEffectController::startPreviewRunner()
{
    if (!m_runner) {
        // Made once and owned by this widget; later fills reuse it.
        m_runner = new EffectRunner(this);
        m_runner->setDelegate(this);
    }
    playInPreview(getEffect());
}

void LightingEffectController::cycleSliderChanged()
{
    m_cycleLength = CycleLength::forSliderPosition(m_cycleTimeSlider->doubleValue());
    m_cycleTimeDisplay->setText(m_cycleLength.display());
    restartPreview(true);
}

// The bar holds its own list of nodes, so this has to follow a change of a marker's position or
// colour, or of the set of markers.
void LightingEffectController::refreshBarNodes()
{
    EffectNodes nodes;
    for (const EffectNodeSlider *slider : arrayOfNodes())
        nodes.append({slider->position(), slider->color()});
    m_repView->setNodes(nodes);
}

void LightingEffectController::restartPreview(bool forceLoops)
{
    if (!m_runner)
        return;
    RunningEffect effect = getEffect();
    // Only this copy loops; the check box, the bar and the saved record keep their setting.
    if (forceLoops)
        effect.loops = true;
    playInPreview(effect);
}

// An effect that cannot be played (a cycle of 0 s, no nodes) stops the preview rather
// than leave it playing what came before.
void LightingEffectController::playInPreview(const RunningEffect &effect)
{
    if (effect.cycleLength <= 0 || effect.nodes.isEmpty())
        m_runner->stop();
    m_runner->go(effect);
}

// Updates the part of the bar that the sender affects, then restarts the preview from the current
// state. An unknown sender changes nothing.
void LightingEffectController::handleControl(QWidget *sender)
{
    if (sender == m_cycleTimeSlider) {
        cycleSliderChanged();
        // cycleSliderChanged has already restarted the preview with looping forced; going on to
        // the restart below would undo that.
        return;
    }
    if (sender == m_transitionSlider) {
        m_repView->setTw(static_cast<float>(m_transitionSlider->doubleValue()));
    } else if (auto *slider = qobject_cast<EffectNodeSlider *>(sender)) {
        // A removed marker lives on until the event loop deletes it, and its action must no longer
        // have an effect.
        if (!m_nodeSliders.contains(slider))
            return;
        refreshBarNodes();
        m_repView->coloursDidChange();
    } else if (sender == m_transitionMode) {
        m_repView->setTransitionmode(selectedMode());
    } else if (sender == m_loops) {
        m_repView->setLoops(m_loops->isChecked());
    } else {
        return;
    }
    restartPreview();
}

// Counts in whole steps to keep the wrap exact. With 1 marker, 1 + 10 = 11 steps give 0.55; with
// 9, 19 steps give 0.95; with 10, the sum reaches 20, so (10 - 10) % 20 gives 0. With 30 the
// remainder is 0 again, so later nodes land on positions already used.
double LightingEffectController::positionForNewNode(qsizetype markerCount)
{
    qsizetype steps = markerCount + NodeStepsPerCycle / 2;
    if (steps >= NodeStepsPerCycle)
        steps = (markerCount - NodeStepsPerCycle / 2) % NodeStepsPerCycle;
    return static_cast<double>(steps) * NodeStep;
}

void LightingEffectController::addNodeMenuItem()
{
    addSliderAtWithColour(positionForNewNode(m_nodeSliders.size()), newNodeColour());
}

void LightingEffectController::subtractNodeMenuItem()
{
    if (m_nodeSliders.isEmpty())
        return;
    // The list is sorted by position, so its last marker is the one furthest right, not the one
    // added last.
    removeSlider(arrayOfNodes().last());
    refreshBarNodes();
}

// Creates the marker as a child of the editor view, which owns it, and reports it through
// handleControl, so callers need not refresh the bar or restart the preview.
EffectNodeSlider *LightingEffectController::addSliderAtWithColour(double position, const WarmthColour &colour)
{
    position = nodePositionWithinCycle(position);
    auto *slider = new EffectNodeSlider(m_editorView);
    slider->setCapabilities(colourLampCapabilities);
    slider->setColourPicker(m_colourPicker);
    slider->setPopover(m_popover);
    const int half = EffectNodeSlider::preferredWidth / 2;
    const QRect bar = m_repView->geometry();
    // Centres the marker on its place on the bar, its lower edge at the bar's top. Position 0.5
    // gives 0.5 × 400 + 20 = 220 as the centre, from which half the marker's width is taken.
    slider->setGeometry(static_cast<int>(position * bar.width()) + bar.x() - half,
                        bar.y() - EffectNodeSlider::preferredHeight, EffectNodeSlider::preferredWidth,
                        EffectNodeSlider::preferredHeight);
    slider->setParentRep(m_repView);
    slider->setColor(colour);
    slider->setPosition(position);
    // Must come before handleControl below, which ignores markers that are not in this list.
    m_nodeSliders.append(slider);
    slider->show();
    slider->setFilteredTarget(this);
    slider->setTarget(this);
    // Attached once colour and position are set, so that setting them cannot run the action on a
    // half-made marker.
    slider->setAction([this](RBColorWell *sender) { handleControl(sender); });
    handleControl(slider);
    return slider;
}

void LightingEffectController::removeSlider(EffectNodeSlider *slider)
{
    // A marker that is not in the list, or is removed twice, is left alone, so deletion is
    // requested once.
    if (!m_nodeSliders.removeOne(slider))
        return;
    slider->hide();
    // Deletion waits for the event loop, as the marker may be in the middle of its own event;
    // hiding it first makes it vanish at once.
    slider->deleteLater();
}

void LightingEffectController::removeNodeSliders()
{
    // Loops over a copy, because removeSlider takes entries out of m_nodeSliders.
    const QList<EffectNodeSlider *> sliders = m_nodeSliders;
    for (EffectNodeSlider *slider : sliders)
        removeSlider(slider);
}

// Returns the member list itself, so a caller must not add or remove markers while looping over
// it. The sort is stable: markers at equal positions keep their order from one call to the next.
const QList<EffectNodeSlider *> &LightingEffectController::arrayOfNodes()
{
    std::stable_sort(m_nodeSliders.begin(), m_nodeSliders.end(),
                     [](const EffectNodeSlider *a, const EffectNodeSlider *b) { return a->position() < b->position(); });
    return m_nodeSliders;
}

// Not const, as it sorts the markers and may fill in the identifier. The nodes come out in
// ascending position.
RunningEffect LightingEffectController::getEffect()
{
    if (m_effectID.isEmpty())
        m_effectID = getNewID();
    RunningEffect effect;
    effect.cycleLength = m_cycleLength.seconds();
    for (const EffectNodeSlider *slider : arrayOfNodes())
        effect.nodes.append({slider->position(), slider->color()});
    effect.loops = m_loops->isChecked();
    effect.transitions = static_cast<float>(m_transitionSlider->doubleValue());
    effect.transitionMode = selectedMode();
    effect.effectID = m_effectID;
    return effect;
}

// Reads the name field only here, so typing a name does not touch the preview. The nodes are
// written in ascending position.
PlistDict LightingEffectController::getArchivedEffect()
{
    PlistArray nodes;
    for (const EffectNodeSlider *slider : arrayOfNodes()) {
        WarmthColour colour = slider->color();
        PlistDict node;
        node.insert(EffectRecord::PositionKey, slider->position());
        node.insert(EffectRecord::ColourKey, colour.archivedColour());
        nodes.append(node);
    }
    PlistDict record;
    record.insert(EffectRecord::NodesKey, nodes);
    record.insert(EffectRecord::CycleLengthKey, m_cycleLength.seconds());
    record.insert(EffectRecord::CycleSliderPositionKey, m_cycleTimeSlider->doubleValue());
    // The check box's own state, even while the preview is looping because the cycle length was
    // changed.
    record.insert(EffectRecord::LoopsKey, m_loops->isChecked());
    record.insert(EffectRecord::TransitionsKey, m_transitionSlider->doubleValue());
    record.insert(EffectRecord::TransitionModeKey, selectedMode());
    record.insert(EffectRecord::NameKey, m_effectNameField->text());
    // Written as it stands; starting the preview has replaced an empty identifier through
    // getEffect.
    record.insert(EffectRecord::EffectIDKey, m_effectID);
    record.insert(EffectRecord::ArchiveVersionKey, EffectRecord::CurrentArchiveVersion);
    return record;
}

void LightingEffectController::effectRunnerHasColourForUserInfo(const WarmthColour &colour, const QVariant &)
{
    WarmthColour shown = colour;
    // The well is given CMYK colours as RGB. The kelvin value is set again from the original, so
    // that it does not depend on the conversion.
    if (colour.isCmyk()) {
        shown = colour.convertedTo(WarmthColour::Space::CalibratedRGB);
        shown.setKelvin(colour.kelvin());
    }
    m_preview->setColor(shown);
}

void LightingEffectController::receiveColourDroppedNotification(QObject *, const ColourDrop &drop)
{
    // The drop becomes an ordinary marker: its position is taken into the cycle, and the bar and
    // the preview follow through handleControl.
    addSliderAtWithColour(drop.position, drop.colour);
    m_repView->update();
}

void LightingEffectController::windowDidResignKey()
{
    if (m_runner)
        m_runner->stop();
}

void LightingEffectController::changeEvent(QEvent *event)
{
    // Qt sends this event both when the window becomes active and when it ceases to be; only the
    // latter stops the preview, and becoming active does not restart it.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow())
        windowDidResignKey();
    QWidget::changeEvent(event);
}

void LightingEffectController::hideEvent(QHideEvent *event)
{
    // Hiding need not come with an activation change, so the runner is stopped here as well.
    windowDidResignKey();
    QWidget::hideEvent(event);
}

void LightingEffectController::setPopover(WeakDelegate<PopoverInterface> popover)
{
    // Kept for markers added later, which take it in addSliderAtWithColour; the loop updates those
    // already there.
    m_popover = popover;
    for (EffectNodeSlider *slider : m_nodeSliders)
        slider->setPopover(popover);
}

void LightingEffectController::setColourPicker(WeakDelegate<ColourPickerInterface> picker)
{
    // As with the popover, the field serves later markers and the loop the present ones.
    m_colourPicker = picker;
    for (EffectNodeSlider *slider : m_nodeSliders)
        slider->setColourPicker(picker);
}
