// The colour picker's wheel painted as a drag repaints it: at its standard size of
// 200 x 200 and at a device pixel ratio of 2, in both modes, dimmed. A frame at 60 frames
// a second has 16 ms; the wheel should take under 4 ms of it.
#include "colour/XQCircularSlider.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>

#include <cstdio>

namespace {

void paintWheel(benchmark::State &state, qreal pixelRatio, bool whites)
{
    XQCircularSlider slider;
    slider.resize(200, 200);
    slider.setAngleUnits(XQCircularSlider::DegreesClockwiseFromTop);
    slider.setWhites(whites);
    slider.setBrightness(0.6f);
    QImage frame(slider.size() * pixelRatio, QImage::Format_ARGB32_Premultiplied);
    frame.setDevicePixelRatio(pixelRatio);
    slider.render(&frame); // the wheel images are drawn once, before the timing
    float angle = 0.0f;
    for (auto _ : state) {
        angle = angle >= 359.0f ? 0.0f : angle + 1.0f;
        slider.setAngleAndDistance(angle, 0.7f);
        frame.fill(Qt::transparent);
        slider.render(&frame);
        benchmark::DoNotOptimize(frame.constBits());
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    // The first paint at each ratio also draws the wheel images, once per process.
    for (const qreal ratio : {1.0, 2.0}) {
        XQCircularSlider slider;
        slider.resize(200, 200);
        QImage frame(slider.size() * ratio, QImage::Format_ARGB32_Premultiplied);
        frame.setDevicePixelRatio(ratio);
        QElapsedTimer timer;
        timer.start();
        slider.render(&frame);
        std::printf("first paint of the colour wheel at ratio %g: %.2f ms\n", ratio,
                    static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    for (const qreal ratio : {1.0, 2.0}) {
        for (const bool whites : {false, true}) {
            const std::string name = std::string("PaintWheel/") + (whites ? "whites" : "colours") + "/ratio" +
                                     std::to_string(static_cast<int>(ratio));
            benchmark::RegisterBenchmark(name.c_str(), paintWheel, ratio, whites)->Unit(benchmark::kMillisecond);
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
