// Loading a generated item table of 50,000 records through the table store
// against parsing the same file with tinyxml2 alone.
#include <benchmark/benchmark.h>

#include "RatioReporter.h"
#include <tinyxml2.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "cocos2d/CCCommon.h"
#include "cocos2d/CCFileUtils.h"
#include "tables/AttributeContent.h"
#include "tables/ItemAttribute.h"

namespace tables_bench {

// Used by the generator, the check after loading and both benchmarks' item counts, so the two
// rates stay comparable if it changes.
const int kItemRecords = 50000;

// One item element with the keys real item tables carry, some of them
// Chinese texts, a battle block on most and obtain ways on some.
void AppendItem(std::string& s, int id, uint32_t r) {
    // r % 4 picks the name here and the self-closing form below, so the first name falls only on
    // items without children.
    static const char* const kNames[] = {"\xe9\x9d\x92\xe9\x93\x9c\xe5\x89\x91", "Iron Sword",
                                         "\xe5\x9b\x9e\xe6\x98\xa5\xe4\xb8\xb9", "Oak Shield"};
    char line[1024];
    int n = std::snprintf(
        line, sizeof(line),
        "\t<item ID=\"%d\" Guid=\"%08X-%04X-%04X-0000-%012X\" Name=\"%s %u\" Level=\"%u\" RequireLevel=\"%u\" "
        "RequireProf=\"14\" Slot=\"%u\" Classify=\"%u\" Quality=\"%u\" Wallet=\"%u\" Desc=\"item %d desc\" "
        "IconPath=\"icon/item_%u.png\" SellPrice=\"%u\" BuyPrice=\"%u\" StackEnable=\"%s\" MaxStackDurable=\"%u\" "
        "InlaySlotCount=\"%u\" ActFile=\"act/item_%u.xml\"",
        id, static_cast<unsigned>(id), r & 0xFFFF, (r >> 4) & 0xFFFF, r, kNames[r % 4], r % 1000, 1 + r % 90,
        r % 80, r % 11, r % 15, r % 6, r % 8, id, r % 400, r % 10000, r % 40000, (r & 1) ? "True" : "False",
        1 + r % 99, r % 4, r % 300);
    // n is the length snprintf wanted to write, so appending n bytes relies on the line staying
    // shorter than its 1024-byte buffer.
    s.append(line, static_cast<size_t>(n));
    // The text so far ends inside the start tag. Items with r % 4 == 0 close it at once; the
    // others get the > from the next snprintf.
    if (r % 4 == 0) {
        s += "/>\n";
        return;
    }
    n = std::snprintf(line, sizeof(line), ">\n\t\t<BD PhysicDamage=\"%u,%u\" MaxLife=\"%u\" Strenth=\"%u\"/>\n",
                      r % 500, r % 50, r % 3000, r % 40);
    s.append(line, static_cast<size_t>(n));
    // Only items that got this far can have an obtain way: r = 9 gets one, r = 12 has already
    // returned as a multiple of 4.
    if (r % 3 == 0) s += "\t\t<ObtainWay ObtainWayGuid=\"1B000001-0000-0000-0000-000000000001\"/>\n";
    s += "\t</item>\n";
}

std::string MakeItemTable() {
    // The fixed seed makes every run generate the same table.
    uint32_t seed = 2024;
    std::string s = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Table IID=\"13898228238058537053\" Version=\"1\">\n";
    for (int id = 1; id <= kItemRecords; ++id) {
        // Unsigned arithmetic wraps modulo 2^32. The low bits of such a generator repeat after a
        // few steps, and AppendItem takes remainders that hang on low bits, so the lowest four are
        // shifted out.
        seed = seed * 1103515245u + 12345u;
        AppendItem(s, id, (seed >> 4) & 0x0FFFFFFF);
    }
    s += "</Table>\n";
    return s;
}

// The generated bundle: <tmp>/db/itemattribute.xml.
struct BenchBundle {
    // Stays empty when mkdtemp fails; the benchmarks and the destructor test it for that.
    std::string root;
    std::string file;
    size_t bytes = 0;

    BenchBundle() {
        char pattern[] = "/tmp/tables_bench_XXXXXX";
        const char* made = ::mkdtemp(pattern);
        if (!made) return;
        root = made;
        std::filesystem::create_directories(root + "/db");
        std::filesystem::create_directories(root + "/data");
        file = root + "/db/itemattribute.xml";
        const std::string text = MakeItemTable();
        bytes = text.size();
        // The temporary stream is closed at the end of this statement, so writing has ended before
        // anything reads the file.
        std::ofstream(file, std::ios::binary) << text;
        cocos2d::CCFileUtils::sharedFileUtils()->setBundleRoot(root);
        cocos2d::CCFileUtils::sharedFileUtils()->setWritablePath(root + "/data");
    }
    ~BenchBundle() {
        std::error_code ec;
        if (!root.empty()) std::filesystem::remove_all(root, ec);
    }
};

// Built on the first call, which main makes before the benchmarks run, so generating the table
// isn't timed; removed from disk at program exit.
BenchBundle& Bundle() {
    static BenchBundle bundle;
    return bundle;
}

void BM_LoadItemTable(benchmark::State& state) {
    BenchBundle& bundle = Bundle();
    // This doesn't return: it marks the run as failed, and the loop below then makes no
    // iterations.
    if (bundle.root.empty()) state.SkipWithError("no bundle");
    size_t records = 0;
    for (auto _ : state) {
        // The table lives for the whole run in the game: its teardown is not
        // part of loading.
        std::unique_ptr<Tessarine::_AttributeList<Tessarine::ItemAttribute>> items(
            new Tessarine::_AttributeList<Tessarine::ItemAttribute>());
        Tessarine::AttributeContent::__LoadAttributeList__(*items, "db/ItemAttribute.xml");
        records = items->records.size();
        benchmark::DoNotOptimize(items->records.data());
        state.PauseTiming();
        // Reset by hand while the clock is stopped; left to the end of the iteration, the
        // destruction would come after ResumeTiming and be measured.
        items.reset();
        SettleFreedMemory();
        state.ResumeTiming();
    }
    // Keeps a load that stopped early from passing as a fast one; it looks at the last iteration's
    // count.
    if (records != static_cast<size_t>(kItemRecords)) state.SkipWithError("records missing");
    // Iterations times records gives items_per_second, the counter main's reporter is set up with.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kItemRecords);
}

void BM_ParseItemTableTinyxml2(benchmark::State& state) {
    BenchBundle& bundle = Bundle();
    if (bundle.root.empty()) state.SkipWithError("no bundle");
    for (auto _ : state) {
        tinyxml2::XMLDocument doc;
        if (doc.LoadFile(bundle.file.c_str()) != tinyxml2::XML_SUCCESS) state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(doc.RootElement());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kItemRecords);
}

// A load takes a fraction of a second: eleven repetitions of a few loads a
// side, shuffled with the other side's (see InterleavedArguments); the ratio
// is taken from the medians.
BENCHMARK(BM_LoadItemTable)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5)
    ->Repetitions(11)
    ->DisplayAggregatesOnly(true);
BENCHMARK(BM_ParseItemTableTinyxml2)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5)
    ->Repetitions(11)
    ->DisplayAggregatesOnly(true);

}  // namespace tables_bench

int main(int argc, char** argv) {
    KeepFreedMemory();
    StayOnOneCore();
    std::vector<char*> args = InterleavedArguments(argc, argv);
    int count = static_cast<int>(args.size()) - 1;
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
    std::printf("item table: %d records, %zu bytes\n", tables_bench::kItemRecords, tables_bench::Bundle().bytes);
    RatioReporter reporter("items_per_second");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::printf("records per second %.0f\n", reporter.Rate("BM_LoadItemTable"));
    std::printf("ratio load %.3f\n", reporter.Ratio("BM_LoadItemTable", "BM_ParseItemTableTinyxml2"));
    return 0;
}
