// The colour well: its drawing, the grey of a lamp without colour, scroll-wheel
// dimming, the data of a drag out, drops and their preference, the click that opens
// the picker, and the tint it lends an on/off button.
#include "DrawnControlsSupport.h"

#include "colour/OnOffButtonTint.h"
#include "colour/RBColorWell.h"
#include "colour/RBOnOffButton.h"
#include "foundation/Log.h"
#include "foundation/UserDefaults.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMimeData>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Without a temperature the colour carries none, which the tests tell apart from a temperature of
// some value.
WarmthColour hsb(float hue, float saturation, float brightness, std::optional<qint64> kelvin = std::nullopt)
{
    WarmthColour colour = WarmthColour::fromHsb(hue, saturation, brightness);
    colour.setKelvin(kelvin);
    return colour;
}

WarmthColour white(float level, std::optional<qint64> kelvin)
{
    WarmthColour colour = WarmthColour::fromWhite(level);
    colour.setKelvin(kelvin);
    return colour;
}

WarmthColour cmyk(float cyan, float magenta, float yellow, float black, qint64 kelvin)
{
    WarmthColour colour = WarmthColour::fromCmyk(cyan, magenta, yellow, black);
    colour.setKelvin(kelvin);
    return colour;
}

// Keeps the colour that the sending well shows at the moment of the report, as a real target would
// read it. The cast is unchecked, so nothing but a colour well may be given this target.
class RecordingTarget final : public QObject, public FilteredTarget
{
public:
    void handleControl(QWidget *control) override
    {
        reports.append(static_cast<RBColorWell *>(control)->color());
    }

    QList<WarmthColour> reports;
};

// Stands in for the shared picker. Like the real one it reports to its delegate when
// it is moved to a colour or switched to whites, so a well that left itself as the
// delegate during set-up would hear its own echo.
class RecordingPicker final : public QObject, public ColourPickerInterface
{
public:
    void setDelegate(WeakDelegate<ColourPickerDelegate> delegate) override
    {
        m_delegate = delegate;
        calls.append(delegate ? u"delegate"_s : u"no delegate"_s);
    }
    void setColour(const WarmthColour &colour) override
    {
        calls.append(u"colour"_s);
        echo(colour);
    }
    void switchToWhitesMode() override
    {
        calls.append(u"whites mode"_s);
        echo(WarmthColour::fromWhite(0.5f));
    }
    void setPickingWhites(bool whites) override { calls.append(whites ? u"picking whites"_s : u"picking colours"_s); }

    ColourPickerDelegate *delegate() const { return m_delegate.get(); }

    QStringList calls;

private:
    // Reports to whoever is the delegate at this moment and to nobody when there is none, which is
    // why the order of the well's set-up calls matters.
    void echo(const WarmthColour &colour)
    {
        if (ColourPickerDelegate *delegate = m_delegate.get())
            delegate->userHasPickedColor(colour);
    }

    WeakDelegate<ColourPickerDelegate> m_delegate;
};

// Writes "show" into the picker's own list of calls, so that one list tells where the showing
// falls among the picker's set-up calls.
class RecordingPopover final : public QObject, public PopoverInterface
{
public:
    explicit RecordingPopover(QStringList &calls) : m_calls(calls) {}

    void showRelativeToRectOfViewPreferredEdge(const QRectF &rect, QWidget *view, Qt::Edge edge) override
    {
        m_calls.append(u"show"_s);
        shownBeside = view;
        shownRect = rect;
        shownEdge = edge;
    }

    QWidget *shownBeside = nullptr;
    QRectF shownRect;
    Qt::Edge shownEdge = Qt::LeftEdge;

private:
    QStringList &m_calls;
};

// A well whose drags are recorded instead of run: a real drag would wait for the
// pointer.
class DragRecordingWell final : public RBColorWell
{
public:
    int drags = 0;

protected:
    void startDrag(QPoint) override { ++drags; }
};

// A well wired to recorders. The order of the members matters: the popover borrows the picker's
// list and the settings need the folder, so those come first, and the well comes last so that it
// is destroyed before the objects it points to.
struct WellFixture
{
    WellFixture()
    {
        well.resize(60, 60);
        well.setFilteredTarget(&target);
        well.setColourPicker(&picker);
        well.setPopover(&popover);
        well.setUserDefaults(&defaults);
    }

    QTemporaryDir folder;
    UserDefaults defaults{folder.filePath(u"defaults.plist"_s)};
    RecordingTarget target;
    RecordingPicker picker;
    RecordingPopover popover{picker.calls};
    DragRecordingWell well;
};

// Names the cases of a table by their `name` field.
template <typename Case> std::string caseName(const ::testing::TestParamInfo<Case> &caseInfo)
{
    return caseInfo.param.name;
}

// Compares components, not colour spaces, so a white or a printing colour can equal its hue form.
// The three floats may differ by rounding, while the temperature must match exactly, including
// having none.
void expectSameColour(const WarmthColour &actual, const WarmthColour &expected)
{
    EXPECT_FLOAT_EQ(actual.hueComponent(), expected.hueComponent());
    EXPECT_FLOAT_EQ(actual.saturationComponent(), expected.saturationComponent());
    EXPECT_FLOAT_EQ(actual.brightnessComponent(), expected.brightnessComponent());
    EXPECT_EQ(actual.kelvin(), expected.kelvin());
}

// --- drawing ---------------------------------------------------------------------

struct DrawCase
{
    const char *name;
    LampCapabilities capabilities;
    WarmthColour colour;
    QColor body; // low in the oval, clear of the glow
};

class WellDrawing : public ::testing::TestWithParam<DrawCase>
{
};

QImage drawWell(const WarmthColour &colour, LampCapabilities capabilities = colourLampCapabilities)
{
    RBColorWell well;
    well.resize(200, 200); // the rim is 5 wide, centred on the oval's edge at 1
    well.setCapabilities(capabilities);
    well.setColor(colour);
    QImage image = drawn::canvas(200, 200);
    well.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

TEST_P(WellDrawing, PaintsTheHueOverLightGreyAsOpaqueAsTheColourIsBright)
{
    const DrawCase &c = GetParam();
    const QImage image = drawWell(c.colour, c.capabilities);
    // A point on the vertical axis, 60 below the centre.
    const QColor body = image.pixelColor(100, 160);
    EXPECT_TRUE(drawn::near(body, c.body, 3)) << qPrintable(drawn::describe(body));
    const QColor rim = image.pixelColor(1, 100);
    EXPECT_TRUE(drawn::near(rim, QColor(191, 191, 191), 3)) << qPrintable(drawn::describe(rim));
    EXPECT_EQ(image.pixelColor(3, 3).alpha(), 0) << "outside the oval";
}

// The expected body is the full hue weighted by the brightness plus 230 weighted by the rest. For
// dimRed that is 255 × 0.5 + 230 × 0.5 = 242.5 for red and 230 × 0.5 = 115 for the others; for
// redOnAPlainLamp it is 255 × 0.8 + 230 × 0.2 = 250 in each channel. At brightness 0 the grey
// alone is left.
INSTANTIATE_TEST_SUITE_P(
    Colours, WellDrawing,
    ::testing::Values(DrawCase{"brightRed", colourLampCapabilities, hsb(0.0f, 1.0f, 1.0f), QColor(255, 0, 0)},
                      // Half the red over grey 0.9 (230): a pale tint, not a dark red.
                      DrawCase{"dimRed", colourLampCapabilities, hsb(0.0f, 1.0f, 0.5f), QColor(243, 115, 115)},
                      DrawCase{"black", colourLampCapabilities, hsb(0.6f, 1.0f, 0.0f), QColor(230, 230, 230)},
                      DrawCase{"grey", colourLampCapabilities, white(0.5f, 4000), QColor(243, 243, 243)},
                      // Without the colour capability the red shows as white at its brightness.
                      DrawCase{"redOnAPlainLamp", plainLampCapabilities, hsb(0.0f, 1.0f, 0.8f, 4000),
                               QColor(250, 250, 250)}),
    caseName<DrawCase>);

TEST(WellDrawing, LaysTheGlowOverTheUpperPart)
{
    const QImage image = drawWell(hsb(2.0f / 3.0f, 1.0f, 1.0f)); // pure blue
    // Pure blue has no red of its own, so the red found here comes from the glow; the two bounds
    // keep the glow visible but translucent.
    const QColor glow = image.pixelColor(100, 50);
    EXPECT_TRUE(drawn::near(image.pixelColor(100, 160), QColor(0, 0, 255), 3));
    EXPECT_GT(glow.red(), 30) << qPrintable(drawn::describe(glow));
    EXPECT_LT(glow.red(), 80) << qPrintable(drawn::describe(glow));
}

// --- capabilities ----------------------------------------------------------------

TEST(WellCapabilities, WithoutColourTheWellKeepsAGreyOfTheBrightnessAndTheTemperature)
{
    RBColorWell well;
    well.setCapabilities(plainLampCapabilities);
    // The capabilities are set first, so it is the setting of the colour that takes the saturation
    // to 0 and keeps 0.8 and 4000.
    well.setColor(hsb(0.0f, 1.0f, 0.8f, 4000));
    EXPECT_EQ(well.color().space(), WarmthColour::Space::DeviceRGB);
    expectSameColour(well.color(), hsb(0.0f, 0.0f, 0.8f, 4000));

    // The restriction is not lasting: once the lamp can show colour, a newly set colour is kept
    // whole.
    well.setCapabilities(colourLampCapabilities);
    well.setColor(hsb(0.0f, 1.0f, 0.8f));
    expectSameColour(well.color(), hsb(0.0f, 1.0f, 0.8f));
}

// --- scroll-wheel dimming -------------------------------------------------------------

struct ScrollCase
{
    const char *name;
    std::optional<double> speed; // "scrollToDimTrackingSpeed", when registered
    float brightness;
    std::optional<qint64> kelvin;
    int angleDelta; // 120 for each line the wheel turns
    float expectedBrightness;
    std::optional<qint64> expectedKelvin;
};

class WellScroll : public ::testing::TestWithParam<ScrollCase>
{
};

void scroll(QWidget &widget, int angleDelta)
{
    // The pixel delta is left null, so the angle delta is all the well has to go by; the position
    // is the centre of the 60 by 60 well.
    QWheelEvent event(QPointF(30, 30), QPointF(30, 30), QPoint(), QPoint(0, angleDelta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&widget, &event);
}

TEST_P(WellScroll, ChangesBrightnessBySpeedTimesDeltaKeepingHueAndUsableTemperature)
{
    const ScrollCase &c = GetParam();
    WellFixture f;
    // With no speed in the case nothing is registered, and the well has to use its own fallback.
    if (c.speed) {
        PlistDict registered;
        registered.insert(u"scrollToDimTrackingSpeed"_s, *c.speed);
        f.defaults.registerDefaults(registered);
    }
    f.well.setColor(hsb(0.3f, 0.6f, c.brightness, c.kelvin));

    scroll(f.well, c.angleDelta);

    expectSameColour(f.well.color(), hsb(0.3f, 0.6f, c.expectedBrightness, c.expectedKelvin));
    // No event loop has run since the scroll, so a report found here would have been made
    // directly; the wait below then lets the delayed one arrive.
    EXPECT_TRUE(f.target.reports.isEmpty()) << "a scroll is reported through the coalescer";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !f.target.reports.isEmpty(); }, 1000));
}

// Brightness moves in steps of 1/255, and 0.5 is 127.5 of them. Three lines (360) at speed 2 add
// 6, giving 133.5 / 255; an unregistered speed adds 1.5 for one line. The huge turns show the
// limits: down stops at half a step, not at 0, and up stops at 1. Temperatures of 2500 and 9000
// survive a scroll, while 2000 is dropped.
INSTANTIATE_TEST_SUITE_P(
    Cases, WellScroll,
    ::testing::Values(ScrollCase{"registeredSpeed", 2.0, 0.5f, 4000, 360, (127.5f + 6.0f) / 255.0f, 4000},
                      ScrollCase{"unregisteredSpeed", std::nullopt, 0.5f, 4000, 120, (127.5f + 1.5f) / 255.0f, 4000},
                      ScrollCase{"downToHalfAStep", 2.0, 0.5f, 2500, -120000, 0.5f / 255.0f, 2500},
                      ScrollCase{"upToFull", 2.0, 0.9f, 9000, 120000, 1.0f, 9000},
                      ScrollCase{"unusableTemperatureDropped", 2.0, 0.5f, 2000, 120, (127.5f + 2.0f) / 255.0f,
                                 std::nullopt},
                      ScrollCase{"noTemperature", 2.0, 0.5f, std::nullopt, -120, (127.5f - 2.0f) / 255.0f,
                                 std::nullopt}),
    caseName<ScrollCase>);

TEST(WellScrollReports, ATurningWheelIsReportedOncePerWindowWithTheLatestColour)
{
    WellFixture f;
    f.well.setColor(hsb(0.0f, 1.0f, 0.5f));
    QElapsedTimer clock;
    clock.start();
    // The turns come much faster than the reports. A delay that started afresh with each turn
    // would stay silent until the wheel stopped, and the demand for at least two reports below
    // would fail.
    while (clock.elapsed() < 250) {
        scroll(f.well, 120);
        QTest::qWait(10); // the wheel's pace
    }
    // The window open at the last turn reports it.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return !f.target.reports.isEmpty()
                   && f.target.reports.last().brightnessComponent() == f.well.color().brightnessComponent();
        },
        5000));
    EXPECT_GE(f.target.reports.size(), 2);
    // Allows one report for each 100 ms gone by and one more: after 250 ms that is 250 / 100 + 1 =
    // 3. The clock is read after the wait, so the time spent waiting counts too.
    EXPECT_LE(f.target.reports.size(), clock.elapsed() / 100 + 1);
    EXPECT_FLOAT_EQ(f.target.reports.last().brightnessComponent(), f.well.color().brightnessComponent());
}

// --- dragging out -------------------------------------------------------------------

TEST(WellDrag, CarriesTheStandardColourAndTheArchivedColourWithItsTemperature)
{
    RBColorWell well;
    well.setColor(hsb(0.6f, 0.7f, 0.8f, 4200));
    const std::unique_ptr<QMimeData> data = well.dragData();

    const QStringList formats = data->formats();
    ASSERT_TRUE(data->hasColor());
    ASSERT_TRUE(data->hasFormat(RBColorWell::qvColorPboardType()));
    EXPECT_LT(formats.indexOf(u"application/x-color"_s), formats.indexOf(RBColorWell::qvColorPboardType()));
    // A QColor has no place for a temperature, so the standard type is checked for the colour
    // alone; the temperature travels in the archive decoded next.
    EXPECT_EQ(qvariant_cast<QColor>(data->colorData()), well.color().toQColor());
    const std::optional<WarmthColour> decoded =
        WarmthColour::colourUsingArchivedColour(data->data(RBColorWell::qvColorPboardType()));
    ASSERT_TRUE(decoded);
    expectSameColour(*decoded, hsb(0.6f, 0.7f, 0.8f, 4200));

    const QImage swatch = well.swatch().toImage();
    EXPECT_EQ(swatch.size(), QSize(15, 15));
    // The centre of the 15 by 15 swatch, away from its edges.
    EXPECT_TRUE(drawn::near(swatch.pixelColor(7, 7), well.color().toQColor(), 1));
}

TEST(WellDrag, AColourWithoutTemperatureIsDraggedWithTheDefaultAndKeepsIt)
{
    RBColorWell well;
    well.setColor(hsb(0.1f, 0.2f, 0.3f));
    const std::unique_ptr<QMimeData> data = well.dragData();
    // Asking for the drag data changes the well itself: 3500 is filled in for the missing
    // temperature, so that the source and what it hands out agree.
    EXPECT_EQ(well.color().kelvin(), 3500);
    EXPECT_EQ(WarmthColour::colourUsingArchivedColour(data->data(RBColorWell::qvColorPboardType()))->kelvin(), 3500);
}

// --- dropping in ------------------------------------------------------------------

std::unique_ptr<QMimeData> archivedDrop(WarmthColour colour)
{
    auto data = std::make_unique<QMimeData>();
    data->setData(RBColorWell::qvColorPboardType(), colour.archivedColour());
    return data;
}

std::unique_ptr<QMimeData> standardDrop(const QColor &colour)
{
    auto data = std::make_unique<QMimeData>();
    data->setColorData(colour);
    return data;
}

// A drop as Qt delivers it: the drag enters the well first.
bool drop(QWidget &widget, const QMimeData &data, Qt::DropActions actions = Qt::CopyAction)
{
    // The answer to the entry is not looked at: the drop is sent even if the entry was refused,
    // and the result is that of the drop.
    QDragEnterEvent enter(QPoint(30, 30), actions, &data, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &enter);
    QDropEvent event(QPointF(30, 30), actions, &data, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
    return event.isAccepted();
}

struct DropCase
{
    const char *name;
    // Makes the data when the test runs, because a case must be copyable and QMimeData is not.
    std::function<std::unique_ptr<QMimeData>()> data;
    bool taken;
    WarmthColour expected; // the well's colour afterwards
    QString pickerCall;    // the picker mode set, or empty
    QString logLine;       // contained in what was logged
};

// Unlike the colours dropped below in hue, saturation, brightness and temperature taken together,
// so a refused drop shows by this colour being untouched.
const WarmthColour kStartColour = hsb(0.5f, 0.5f, 0.5f, 5000);

class WellDrop : public ::testing::TestWithParam<DropCase>
{
};

TEST_P(WellDrop, TakesTheFirstOfferedTypeAndReportsAtOnce)
{
    const DropCase &c = GetParam();
    WellFixture f;
    f.well.setColor(kStartColour);
    const std::unique_ptr<QMimeData> data = c.data();
    // The verbosity is shared by the whole process, so it is raised just around the drop and put
    // back before the checks.
    const int verbosity = Log::verbosity();
    Log::setVerbosity(2);
    testing::internal::CaptureStderr();
    const bool taken = drop(f.well, *data);
    const std::string logged = testing::internal::GetCapturedStderr();
    Log::setVerbosity(verbosity);

    EXPECT_EQ(taken, c.taken);
    expectSameColour(f.well.color(), c.expected);
    EXPECT_EQ(f.target.reports.size(), c.taken ? 1 : 0) << "reported without the coalescer's delay";
    // The picker gets one mode call or none: a refused drop and a colour without a temperature
    // both leave it alone.
    EXPECT_EQ(f.picker.calls, c.pickerCall.isEmpty() ? QStringList() : QStringList{c.pickerCall});
    EXPECT_NE(logged.find(c.logLine.toStdString()), std::string::npos) << logged;
    QTest::qWait(150); // past the coalescer's window: no second report
    EXPECT_EQ(f.target.reports.size(), c.taken ? 1 : 0) << "and only once";
}

// The picker goes to whites for an unsaturated colour of usable temperature. At 2000 it goes to
// colours although the colour is white, and the well keeps the 2000, which a scroll would have
// dropped. A standard colour has no temperature and is logged with 0. The refused cases leave the
// start colour, report nothing and differ by their log line.
INSTANTIATE_TEST_SUITE_P(
    Cases, WellDrop,
    ::testing::Values(
        DropCase{"privateBeforeStandard",
                 [] {
                     // The two types hold different colours, so the white at 4000 found in the
                     // well shows that its own type won over the standard red.
                     auto data = archivedDrop(white(1.0f, 4000));
                     data->setColorData(QColor(Qt::red));
                     return data;
                 },
                 true, hsb(0.0f, 0.0f, 1.0f, 4000), u"picking whites"_s,
                 u"colour dropped with rgbk 1.00, 1.00, 1.00, 4000 "_s},
        DropCase{"saturatedColour", [] { return archivedDrop(hsb(0.25f, 0.5f, 1.0f, 4000)); }, true,
                 hsb(0.25f, 0.5f, 1.0f, 4000), u"picking colours"_s, u"colour dropped with rgbk"_s},
        DropCase{"whiteOfUnusableTemperature", [] { return archivedDrop(white(1.0f, 2000)); }, true,
                 hsb(0.0f, 0.0f, 1.0f, 2000), u"picking colours"_s, u"colour dropped with rgbk"_s},
        DropCase{"standardColour", [] { return standardDrop(QColor(0, 255, 0)); }, true,
                 hsb(1.0f / 3.0f, 1.0f, 1.0f), QString(), u"colour dropped with rgbk 0.00, 1.00, 0.00, 0 "_s},
        DropCase{"emptyArchive",
                 [] {
                     auto data = std::make_unique<QMimeData>();
                     data->setData(RBColorWell::qvColorPboardType(), QByteArray());
                     return data;
                 },
                 false, kStartColour, QString(), u"Error: MyNSView zPasteboardData == nil"_s},
        DropCase{"damagedArchive",
                 [] {
                     // These bytes are present but cannot be decoded, which is logged differently
                     // from data that is absent.
                     auto data = std::make_unique<QMimeData>();
                     data->setData(RBColorWell::qvColorPboardType(), "not an archive");
                     return data;
                 },
                 false, kStartColour, QString(), u"unable to make colour using archived colour"_s},
        // Any program on the display may offer this: a property list with a key that
        // holds U+0000, which the property-list library would stop the program on.
        DropCase{"archiveWithNulInAKey",
                 [] {
                     auto data = std::make_unique<QMimeData>();
                     data->setData(RBColorWell::qvColorPboardType(),
                                   QByteArray::fromHex("62706c6973743030d101026200e900001001080b1000000000000001010000"
                                                       "00000000000300000000000000000000000000000012"));
                     return data;
                 },
                 false, kStartColour, QString(), u"unable to make colour using archived colour"_s},
        DropCase{"standardTypeWithoutColour",
                 [] {
                     auto data = std::make_unique<QMimeData>();
                     data->setData(u"application/x-color"_s, QByteArray());
                     return data;
                 },
                 false, kStartColour, QString(), u"Error: MyNSView zPasteboardData == nil"_s}),
    caseName<DropCase>);

TEST(WellDropEntry, AcceptsAColourDragOnlyWhenItsSourceAllowsCopying)
{
    RBColorWell well;
    well.setColor(kStartColour);
    const std::unique_ptr<QMimeData> colour = standardDrop(QColor(Qt::blue));
    const std::unique_ptr<QMimeData> text = std::make_unique<QMimeData>();
    text->setText(u"blue"_s);
    // The second argument is what the source allows. A move alone is refused even for a colour,
    // since the source would then be giving its colour up, and text is refused although it may be
    // copied.
    const auto enters = [&](const QMimeData &data, Qt::DropActions actions) {
        QDragEnterEvent event(QPoint(30, 30), actions, &data, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&well, &event);
        return event.isAccepted();
    };
    EXPECT_TRUE(enters(*colour, Qt::CopyAction | Qt::MoveAction));
    EXPECT_FALSE(enters(*colour, Qt::MoveAction));
    EXPECT_FALSE(enters(*text, Qt::CopyAction));

    // Qt delivers no drop that entry refused; taken by hand it is refused as well.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(well.performDragOperation(*text));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Error MyNSView performDragOperation"), std::string::npos);
    expectSameColour(well.color(), kStartColour);
}

TEST(WellDrop, AColourDraggedFromOneWellToAnotherKeepsItsTemperature)
{
    WellFixture f;
    RBColorWell source;
    source.setColor(hsb(0.7f, 0.4f, 0.9f, 6100));
    // The temporary that owns the data lives until drop() has returned, so the data is valid for
    // both events. The 6100 arrives because the well's own type is preferred; the standard one
    // would have lost it.
    ASSERT_TRUE(drop(f.well, *source.dragData()));
    expectSameColour(f.well.color(), hsb(0.7f, 0.4f, 0.9f, 6100));
}

// --- click and picker ---------------------------------------------------------------

void mouse(QWidget &widget, QEvent::Type type, QPoint at, Qt::MouseButtons held)
{
    // A move is caused by no button, so its button is NoButton and `held` alone tells that the
    // left one is down. On a release `held` is already empty.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(at), widget.mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

struct ClickCase
{
    const char *name;
    std::function<void(QWidget &)> gesture;
    bool opens;
    int drags;
};

class WellClick : public ::testing::TestWithParam<ClickCase>
{
};

TEST_P(WellClick, OpensThePickerOnlyWhenPressAndReleaseAreBothInside)
{
    const ClickCase &c = GetParam();
    WellFixture f;
    c.gesture(f.well);
    EXPECT_EQ(f.picker.calls.contains(u"show"_s), c.opens) << qPrintable(f.picker.calls.join(u", "_s));
    EXPECT_EQ(f.well.drags, c.drags);
}

// The well covers 0 to 59 in both directions, so x = 61 is outside. A move of one pixel still
// counts as a click, while one of 15 starts a drag.
INSTANTIATE_TEST_SUITE_P(
    Gestures, WellClick,
    ::testing::Values(
        ClickCase{"click",
                  [](QWidget &w) {
                      mouse(w, QEvent::MouseButtonPress, {30, 30}, Qt::LeftButton);
                      mouse(w, QEvent::MouseButtonRelease, {30, 30}, Qt::NoButton);
                  },
                  true, 0},
        ClickCase{"releasedOutside",
                  [](QWidget &w) {
                      mouse(w, QEvent::MouseButtonPress, {58, 30}, Qt::LeftButton);
                      mouse(w, QEvent::MouseButtonRelease, {61, 30}, Qt::NoButton);
                  },
                  false, 0},
        ClickCase{"leftAndCameBack",
                  [](QWidget &w) {
                      mouse(w, QEvent::MouseButtonPress, {30, 30}, Qt::LeftButton);
                      // The leave cancels the press for good: the release inside that follows must
                      // not open the picker.
                      QEvent leave(QEvent::Leave);
                      QApplication::sendEvent(&w, &leave);
                      mouse(w, QEvent::MouseButtonRelease, {30, 30}, Qt::NoButton);
                  },
                  false, 0},
        ClickCase{"dragged",
                  [](QWidget &w) {
                      mouse(w, QEvent::MouseButtonPress, {30, 30}, Qt::LeftButton);
                      mouse(w, QEvent::MouseMove, {45, 30}, Qt::LeftButton);
                      // A further move during the same press must not start a second drag, and the
                      // release inside must not count as a click.
                      mouse(w, QEvent::MouseMove, {50, 30}, Qt::LeftButton);
                      mouse(w, QEvent::MouseButtonRelease, {30, 30}, Qt::NoButton);
                  },
                  false, 1},
        ClickCase{"jitterIsStillAClick",
                  [](QWidget &w) {
                      mouse(w, QEvent::MouseButtonPress, {30, 30}, Qt::LeftButton);
                      mouse(w, QEvent::MouseMove, {31, 30}, Qt::LeftButton);
                      mouse(w, QEvent::MouseButtonRelease, {31, 30}, Qt::NoButton);
                  },
                  true, 0}),
    caseName<ClickCase>);

TEST(WellClick, APressThatMovesAwayDragsTheColourAndOpensNothing)
{
    // The offscreen platform ends every drag at once, so the real drag runs here.
    WellFixture f;
    RBColorWell well;
    well.resize(60, 60);
    well.setColourPicker(&f.picker);
    well.setPopover(&f.popover);
    well.setColor(hsb(0.4f, 0.5f, 0.6f));
    mouse(well, QEvent::MouseButtonPress, {30, 30}, Qt::LeftButton);
    mouse(well, QEvent::MouseMove, {50, 30}, Qt::LeftButton);
    mouse(well, QEvent::MouseButtonRelease, {30, 30}, Qt::NoButton);
    // The colour was set without a temperature, and making the drag data is what fills in 3500, so
    // this value shows that the drag got as far as its data.
    EXPECT_EQ(well.color().kelvin(), 3500) << "the drag carried the archived colour";
    EXPECT_TRUE(f.picker.calls.isEmpty());
}

struct PickerModeCase
{
    const char *name;
    WarmthColour colour;
    bool whites;
};

class WellPicker : public ::testing::TestWithParam<PickerModeCase>
{
};

TEST_P(WellPicker, IsSetUpWithoutADelegateThenShownBesideTheWellThatBecomesItsDelegate)
{
    const PickerModeCase &c = GetParam();
    WellFixture f;
    RecordingTarget otherTarget;
    RBColorWell other;
    other.setFilteredTarget(&otherTarget);
    other.setColourPicker(&f.picker);
    // Opens the picker from another well first. If that well were still the delegate while the
    // next one sets the picker up, the echo would reach otherTarget.
    other.showThePopover();
    // Drops what the first opening recorded, so that the list below holds the calls of the second
    // alone.
    f.picker.calls.clear();

    f.well.setColor(c.colour);
    f.well.showThePopover();

    // The delegate is taken away before the colour and the mode are set and given back after the
    // showing, so that neither echo finds a listener.
    QStringList expected{u"no delegate"_s, u"colour"_s};
    if (c.whites)
        expected.append(u"whites mode"_s);
    expected.append({u"show"_s, u"delegate"_s});
    EXPECT_EQ(f.picker.calls, expected);
    EXPECT_EQ(f.picker.delegate(), &f.well);
    EXPECT_EQ(f.popover.shownBeside, &f.well);
    EXPECT_EQ(f.popover.shownRect, QRectF(0, 0, 60, 60));
    EXPECT_EQ(f.popover.shownEdge, Qt::RightEdge);
    expectSameColour(f.well.color(), c.colour);
    EXPECT_FALSE(f.well.color().isCmyk()) << "a printing colour is converted so that the picker can read it";
    QTest::qWait(150); // past the coalescer's window: no echo
    EXPECT_TRUE(otherTarget.reports.isEmpty()) << "the set-up echoed to the well that opened the picker before";
    EXPECT_TRUE(f.target.reports.isEmpty());
}

// Whites mode needs both no saturation and a usable temperature: a saturation of 0.02, a missing
// temperature or 9500 each rule it out. A printing colour without ink is white and qualifies at
// 3000; red ink does not.
INSTANTIATE_TEST_SUITE_P(Colours, WellPicker,
                         ::testing::Values(PickerModeCase{"warmWhite", white(1.0f, 3000), true},
                                           PickerModeCase{"faintTint", hsb(0.1f, 0.02f, 1.0f, 3000), false},
                                           PickerModeCase{"whiteWithoutTemperature", white(1.0f, std::nullopt), false},
                                           PickerModeCase{"whiteTooCold", white(1.0f, 9500), false},
                                           PickerModeCase{"printedWhite", cmyk(0.0f, 0.0f, 0.0f, 0.0f, 3000), true},
                                           PickerModeCase{"printedRed", cmyk(0.0f, 1.0f, 1.0f, 0.0f, 3000), false}),
                         caseName<PickerModeCase>);

TEST(WellPicker, WithoutAPickerAClickOpensNothing)
{
    WellFixture f;
    f.well.setColourPicker(nullptr);
    mouse(f.well, QEvent::MouseButtonPress, {30, 30}, Qt::LeftButton);
    mouse(f.well, QEvent::MouseButtonRelease, {30, 30}, Qt::NoButton);
    // The popover writes into the same list, so an empty list also means that nothing was shown.
    EXPECT_TRUE(f.picker.calls.isEmpty()) << "an empty pop-over was shown";
    EXPECT_EQ(f.popover.shownBeside, nullptr);
}

TEST(WellPicker, PickedColoursReachTheTargetThroughTheCoalescer)
{
    WellFixture f;
    f.well.showThePopover();
    ASSERT_NE(f.picker.delegate(), nullptr);
    // Three picks with no event loop between them fall into one window: the well follows each at
    // once, and the target hears of the last alone.
    for (float brightness : {0.2f, 0.4f, 0.6f})
        f.picker.delegate()->userHasPickedColor(hsb(0.9f, 1.0f, brightness, 7000));
    expectSameColour(f.well.color(), hsb(0.9f, 1.0f, 0.6f, 7000));
    EXPECT_TRUE(f.target.reports.isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !f.target.reports.isEmpty(); }, 1000));
    QTest::qWait(150); // past another window: no second report
    ASSERT_EQ(f.target.reports.size(), 1);
    expectSameColour(f.target.reports[0], hsb(0.9f, 1.0f, 0.6f, 7000));
}

// --- the on/off button's tint ---------------------------------------------------------

TEST(WellTint, TheOnOffButtonFollowsTheWellsColourUntilTheWellIsGone)
{
    RBOnOffButton button;
    button.resize(50, 50); // the oval is (10, 10, 30, 30); (13, 25) lies clear of the images
    button.setPalette(drawn::palette(false));
    button.setChecked(true);
    // Held by pointer so that the well can be destroyed while the button lives on.
    auto well = std::make_unique<RBColorWell>();
    well->setColor(hsb(0.0f, 1.0f, 1.0f));
    tintOnOffButtonFromWell(button, *well);
    // Draws the button afresh at each call, so the checks see its present tint and not an earlier
    // picture.
    const auto fill = [&] {
        QImage image = drawn::canvas(50, 50);
        button.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image.pixelColor(13, 25);
    };
    EXPECT_TRUE(drawn::near(fill(), QColor(255, 171, 171), 3)) << qPrintable(drawn::describe(fill()));
    // The tint was connected once, before this change, so the new blue shows that the button
    // follows the well and did not just copy its first colour.
    well->setColor(hsb(2.0f / 3.0f, 1.0f, 1.0f));
    EXPECT_TRUE(drawn::near(fill(), QColor(171, 171, 255), 3)) << qPrintable(drawn::describe(fill()));
    well.reset();
    // With the well gone the oval is clear again, although the button is still checked.
    EXPECT_EQ(fill().alpha(), 0);
}

} // namespace
