// Strip views made from each layout's template, 200 and 800 at a time as in a large
// panel build: what the templates cost the build before any strip is wired or laid out.
// The cost per strip must not grow with the number of strips.
#include "panel/ControlStripView.h"
#include "panel/StripTemplates.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <algorithm>
#include <memory>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <vector>

namespace {

void makeStrips(benchmark::State &state, const QString &name)
{
    const auto count = static_cast<int>(state.range(0));
    std::vector<std::unique_ptr<ControlStripView>> strips;
    strips.reserve(static_cast<std::size_t>(count));
    for (auto _ : state) {
        for (int index = 0; index < count; ++index)
            strips.emplace_back(stripTemplateNamed(name));
        state.PauseTiming();
        if (!strips.front())
            state.SkipWithError("the template does not load");
        // The events the new widgets posted go out before the strips are deleted, as in
        // the application: deleting a widget whose events still wait walks every waiting
        // event, which would make this pause grow with the square of the strips.
        QCoreApplication::sendPostedEvents();
        strips.clear();
#if defined(__GLIBC__)
        // The allocator sorts what the deletion freed now rather than in the next timed
        // round, where it would pass for the cost of making strips.
        malloc_trim(0);
#endif
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    for (const QString &name : stripTemplateNames()) {
        benchmark::RegisterBenchmark(("StripsFromTemplate/" + name.toStdString()).c_str(), makeStrips, name)
            ->Arg(200)
            ->Arg(800)
            ->Unit(benchmark::kMillisecond)
            ->Repetitions(9)
            // The least of the runs: on a shared machine the others carry what else ran.
            ->ComputeStatistics("min", [](const std::vector<double> &runs) {
                return *std::min_element(runs.begin(), runs.end());
            })
            ->ReportAggregatesOnly(true);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
