// Showing a long text in a multi-line box, as the on-air panels show scripts and the update form
// shows its notes: one word without a break, so the box's wrapping finds no place to break it.
// The program cuts such a word at LIMIT_BOX_LINE_UNITS; the larger sizes show what an uncut word
// would cost.
//
// Run offscreen: QT_QPA_PLATFORM=offscreen ./text_box_bench

#include "platform/controls/edit_box.h"
#include "platform/forms/win_form.h"
#include "util/text_helpers.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <string>

namespace {

void ShowWordInBox(benchmark::State& state, bool cut) {
    CWinForm form;
    form.Open();
    CEditBox box;
    box.SetMultiLine(true);
    box.SetReadOnly(true);
    box.Create(form, 10, 10, 400, 200);
    const std::string word(static_cast<std::size_t>(state.range(0)), 'x');
    for (auto _ : state) {
        box.SetText(cut ? CutTextForBox(word) : word);
        QApplication::processEvents();
        box.SetText("");
        QApplication::processEvents();
    }
    form.Destroy();
}

void BM_ShowCutWord(benchmark::State& state) {
    ShowWordInBox(state, true);
}
BENCHMARK(BM_ShowCutWord)
    ->Arg(1000)
    ->Arg(LIMIT_BOX_LINE_UNITS)
    ->Arg(200000)
    ->Unit(benchmark::kMillisecond);

void BM_ShowUncutWord(benchmark::State& state) {
    ShowWordInBox(state, false);
}
BENCHMARK(BM_ShowUncutWord)
    ->Arg(1000)
    ->Arg(4000)
    ->Arg(16000)
    ->Arg(64000)
    ->Arg(200000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
