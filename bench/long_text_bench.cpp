// Stored texts far longer than any box lays out, in the data manager: a quiz question whose
// title and answer are each N characters without a line break (Chinese and Latin mixed), stored
// in live.db as another program could have written it. Timed until the UI thread is idle again:
// the row opened from the question list, and the question list painted with that row in sight.
//
// The 1000-character question is the baseline of a text every box shows whole.
//
// Run offscreen (Release build): QT_QPA_PLATFORM=offscreen ./long_text_bench
// "peak_rss_mib" is the process's peak resident size so far, read after the step.

#include "data/live_database.h"
#include "data/quiz_question_record.h"
#include "manager/data_manager_form.h"
#include "platform/system/files.h"
#include "platform/testing/platform_test.h"
#include "util/date_stamps.h"

#include <QApplication>

#include "bench/bench_support.h"
#include "tests/support/data_manager_form_probe.h"
#include "tests/support/editor_page_probe.h"
#include "tests/support/query_list_panel_probe.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

namespace {

// Seven characters, 16 bytes.
constexpr char TEXT_UNIT[] = "直播答案abc";
constexpr std::size_t UNIT_CHARACTERS = 7;

std::string MakeLongText(std::size_t characters) {
    std::string text;
    text.reserve(characters / UNIT_CHARACTERS * (sizeof(TEXT_UNIT) - 1) + 16);
    for (std::size_t made = 0; made + UNIT_CHARACTERS <= characters; made += UNIT_CHARACTERS)
        text += TEXT_UNIT;
    text.append(characters % UNIT_CHARACTERS, 'x');
    return text;
}

// The data manager over a live.db holding one short question and one with the long texts,
// its quiz page listing every question.
struct CLongTextScene {
    std::unique_ptr<CDataManagerForm> form;

    explicit CLongTextScene(std::size_t characters) {
        const auto home = std::filesystem::temp_directory_path() /
                          ("plumvane-bench-long-" + std::to_string(::getpid()) + "-" +
                           std::to_string(characters));
        std::filesystem::remove_all(home);
        std::filesystem::create_directories(home);
        CloseLiveDatabase();
        ptest::SetProgramFolder(home.string());
        StartLiveDatabase();
        const std::string text = MakeLongText(characters);
        InsertQuizQuestion("短题目", "/q.png", "短答案", "方案", GetNowStamp());
        InsertQuizQuestion(text, "/q.png", text, "方案", GetNowStamp());
        form = std::make_unique<CDataManagerForm>();
        form->Open();
        ptest::RunUntilIdle();
        ptest::UserClick(
            CQueryListPanelProbe(Panel()).GetFilterButton(CQueryListPanel::FILTER_ALL));
        ptest::RunUntilIdle();
    }

    CQueryListPanel& Panel() {
        return CEditorPageProbe(CDataManagerFormProbe(*form).GetQuizEditor()).GetListPanel();
    }
};

// One scene at a time: the texts of the last one are let go before the next is made.
CLongTextScene& Scene(std::size_t characters) {
    static std::size_t madeFor = 0;
    static std::unique_ptr<CLongTextScene> scene;
    if (!scene || madeFor != characters) {
        scene.reset();
        scene = std::make_unique<CLongTextScene>(characters);
        madeFor = characters;
    }
    return *scene;
}

// The long question is the newest, so the list's first row.
void BM_OpenLongQuestion(benchmark::State& state) {
    CLongTextScene& scene = Scene(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        ptest::UserDoubleClickRow(CQueryListPanelProbe(scene.Panel()).GetList(), 1);
        ptest::RunUntilIdle();
        state.ResumeTiming();
        ptest::UserDoubleClickRow(CQueryListPanelProbe(scene.Panel()).GetList(), 0);
        ptest::RunUntilIdle();
    }
    state.counters["peak_rss_mib"] = ReadStatusMib("VmHWM");
}
BENCHMARK(BM_OpenLongQuestion)
    ->Arg(1000)
    ->Arg(1000000)
    ->Arg(10000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

// One paint of the question list with both rows in sight.
void BM_PaintQuestionList(benchmark::State& state) {
    CLongTextScene& scene = Scene(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(ptest::GrabControl(CQueryListPanelProbe(scene.Panel()).GetList()));
    state.counters["peak_rss_mib"] = ReadStatusMib("VmHWM");
}
BENCHMARK(BM_PaintQuestionList)
    ->Arg(1000)
    ->Arg(1000000)
    ->Arg(10000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    return RunBenchmarksInApplication(
        argc, argv,
        [] {
            QApplication::setQuitOnLastWindowClosed(false);
            ptest::InstallSeams();
        });
}
