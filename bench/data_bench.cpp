#include "data/live_database.h"
#include "data/nine_grid_round_record.h"
#include "data/product_image_set.h"
#include "data/product_record.h"
#include "data/round_document.h"
#include "platform/system/files.h"
#include "platform/testing/platform_test.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

// The product panel lists every on-air product each time it fills its choice list, and loads
// one product whenever the streamer picks it; the nine-grid panel parses a round on every pick.
// Figures here are for a database of 100 000 products in a temp program folder.

namespace {

constexpr int PRODUCT_COUNT = 100000;

void FillProducts() {
    g_liveDatabase.Execute("BEGIN");
    for (int i = 1; i <= PRODUCT_COUNT; ++i) {
        const std::string n = std::to_string(i);
        const CJsonDocument set = BuildProductImageSet(
            {"/商品/" + n + "/主图.png", "/商品/" + n + "/1.png", "/商品/" + n + "/2.png",
             "/商品/" + n + "/3.png", "/商品/" + n + "/4.mp4"});
        InsertProduct("商品名称第" + n + "号", "/背景/" + n + ".png", "39.9", i % 8, set.ToText(),
                      "今天的直播特价商品，欢迎大家下单。", 20240301153000);
    }
    g_liveDatabase.Execute("COMMIT");
    // A tenth of the products are off air.
    g_liveDatabase.Execute("UPDATE live_sps SET spstate=1 WHERE _id % 10 = 0");
}

void BM_SelectActiveProducts(benchmark::State& state) {
    for (auto _ : state) {
        CSqlStatement statement = SelectActiveProducts("ASC");
        std::int64_t rows = 0;
        while (statement.Step() == SQL_STEP_ROW) {
            benchmark::DoNotOptimize(statement.ColumnInt(0));
            benchmark::DoNotOptimize(statement.ColumnText(1));
            benchmark::DoNotOptimize(statement.ColumnInt(2));
            ++rows;
        }
        statement.Finalize();
        state.counters["rows"] = static_cast<double>(rows);
    }
}
BENCHMARK(BM_SelectActiveProducts)->Unit(benchmark::kMillisecond);

void BM_LoadProductById(benchmark::State& state) {
    CProductRecord product;
    std::int32_t id = 1;
    for (auto _ : state) {
        product._id = id;
        benchmark::DoNotOptimize(product.Load());
        id = id % PRODUCT_COUNT + 7919; // spread the reads over the table
        id = id % PRODUCT_COUNT + 1;
    }
}
BENCHMARK(BM_LoadProductById)->Unit(benchmark::kMicrosecond);

std::vector<CRoundItem> MakeRoundItems() {
    std::vector<CRoundItem> items;
    for (int i = 0; i < 20; ++i) {
        items.push_back({"奖品第" + std::to_string(i + 1) + "号",
                         "/home/主播/奖品/" + std::to_string(i) + ".png", i * 10});
    }
    return items;
}

// The stored form written and read back: what an insert and a later load do with the text.
void BM_RoundDocumentSerialiseAndParse(benchmark::State& state) {
    const CJsonDocument document =
        BuildRoundDocument(20240301093000, 3, "第三局", "说明", MakeRoundItems());
    for (auto _ : state) {
        const std::string text = document.ToText();
        CJsonDocument parsed;
        benchmark::DoNotOptimize(parsed.Parse(text));
    }
}
BENCHMARK(BM_RoundDocumentSerialiseAndParse)->Unit(benchmark::kMicrosecond);

// The round editor's save: each item goes through its escaped bytes into the array.
void BM_RoundDocumentBuild(benchmark::State& state) {
    const std::vector<CRoundItem> items = MakeRoundItems();
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            BuildRoundDocument(20240301093000, 3, "第三局", "说明", items).ToText());
    }
}
BENCHMARK(BM_RoundDocumentBuild)->Unit(benchmark::kMicrosecond);

// A round load: the text parsed and its fields and item texts taken out.
void BM_RoundRecordApplyDocument(benchmark::State& state) {
    const std::string text =
        BuildRoundDocument(20240301093000, 3, "第三局", "说明", MakeRoundItems()).ToText();
    for (auto _ : state) {
        CNineGridRoundRecord record;
        record.ApplyDocument(nullptr, text);
        benchmark::DoNotOptimize(record.itemTexts.size());
    }
}
BENCHMARK(BM_RoundRecordApplyDocument)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("plumvane_data_bench_" + std::to_string(getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    ptest::SetProgramFolder(folder.string());
    StartLiveDatabase();
    FillProducts();

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    CloseLiveDatabase();
    std::filesystem::remove_all(folder);
    return 0;
}
