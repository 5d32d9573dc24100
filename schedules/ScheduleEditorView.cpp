/*
 * Lays out the editor's controls in a three-column grid and keeps the warning marks of the two
 * time fields. The constructor creates the widgets, each parented to the view or to the colour
 * frame, so Qt deletes them with it, and hands them out through one struct of pointers. A mark
 * goes through markTime(), which keeps one icon action per field in a hash and then has
 * showTimeMessage() rebuild the text under the times from those actions. The pop-up queries work
 * with the tags stored in the items.
 */
#include "schedules/ScheduleEditorView.h"

#include "colour/RBColorWell.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QStringList>
#include <QStyle>

using namespace Qt::StringLiterals;

namespace {

QSlider *slider(int maximum, QWidget *parent)
{
    auto *s = new QSlider(Qt::Horizontal, parent);
    s->setRange(0, maximum);
    return s;
}

} // namespace

ScheduleEditorView::ScheduleEditorView(QWidget *parent)
    : QWidget(parent)
{
    ScheduleEditorControls &c = m_controls;
    auto *grid = new QGridLayout(this);
    // Only the last widget placed on a line advances the row, so a label and its field share it; a
    // new line has to keep to this or it lands on top of its neighbour.
    int row = 0;

    c.name = new QLineEdit(this);
    c.name->setPlaceholderText(u"Name"_s);
    grid->addWidget(new QLabel(u"Name"_s, this), row, 0);
    grid->addWidget(c.name, row++, 1, 1, 2);

    c.actionPopup = new QComboBox(this);
    const QString kindTitles[] = {u"On & Off"_s,       u"On"_s,         u"Off"_s,
                                  u"Change brightness / colour"_s, u"Listen"_s, u"False dawn"_s,
                                  u"False dusk"_s,     u"Trigger preset"_s, u"Start effect"_s};
    // The tag is the title's position, so "False dawn", sixth in the array, gets 5. Reordering or
    // inserting titles changes what indexOfKind() and selectedKind() mean.
    for (int kind = 0; kind < static_cast<int>(std::size(kindTitles)); ++kind)
        c.actionPopup->addItem(kindTitles[kind], kind);
    grid->addWidget(new QLabel(u"Action"_s, this), row, 0);
    grid->addWidget(c.actionPopup, row++, 1, 1, 2);

    c.lampPopup = new QComboBox(this);
    c.lampLabel = new QLabel(u"Lamps"_s, this);
    grid->addWidget(c.lampLabel, row, 0);
    grid->addWidget(c.lampPopup, row++, 1, 1, 2);

    c.effectPopup = new QComboBox(this);
    c.effectLabel = new QLabel(u"Effect"_s, this);
    grid->addWidget(c.effectLabel, row, 0);
    grid->addWidget(c.effectPopup, row++, 1, 1, 2);

    c.onTime = new QLineEdit(this);
    c.onTimeLabel = new QLabel(u"On"_s, this);
    c.onTimeHelpLabel = new QLabel(u"HH:MM"_s, this);
    grid->addWidget(c.onTimeLabel, row, 0);
    grid->addWidget(c.onTime, row, 1);
    grid->addWidget(c.onTimeHelpLabel, row++, 2);
    c.offTime = new QLineEdit(this);
    c.offTimeLabel = new QLabel(u"Off"_s, this);
    c.offTimeHelpLabel = new QLabel(u"HH:MM"_s, this);
    grid->addWidget(c.offTimeLabel, row, 0);
    grid->addWidget(c.offTime, row, 1);
    grid->addWidget(c.offTimeHelpLabel, row++, 2);
    c.timeMessage = new QLabel(this);
    // The reasons passed to markTime() appear literally, even when they contain something like
    // markup.
    c.timeMessage->setTextFormat(Qt::PlainText);
    c.timeMessage->setWordWrap(true);
    c.timeMessage->hide();
    grid->addWidget(c.timeMessage, row++, 0, 1, 3);
    // textEdited fires for typing but not for setText(), so filling a field from code leaves its
    // mark until markTime() is called with an empty reason.
    for (QLineEdit *field : {c.onTime, c.offTime})
        connect(field, &QLineEdit::textEdited, this, [this, field] { markTime(field, {}); });

    c.linkSunriseSunset = new QCheckBox(u"Link to sunrise / sunset"_s, this);
    c.vary = new QCheckBox(u"Vary by up to half an hour"_s, this);
    grid->addWidget(c.linkSunriseSunset, row++, 1, 1, 2);
    grid->addWidget(c.vary, row++, 1, 1, 2);

    auto *days = new QHBoxLayout;
    const QString dayTitles[] = {u"Mo"_s, u"Tu"_s, u"We"_s, u"Th"_s, u"Fr"_s, u"Sa"_s, u"Su"_s};
    for (std::size_t i = 0; i < c.weekdays.size(); ++i) {
        c.weekdays[i] = new QCheckBox(dayTitles[i], this);
        days->addWidget(c.weekdays[i]);
    }
    grid->addLayout(days, row++, 0, 1, 3);

    c.colourBrightness = new QCheckBox(u"Set colour and brightness"_s, this);
    grid->addWidget(c.colourBrightness, row++, 0, 1, 3);

    // The sliders, their labels and the well are children of this frame, so hiding or disabling it
    // takes them all along.
    c.colourBezel = new QFrame(this);
    c.colourBezel->setFrameShape(QFrame::StyledPanel);
    auto *colours = new QGridLayout(c.colourBezel);
    c.brightness = slider(255, c.colourBezel);
    c.colour = slider(65535, c.colourBezel);
    c.saturation = slider(255, c.colourBezel);
    // The scale runs backwards: position 0 is 9000 K, 2300 is 6700 K and the far end, 6500, is
    // 2500 K.
    c.warmth = slider(6500, c.colourBezel);
    c.brightnessLabel = new QLabel(u"Brightness"_s, c.colourBezel);
    c.colourLabel = new QLabel(u"Colour"_s, c.colourBezel);
    c.saturationLabel = new QLabel(u"Whiteness"_s, c.colourBezel);
    c.warmthLabel = new QLabel(u"Warmth"_s, c.colourBezel);
    c.colourWell = new RBColorWell(c.colourBezel);
    int colourRow = 0;
    for (const auto &[label, control] : {std::pair<QLabel *, QSlider *>{c.brightnessLabel, c.brightness},
                                         {c.colourLabel, c.colour},
                                         {c.saturationLabel, c.saturation},
                                         {c.warmthLabel, c.warmth}}) {
        colours->addWidget(label, colourRow, 0);
        colours->addWidget(control, colourRow++, 1);
    }
    // After the loop colourRow is 4, so the well spans the rows of all four sliders.
    colours->addWidget(c.colourWell, 0, 2, colourRow, 1);
    grid->addWidget(c.colourBezel, row++, 0, 1, 3);
    // The row after the last one used takes the spare height, which keeps the controls together at
    // the top.
    grid->setRowStretch(row, 1);
}

ScheduleEditorView::~ScheduleEditorView() = default;

void ScheduleEditorView::removeColourWell()
{
    delete m_controls.colourWell;
    // controls() returns a reference to this struct, so its users see the null and have to test
    // for it before using the well.
    m_controls.colourWell = nullptr;
}

int ScheduleEditorView::indexOfKind(int kind) const
{
    return m_controls.actionPopup->findData(kind);
}

void ScheduleEditorView::markTime(QLineEdit *field, const QString &why)
{
    // Null when the field has no mark.
    QAction *mark = m_timeMarks.value(field);
    if (why.isEmpty()) {
        if (mark) {
            // The entry goes before the action is deleted, so the hash holds no dangling pointer
            // when showTimeMessage() reads it below.
            m_timeMarks.remove(field);
            delete mark;
        }
    } else {
        // A field already marked keeps its icon and only gets the new reason, so marking twice
        // doesn't add a second icon.
        if (!mark) {
            mark = field->addAction(style()->standardIcon(QStyle::SP_MessageBoxWarning), QLineEdit::TrailingPosition);
            m_timeMarks.insert(field, mark);
        }
        mark->setToolTip(why);
    }
    showTimeMessage();
}

void ScheduleEditorView::showTimeMessage()
{
    // The tooltips are the only place the reasons are kept. With both fields marked, the on time's
    // reason comes first and the off time's on the next line; with none, the label hides.
    QStringList lines;
    for (const QLineEdit *field : {m_controls.onTime, m_controls.offTime}) {
        if (const QAction *mark = m_timeMarks.value(field))
            lines << mark->toolTip();
    }
    m_controls.timeMessage->setText(lines.join(u'\n'));
    m_controls.timeMessage->setVisible(!lines.isEmpty());
}

int ScheduleEditorView::selectedKind() const
{
    const int index = m_controls.actionPopup->currentIndex();
    // Without the index check, an empty selection would convert to 0, which is the tag of "On &
    // Off".
    return index < 0 ? -1 : m_controls.actionPopup->itemData(index).toInt();
}
