// Strip views made from each layout's template, 200 at a time as in a large panel
// build: what the templates cost the build before any strip is wired or laid out.
#include "panel/ControlStripView.h"
#include "panel/StripTemplates.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <memory>
#include <vector>

namespace {

constexpr int kStrips = 200;

void makeStrips(benchmark::State &state, const QString &name)
{
    for (auto _ : state) {
        std::vector<std::unique_ptr<ControlStripView>> strips;
        strips.reserve(kStrips);
        for (int index = 0; index < kStrips; ++index)
            strips.emplace_back(stripTemplateNamed(name));
        state.PauseTiming();
        if (!strips.front())
            state.SkipWithError("the template does not load");
        strips.clear();
        QCoreApplication::sendPostedEvents();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kStrips);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    for (const QString &name : stripTemplateNames()) {
        benchmark::RegisterBenchmark(("StripsFromTemplate/" + name.toStdString()).c_str(), makeStrips, name)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
