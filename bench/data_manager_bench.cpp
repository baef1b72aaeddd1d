// The data manager's product page with 100 000 products in live.db, driven as the streamer
// drives it: the page opened from its tab, "全部", a keystroke that matches about 40 000 names,
// the keyword emptied again, and the bulk buttons on 10 000 checked rows. Each step is timed
// until the UI thread is idle again, so the list's repaint is included.
//
// At 100 000 rows: "全选" over the whole list, then "删除所选项" on every row, timed against the
// least a bulk delete can cost, one prepared DELETE reused in one transaction (the goal is at
// most 1.1 times its wall and CPU time; "wall_vs_baseline" and "cpu_vs_baseline" give the
// ratios). Both run on the program's own connection with the settings it opened live.db with;
// the label names them. "question_cpu_ms" is what the question box costs on its own (the same
// click answered "否"), and "cpu_vs_baseline_after_answer" the ratio without it: the delete from
// the streamer's "是" until the list is idle. The program folder the benchmark fills is removed
// when it ends.
//
// Run offscreen (Release build): QT_QPA_PLATFORM=offscreen ./data_manager_bench
//   --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
// The "peak_rss_mib" counter is the process's peak resident size so far, read after each step;
// after "全部", "rss_mib" is the resident size with the 100 000 rows shown and "base_rss_mib" the
// size before the data manager opened.

#include "data/live_database.h"
#include "data/product_image_set.h"
#include "data/product_record.h"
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
#include <sqlite3.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

namespace {

constexpr int PRODUCT_COUNT = 100000;
// Stamped today, so "今天" (the page's filter when it opens) lists them: 10 001 rows, of which
// the bulk benchmarks check 10 000.
constexpr int TODAY_COUNT = 10001;

std::filesystem::path GetSceneFolder() {
    return std::filesystem::temp_directory_path() /
           ("plumvane-bench-dm-" + std::to_string(::getpid()));
}

// Wall and CPU time of the timed parts of a benchmark, in milliseconds.
struct CTimedCost {
    double wallMs = 0;
    double cpuMs = 0;
    int runs = 0;

    double GetWallMs() const { return runs > 0 ? wallMs / runs : 0; }
    double GetCpuMs() const { return runs > 0 ? cpuMs / runs : 0; }
};

// Times one run of the work into the cost.
template <class TWork> void MeasureInto(CTimedCost& cost, TWork&& work) {
    const auto wallStart = std::chrono::steady_clock::now();
    const double cpuStart = ProcessCpuSeconds();
    work();
    cost.cpuMs += (ProcessCpuSeconds() - cpuStart) * 1000.0;
    cost.wallMs +=
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wallStart)
            .count();
    ++cost.runs;
}

// What the one-statement delete of every row cost, for the ratios of the real one.
CTimedCost g_baselineDelete;

double PeakRssMib() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void FillProducts() {
    const std::int64_t today = GetTodayStartStamp() + 93000;
    g_liveDatabase.Execute("BEGIN");
    for (int i = 1; i <= PRODUCT_COUNT; ++i) {
        const std::string n = std::to_string(i);
        const CJsonDocument set =
            BuildProductImageSet({"/商品/" + n + "/主图.png", "/商品/" + n + "/1.png", "", "", ""});
        // The newest rows are today's; the rest spread over the earlier days of a year.
        const std::int64_t stamp =
            i > PRODUCT_COUNT - TODAY_COUNT ? today : 20230101093000 + (i % 300) * 1000000;
        InsertProduct("商品名称第" + n + "号", "/背景/" + n + ".png", "39.9", i % 8, set.ToText(),
                      "今天的直播特价商品，欢迎大家下单。", stamp);
    }
    g_liveDatabase.Execute("COMMIT");
    g_liveDatabase.Execute("UPDATE live_sps SET spstate=1 WHERE _id % 10 = 0");
    // What the bulk benchmarks restore after each run.
    g_liveDatabase.Execute("CREATE TABLE saved_sps AS SELECT * FROM live_sps");
}

struct CDataManagerScene {
    CDataManagerForm form;
    // Resident size with the table filled, before the data manager opened.
    double baseRssMib = 0;

    CDataManagerScene() {
        const auto home = GetSceneFolder();
        std::filesystem::remove_all(home);
        std::filesystem::create_directories(home);
        ptest::SetProgramFolder(home.string());
        StartLiveDatabase();
        FillProducts();
        baseRssMib = ReadStatusMib("VmRSS");
        form.Open();
        ptest::RunUntilIdle();
    }

    CQueryListPanel& Panel() {
        return CEditorPageProbe(CDataManagerFormProbe(form).GetProductEditor()).GetListPanel();
    }

    void OpenProductPage() {
        ptest::UserSelectTab(CDataManagerFormProbe(form).GetTabControl(),
                             CDataManagerForm::PAGE_QUIZ);
        ptest::UserSelectTab(CDataManagerFormProbe(form).GetTabControl(),
                             CDataManagerForm::PAGE_PRODUCTS);
        ptest::RunUntilIdle();
    }

    // Today's 10 001 rows listed, all checked by "全选", then the first one unchecked by hand:
    // that leaves 10 000 checked rows and the bulk buttons enabled.
    void CheckTodayRows() {
        ptest::UserClick(
            CQueryListPanelProbe(Panel()).GetFilterButton(CQueryListPanel::FILTER_TODAY));
        if (CQueryListPanelProbe(Panel()).GetSelectAllBox().IsChecked())
            ptest::UserClick(CQueryListPanelProbe(Panel()).GetSelectAllBox());
        ptest::UserClick(CQueryListPanelProbe(Panel()).GetSelectAllBox());
        ptest::UserToggleRow(CQueryListPanelProbe(Panel()).GetList(), 0);
        ptest::RunUntilIdle();
    }

    // Every row listed under "全部", none checked.
    void ListEveryRow() {
        ptest::UserType(CQueryListPanelProbe(Panel()).GetKeywordBox(), "");
        ptest::UserClick(
            CQueryListPanelProbe(Panel()).GetFilterButton(CQueryListPanel::FILTER_TODAY));
        ptest::UserClick(
            CQueryListPanelProbe(Panel()).GetFilterButton(CQueryListPanel::FILTER_ALL));
        if (CQueryListPanelProbe(Panel()).GetSelectAllBox().IsChecked())
            ptest::UserClick(CQueryListPanelProbe(Panel()).GetSelectAllBox());
        ptest::RunUntilIdle();
    }

    void RestoreProducts() {
        g_liveDatabase.Execute("DELETE FROM live_sps");
        g_liveDatabase.Execute("INSERT INTO live_sps SELECT * FROM saved_sps");
    }
};

CDataManagerScene& Scene() {
    static CDataManagerScene scene;
    return scene;
}

void BM_OpenProductPage(benchmark::State& state) {
    CDataManagerScene& scene = Scene();
    ptest::UserType(CQueryListPanelProbe(scene.Panel()).GetKeywordBox(), "");
    ptest::UserClick(
        CQueryListPanelProbe(scene.Panel()).GetFilterButton(CQueryListPanel::FILTER_TODAY));
    for (auto _ : state) {
        state.PauseTiming();
        ptest::UserSelectTab(CDataManagerFormProbe(scene.form).GetTabControl(),
                             CDataManagerForm::PAGE_QUIZ);
        ptest::RunUntilIdle();
        state.ResumeTiming();
        ptest::UserSelectTab(CDataManagerFormProbe(scene.form).GetTabControl(),
                             CDataManagerForm::PAGE_PRODUCTS);
        ptest::RunUntilIdle();
    }
    state.counters["rows"] = CQueryListPanelProbe(scene.Panel()).GetList().GetCount();
    state.counters["peak_rss_mib"] = PeakRssMib();
}
BENCHMARK(BM_OpenProductPage)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_FilterAll(benchmark::State& state) {
    CDataManagerScene& scene = Scene();
    scene.OpenProductPage();
    ptest::UserType(CQueryListPanelProbe(scene.Panel()).GetKeywordBox(), "");
    for (auto _ : state) {
        ptest::UserClick(
            CQueryListPanelProbe(scene.Panel()).GetFilterButton(CQueryListPanel::FILTER_ALL));
        ptest::RunUntilIdle();
    }
    state.counters["rows"] = CQueryListPanelProbe(scene.Panel()).GetList().GetCount();
    state.counters["peak_rss_mib"] = PeakRssMib();
    state.counters["rss_mib"] = ReadStatusMib("VmRSS");
    state.counters["base_rss_mib"] = scene.baseRssMib;
}
BENCHMARK(BM_FilterAll)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// "1" is in 40 952 of the names.
void BM_KeystrokeMatching40k(benchmark::State& state) {
    CDataManagerScene& scene = Scene();
    scene.OpenProductPage();
    ptest::UserClick(
        CQueryListPanelProbe(scene.Panel()).GetFilterButton(CQueryListPanel::FILTER_ALL));
    for (auto _ : state) {
        state.PauseTiming();
        ptest::UserType(CQueryListPanelProbe(scene.Panel()).GetKeywordBox(), "");
        ptest::RunUntilIdle();
        state.ResumeTiming();
        ptest::UserType(CQueryListPanelProbe(scene.Panel()).GetKeywordBox(), "1");
        ptest::RunUntilIdle();
    }
    state.counters["rows"] = CQueryListPanelProbe(scene.Panel()).GetList().GetCount();
    state.counters["peak_rss_mib"] = PeakRssMib();
}
BENCHMARK(BM_KeystrokeMatching40k)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_BackToEmptyKeyword(benchmark::State& state) {
    CDataManagerScene& scene = Scene();
    scene.OpenProductPage();
    ptest::UserClick(
        CQueryListPanelProbe(scene.Panel()).GetFilterButton(CQueryListPanel::FILTER_ALL));
    for (auto _ : state) {
        state.PauseTiming();
        ptest::UserType(CQueryListPanelProbe(scene.Panel()).GetKeywordBox(), "1");
        ptest::RunUntilIdle();
        state.ResumeTiming();
        ptest::UserType(CQueryListPanelProbe(scene.Panel()).GetKeywordBox(), "");
        ptest::RunUntilIdle();
    }
    state.counters["rows"] = CQueryListPanelProbe(scene.Panel()).GetList().GetCount();
    state.counters["peak_rss_mib"] = PeakRssMib();
}
BENCHMARK(BM_BackToEmptyKeyword)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// 全部停用 on 10 000 checked rows: the question answered Yes, the states written, the list
// queried again.
void BM_DisableChecked10k(benchmark::State& state) {
    CDataManagerScene& scene = Scene();
    scene.OpenProductPage();
    ptest::UserType(CQueryListPanelProbe(scene.Panel()).GetKeywordBox(), "");
    int checked = 0;
    for (auto _ : state) {
        state.PauseTiming();
        scene.RestoreProducts();
        scene.CheckTodayRows();
        checked = 0;
        for (int row = 0; row < CQueryListPanelProbe(scene.Panel()).GetList().GetCount(); ++row)
            checked += CQueryListPanelProbe(scene.Panel()).GetList().IsChecked(row) ? 1 : 0;
        ptest::AnswerMessageBox(IDYES);
        state.ResumeTiming();
        ptest::UserClick(CQueryListPanelProbe(scene.Panel()).GetDisableButton());
        ptest::RunUntilIdle();
    }
    state.counters["checked"] = checked;
    state.counters["peak_rss_mib"] = PeakRssMib();
    scene.RestoreProducts();
}
BENCHMARK(BM_DisableChecked10k)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_DeleteChecked10k(benchmark::State& state) {
    CDataManagerScene& scene = Scene();
    scene.OpenProductPage();
    ptest::UserType(CQueryListPanelProbe(scene.Panel()).GetKeywordBox(), "");
    int left = 0;
    for (auto _ : state) {
        state.PauseTiming();
        scene.RestoreProducts();
        scene.CheckTodayRows();
        ptest::AnswerMessageBox(IDYES);
        state.ResumeTiming();
        ptest::UserClick(CQueryListPanelProbe(scene.Panel()).GetDeleteButton());
        ptest::RunUntilIdle();
        state.PauseTiming();
        left = CQueryListPanelProbe(scene.Panel()).GetList().GetCount();
        state.ResumeTiming();
    }
    state.counters["rows_left"] = left;
    state.counters["peak_rss_mib"] = PeakRssMib();
    scene.RestoreProducts();
}
BENCHMARK(BM_DeleteChecked10k)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// "全选" with the 100 000 rows listed: every row checked and the bulk buttons enabled.
void BM_SelectAll100k(benchmark::State& state) {
    CDataManagerScene& scene = Scene();
    scene.OpenProductPage();
    scene.RestoreProducts();
    int checked = 0;
    for (auto _ : state) {
        state.PauseTiming();
        scene.ListEveryRow();
        state.ResumeTiming();
        ptest::UserClick(CQueryListPanelProbe(scene.Panel()).GetSelectAllBox());
        ptest::RunUntilIdle();
        state.PauseTiming();
        checked = 0;
        for (int row = 0; row < CQueryListPanelProbe(scene.Panel()).GetList().GetCount(); ++row)
            checked += CQueryListPanelProbe(scene.Panel()).GetList().IsChecked(row) ? 1 : 0;
        state.ResumeTiming();
    }
    state.counters["checked"] = checked;
    state.counters["peak_rss_mib"] = PeakRssMib();
}
BENCHMARK(BM_SelectAll100k)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// What the two deletes share, for the benchmark's label: the one connection the program opened,
// with its journal mode, synchronous level and page cache as they are, so neither side is given
// settings the other lacks.
std::string DescribeSharedDatabaseSettings() {
    auto read = [](const char* pragma) {
        CSqlStatement statement = g_liveDatabase.RunQuery(std::string("PRAGMA ") + pragma);
        const std::string value = statement.Step() == SQL_STEP_ROW ? statement.ColumnText(0) : "?";
        statement.Finalize();
        return std::string(pragma) + "=" + value;
    };
    return "baseline: same connection, same ids from the same list, same DELETE; " +
           read("journal_mode") + " " + read("synchronous") + " " + read("cache_size");
}

// The least a bulk delete of the checked rows can cost: their ids read from the list as the page
// reads them, then one DELETE prepared once, bound and stepped for each id in one transaction.
void DeleteCheckedRowsWithOneStatement(CCheckedListBox& list) {
    std::vector<std::int32_t> ids;
    for (int row = 0; row < list.GetCount(); ++row)
        if (list.IsChecked(row))
            ids.push_back(list.GetItemData(row));
    sqlite3* db = g_liveDatabase.GetHandle();
    MeasureInto(g_baselineDelete, [&] {
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, "DELETE FROM live_sps WHERE _id=?", -1, &statement, nullptr);
        for (const std::int32_t id : ids) {
            sqlite3_bind_int(statement, 1, id);
            sqlite3_step(statement);
            sqlite3_reset(statement);
        }
        sqlite3_finalize(statement);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    });
}

// "删除所选项" with all 100 000 rows checked: the question answered Yes, the rows deleted in one
// transaction, the list emptied. Each iteration first runs the baseline, untimed by the benchmark,
// from the same list with the same rows checked, so the ratios compare like with like.
void BM_DeleteAll100k(benchmark::State& state) {
    CDataManagerScene& scene = Scene();
    scene.OpenProductPage();
    g_baselineDelete = {};
    CTimedCost cost;
    CTimedCost question;
    int left = 0;
    for (auto _ : state) {
        state.PauseTiming();
        scene.RestoreProducts();
        scene.ListEveryRow();
        ptest::UserClick(CQueryListPanelProbe(scene.Panel()).GetSelectAllBox());
        DeleteCheckedRowsWithOneStatement(CQueryListPanelProbe(scene.Panel()).GetList());
        scene.RestoreProducts();
        scene.ListEveryRow();
        ptest::UserClick(CQueryListPanelProbe(scene.Panel()).GetSelectAllBox());
        // The question alone: answered "否", it deletes nothing. The page then clears "全选"
        // and the bulk buttons, so every row is checked again for the real delete.
        ptest::AnswerMessageBox(IDNO);
        MeasureInto(question, [&] {
            ptest::UserClick(CQueryListPanelProbe(scene.Panel()).GetDeleteButton());
            ptest::RunUntilIdle();
        });
        ptest::UserClick(CQueryListPanelProbe(scene.Panel()).GetSelectAllBox());
        ptest::RunUntilIdle();
        ptest::AnswerMessageBox(IDYES);
        state.ResumeTiming();
        MeasureInto(cost, [&] {
            ptest::UserClick(CQueryListPanelProbe(scene.Panel()).GetDeleteButton());
            ptest::RunUntilIdle();
        });
        state.PauseTiming();
        left = CQueryListPanelProbe(scene.Panel()).GetList().GetCount() +
               static_cast<int>(
                   g_liveDatabase.RunQuery("SELECT count(*) FROM live_sps").ReadScalarInt());
        state.ResumeTiming();
    }
    state.counters["rows_left"] = left;
    state.counters["wall_ms"] = cost.GetWallMs();
    state.counters["cpu_ms"] = cost.GetCpuMs();
    state.counters["baseline_wall_ms"] = g_baselineDelete.GetWallMs();
    state.counters["baseline_cpu_ms"] = g_baselineDelete.GetCpuMs();
    state.counters["wall_vs_baseline"] = cost.GetWallMs() / g_baselineDelete.GetWallMs();
    state.counters["cpu_vs_baseline"] = cost.GetCpuMs() / g_baselineDelete.GetCpuMs();
    state.counters["question_cpu_ms"] = question.GetCpuMs();
    state.counters["cpu_vs_baseline_after_answer"] =
        (cost.GetCpuMs() - question.GetCpuMs()) / g_baselineDelete.GetCpuMs();
    state.counters["peak_rss_mib"] = PeakRssMib();
    state.SetLabel(DescribeSharedDatabaseSettings());
    scene.RestoreProducts();
}
BENCHMARK(BM_DeleteAll100k)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(7);

} // namespace

int main(int argc, char** argv) {
    const int result = RunBenchmarksInApplication(argc, argv, [] {
        QApplication::setQuitOnLastWindowClosed(false);
        ptest::InstallSeams();
    });
    // live.db with 100 000 rows and their copy is tens of megabytes; the file stays open until
    // the process ends, which unlinking does not disturb.
    std::error_code ignored;
    std::filesystem::remove_all(GetSceneFolder(), ignored);
    return result;
}
