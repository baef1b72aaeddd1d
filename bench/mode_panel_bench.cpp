// The live controller as the streamer opens it from the tray, and the choice lists of its mode
// panels refilled from large tables: 500 emoticons in live_tx for the gallery, then 10 000
// products, quiz questions and courses, and 200 nine-grid rounds of one day; last the data
// manager listing 100 000 products in the same program, for its peak memory.
//
// Run offscreen (Release build): QT_QPA_PLATFORM=offscreen ./mode_panel_bench
//   --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

#include "config/app_config.h"
#include "config/settings.h"
#include "controller/emoticon_document.h"
#include "controller/live_controller_form.h"
#include "data/course_document.h"
#include "data/emoticon_table.h"
#include "data/live_database.h"
#include "data/nine_grid_round_record.h"
#include "data/product_image_set.h"
#include "data/product_record.h"
#include "data/quiz_question_record.h"
#include "data/round_document.h"
#include "liveroom/live_room_form.h"
#include "manager/data_manager_form.h"
#include "platform/core/clock.h"
#include "platform/media/media_player.h"
#include "platform/system/files.h"
#include "platform/testing/platform_test.h"
#include "util/date_stamps.h"

#include <QApplication>
#include <QFile>
#include <QImage>

#include "bench/bench_support.h"
#include "platform/testing/fake_media.h"
#include "tests/support/course_panel_probe.h"
#include "tests/support/data_manager_form_probe.h"
#include "tests/support/editor_page_probe.h"
#include "tests/support/live_controller_form_probe.h"
#include "tests/support/live_room_form_probe.h"
#include "tests/support/nine_grid_panel_probe.h"
#include "tests/support/product_panel_probe.h"
#include "tests/support/query_list_panel_probe.h"
#include "tests/support/quiz_panel_probe.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <sys/resource.h>
#include <unistd.h>

namespace {

// Each of these 500 emoticons gets its own GIF file on disk, written by FillEmoticons.
constexpr int EMOTICON_COUNT = 500;
constexpr int LARGE_COUNT = 10000;
constexpr int ROUND_COUNT = 200;
// One stamp shared by every row FillLargeTables inserts, so all 200 nine-grid rounds fall on a
// single day; the extra products of the last benchmark use TODAY - 1000000 instead.
constexpr std::int64_t TODAY = 20261209093000;

// One scene serves every benchmark in the file, so state carries over from one benchmark to the
// next. The large tables are filled once, and the controller window left open by one benchmark is
// reused by the next.
struct CRoomScene {
    CAssistantAppBase app;
    CLiveRoomForm room;
    std::filesystem::path root;
    // Guards FillLargeTables so its 10 000-row inserts run at most once per process, whichever
    // benchmark calls it first.
    bool largeTables = false;

    // The program folder, XDG_CONFIG_HOME and the config path all point under root, and the fake
    // media backend and virtual clock are set up, before room.Open(). The room therefore starts
    // with these already in place.
    CRoomScene() {
        root = std::filesystem::temp_directory_path() /
               ("plumvane-bench-mp-" + std::to_string(::getpid()));
        // The folder name holds only the pid, so a leftover from an earlier process with the same
        // pid is cleared first.
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root / "home");
        std::filesystem::create_directories(root / "config");
        ptest::SetProgramFolder((root / "home").string());
        ::setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
        app.SetConfigPath((root / "home" / "config.ini").string());
        ptest::UseFakeMediaBackend();
        ptest::EnableVirtualTime(CLocalDateTime{2026, 12, 9, 10, 30, 0, 0, 3});
        WriteConfigText("update_day", "2026年12月9日");
        room.Open();
        ptest::RunUntilIdle();
        // Filled after the room opens but before any benchmark opens the controller, so the
        // gallery finds all 500 emoticons on its first open.
        FillEmoticons();
    }

    // The controller is destroyed before the room that owns it. The event loop then drains before
    // the folder holding the database and GIFs is removed.
    ~CRoomScene() {
        CLiveRoomFormProbe(room).GetLiveController().Destroy();
        room.Destroy();
        ptest::RunUntilIdle();
        std::filesystem::remove_all(root);
    }

    // Each emoticon with a small GIF of its own, as the emoticon editor stores them.
    void FillEmoticons() {
        // A single image is refilled and saved for each emoticon. The hue is i % 360, so emoticons
        // 360 to 499 repeat the hues of 0 to 139.
        QImage picture(64, 64, QImage::Format_RGB32);
        // All 500 inserts share one transaction rather than committing row by row.
        g_liveDatabase.Execute("BEGIN");
        for (int i = 0; i < EMOTICON_COUNT; ++i) {
            const std::string gif = (root / ("emo" + std::to_string(i) + ".gif")).string();
            picture.fill(QColor::fromHsv(i % 360, 200, 200));
            picture.save(QString::fromStdString(gif), "GIF");
            CJsonDocument document;
            document.SetText(KEY_EMOTICON_NAME, "表情" + std::to_string(i));
            document.SetText(KEY_EMOTICON_GIF, gif);
            InsertEmoticon("表情" + std::to_string(i), document.ToText());
        }
        g_liveDatabase.Execute("COMMIT");
    }

    // Inserts 10 000 each of products, quiz questions and courses, then 200 rounds of TODAY
    // numbered 1 to 200, all in one transaction. The product's fourth argument, i % 8, cycles
    // through 0 to 7.
    void FillLargeTables() {
        if (largeTables)
            return;
        largeTables = true;
        g_liveDatabase.Execute("BEGIN");
        for (int i = 1; i <= LARGE_COUNT; ++i) {
            const std::string n = std::to_string(i);
            const CJsonDocument set = BuildProductImageSet({"/商品/" + n + ".png", "", "", "", ""});
            InsertProduct("商品名称第" + n + "号", "/背景/" + n + ".png", "39.9", i % 8,
                          set.ToText(), "今天的直播特价商品。", TODAY);
            InsertQuizQuestion("题目第" + n + "号：下面哪一个是正确的？", "/题目/" + n + ".png",
                               "A", "答案解析", TODAY);
            InsertCourse("课程第" + n + "号", BuildCourseDocument({}).ToText(), TODAY);
        }
        for (int i = 1; i <= ROUND_COUNT; ++i) {
            const CJsonDocument document =
                BuildRoundDocument(TODAY, i, "第" + std::to_string(i) + "局奖品", "", {});
            InsertRound(TODAY, i, "第" + std::to_string(i) + "局奖品", document.ToText());
        }
        g_liveDatabase.Execute("COMMIT");
    }

    // Goes through the room's probe each time, so callers always get the controller the room
    // currently holds.
    CLiveControllerForm& Controller() { return CLiveRoomFormProbe(room).GetLiveController(); }

    // Opens the controller the way the tray does: the room's command, then a simulated user
    // activation, then the loop runs until idle, so painting falls inside the caller's timing.
    void OpenController() {
        room.OpenLiveController();
        ptest::UserActivate(Controller());
        ptest::RunUntilIdle();
    }
};

// A function-local static, built on the first call and kept until exit.
CRoomScene& Scene() {
    static CRoomScene scene;
    return scene;
}

// From the tray's command until the gallery has painted its first rows.
void BM_OpenControllerWith500Emoticons(benchmark::State& state) {
    CRoomScene& scene = Scene();
    for (auto _ : state) {
        // Untimed: any controller window left from the last iteration or an earlier benchmark is
        // destroyed, so each timed step measures a fresh open. On the first iteration there may be
        // none.
        state.PauseTiming();
        if (scene.Controller().HasWindow())
            scene.Controller().Destroy();
        ptest::RunUntilIdle();
        state.ResumeTiming();
        scene.OpenController();
    }
    // Read once after the loop, from the last open only.
    state.counters["tiles"] =
        CLiveControllerFormProbe(scene.Controller()).GetEmoticonGallery().GetTileCount();
}
BENCHMARK(BM_OpenControllerWith500Emoticons)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

void BM_ProductCombo10k(benchmark::State& state) {
    CRoomScene& scene = Scene();
    // Only the first benchmark to reach this line pays for the inserts. The controller usually
    // stays open from BM_OpenControllerWith500Emoticons, so the loop times only the reload and
    // never a reopen.
    scene.FillLargeTables();
    if (!scene.Controller().HasWindow())
        scene.OpenController();
    for (auto _ : state) {
        CLiveControllerFormProbe(scene.Controller()).GetProductPanel().ReloadProducts();
        ptest::RunUntilIdle();
    }
    state.counters["items"] =
        CProductPanelProbe(CLiveControllerFormProbe(scene.Controller()).GetProductPanel())
            .GetProductBox()
            .GetCount();
}
BENCHMARK(BM_ProductCombo10k)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_QuizCombo10k(benchmark::State& state) {
    CRoomScene& scene = Scene();
    scene.FillLargeTables();
    if (!scene.Controller().HasWindow())
        scene.OpenController();
    for (auto _ : state) {
        CLiveControllerFormProbe(scene.Controller()).GetQuizPanel().ReloadQuestions();
        ptest::RunUntilIdle();
    }
    state.counters["items"] =
        CQuizPanelProbe(CLiveControllerFormProbe(scene.Controller()).GetQuizPanel())
            .GetQuestionBox()
            .GetCount();
}
BENCHMARK(BM_QuizCombo10k)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_CourseCombo10k(benchmark::State& state) {
    CRoomScene& scene = Scene();
    scene.FillLargeTables();
    if (!scene.Controller().HasWindow())
        scene.OpenController();
    for (auto _ : state) {
        // The course box is refilled through a free function, where the other panels have reload
        // methods of their own.
        FillCourseCombo(
            CCoursePanelProbe(CLiveControllerFormProbe(scene.Controller()).GetCoursePanel())
                .GetCourseBox());
        ptest::RunUntilIdle();
    }
    state.counters["items"] =
        CCoursePanelProbe(CLiveControllerFormProbe(scene.Controller()).GetCoursePanel())
            .GetCourseBox()
            .GetCount();
}
BENCHMARK(BM_CourseCombo10k)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_NineGridRoundList(benchmark::State& state) {
    CRoomScene& scene = Scene();
    scene.FillLargeTables();
    if (!scene.Controller().HasWindow())
        scene.OpenController();
    for (auto _ : state) {
        CLiveControllerFormProbe(scene.Controller()).GetNineGridPanel().ReloadRounds();
        ptest::RunUntilIdle();
    }
    state.counters["items"] =
        CNineGridPanelProbe(CLiveControllerFormProbe(scene.Controller()).GetNineGridPanel())
            .GetRoundCombo()
            .GetCount();
}
BENCHMARK(BM_NineGridRoundList)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// Last: the whole program with the data manager's product page listing 100 000 products under
// "全部", opened from the live room as the tray does. "peak_rss_mib" is the process's peak
// resident size: the live room, the controller with its 500 emoticons and the data manager.
void BM_ProgramWith100kProductsListed(benchmark::State& state) {
    // Adds products 10 001 to 100 000 on top of the 10 000 from FillLargeTables, giving 100 000 in
    // all. These rows carry TODAY - 1000000, so only the 全部 filter lists every product.
    CRoomScene& scene = Scene();
    scene.FillLargeTables();
    g_liveDatabase.Execute("BEGIN");
    for (int i = LARGE_COUNT + 1; i <= 100000; ++i) {
        const std::string n = std::to_string(i);
        const CJsonDocument set = BuildProductImageSet({"/商品/" + n + ".png", "", "", "", ""});
        InsertProduct("商品名称第" + n + "号", "/背景/" + n + ".png", "39.9", i % 8, set.ToText(),
                      "今天的直播特价商品。", TODAY - 1000000);
    }
    g_liveDatabase.Execute("COMMIT");
    // Opened from the live room rather than created directly, so it sits in the same process as
    // the room and the controller.
    scene.room.OpenDataManager();
    ptest::RunUntilIdle();
    CDataManagerForm& manager = CLiveRoomFormProbe(scene.room).GetDataManager();
    ptest::UserSelectTab(CDataManagerFormProbe(manager).GetTabControl(),
                         CDataManagerForm::PAGE_PRODUCTS);
    CQueryListPanel& panel =
        CEditorPageProbe(CDataManagerFormProbe(manager).GetProductEditor()).GetListPanel();
    // Each iteration re-clicks 全部, and the list is refilled from all 100 000 rows before the loop
    // goes idle.
    for (auto _ : state) {
        ptest::UserClick(CQueryListPanelProbe(panel).GetFilterButton(CQueryListPanel::FILTER_ALL));
        ptest::RunUntilIdle();
    }
    // On Linux ru_maxrss is in KiB, hence the division by 1024 for MiB. It is the peak for the
    // whole process so far, earlier benchmarks included.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["rows"] = CQueryListPanelProbe(panel).GetList().GetCount();
    state.counters["peak_rss_mib"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
    // Destroyed so that later runs start without the data manager. The inserted products stay in
    // the database.
    manager.Destroy();
    ptest::RunUntilIdle();
}
BENCHMARK(BM_ProgramWith100kProductsListed)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    // The time zone is fixed before the application starts, so local-time conversions come out the
    // same on any machine.
    qputenv("TZ", "Asia/Shanghai");
    return RunBenchmarksInApplication(argc, argv, [] {
        // Without this, destroying the controller or the data manager while it is the last window
        // shown could end the application mid-run.
        QApplication::setQuitOnLastWindowClosed(false);
        ptest::InstallSeams();
    });
}
