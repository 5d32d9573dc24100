// The effect editor while the user drags a node marker, with 30 markers on the bar:
// the time one drag step takes to rebuild the bar's slices and redraw it, and the
// whole step as the editor runs it (the node list sorted, the bar redrawn and the
// preview restarted with freshly built slices). A step well under the preview's 0.1 s
// keeps the preview stepping while the marker moves; the target is under 5 ms.
// Run it inside a private network namespace, as the tests are:
//   unshare --net --map-root-user sh -c 'ip link set lo up; ./effect_editor_bench'
#include "bench/TimedRuns.h"
#include "effects/ColourDrop.h"
#include "effects/EffectNodeSlider.h"
#include "effects/EffectRep.h"
#include "effects/LightingEffectController.h"

#include <QApplication>

#include <cstdio>

namespace {

constexpr int Markers = 30;
constexpr int Steps = 400;

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);

    ColourDropCentre centre;
    LightingEffectController editor(nullptr, &centre);
    editor.implementDefaultSettings();
    for (int i = 1; i < Markers; ++i)
        editor.addSliderAtWithColour(i / static_cast<double>(Markers),
                                     WarmthColour::fromHsb(static_cast<float>(i) / Markers, 1.0f, 1.0f));
    EffectRep *bar = editor.repView();
    EffectNodeSlider *dragged = editor.arrayOfNodes()[Markers / 2];
    std::printf("%d markers, bar %d px wide, transitions %.2f\n", Markers, bar->width(),
                static_cast<double>(bar->tw()));

    // The marker goes back and forth by one pixel, as a slow drag does.
    auto dragStep = [dragged](int i) { dragged->dragHandleBy(i % 2 == 0 ? 1 : -1); };

    printFigures("drag step: nodes sorted, bar drawn, preview restarted", timeRuns(Steps, [&](int i) {
              dragStep(i);
              editor.handleControl(dragged);
              const QImage image = bar->imageRepresentation();
              static_cast<void>(image);
          }));
    printFigures("bar slices rebuilt and drawn", timeRuns(Steps, [&](int) {
              const QImage image = bar->imageRepresentation();
              static_cast<void>(image);
          }));
    printFigures("100 x 10 chart image of the same effect", timeRuns(Steps, [&](int) {
              const QImage image = EffectRep::imageRepresentation(bar->nodes(), bar->tw(), bar->transitionmode(),
                                                                  bar->loops());
              static_cast<void>(image);
          }));
    return 0;
}
