// Parse and write throughput of the XML document against tinyxml2 on the same
// generated data table (~5 MB).
#include <benchmark/benchmark.h>

#include "RatioReporter.h"
#include <tinyxml2.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>

#include "base/VMemFile.h"
#include "base/XmlParse.h"

namespace xml_bench {

// A data table: many rows with ids, names (some Chinese), numbers and a few
// texts, the way the game's tables look.
std::string MakeTable(size_t target) {
    // Rows pick from these eight UTF-8 names with r % 8, so adding or removing a name means
    // changing that modulus too.
    static const char* const kNames[] = {
        "Iron Sword",     "\xe9\x95\xbf\xe5\x89\x91",              // long sword
        "Oak Shield",     "\xe7\x81\xab\xe7\x90\x83\xe6\x9c\xaf",  // fireball
        "Healing Potion", "\xe9\xbe\x99\xe9\xaa\x91\xe5\xa3\xab",  // dragon knight
        "Leather Boots",  "\xe5\xa4\xa9\xe5\x91\xbd\xe4\xb9\x8b\xe5\x88\x83",
    };
    // The fixed seed makes the number sequence the same on every run. The multiplication wraps
    // modulo 2^32, and the shift drops the low 8 bits, which repeat with short periods in such a
    // generator. The first call gives 13884438, so the first row is "Leather Boots 438" (r % 8 =
    // 6) at level 49 (1 + r % 90).
    uint32_t seed = 12345;
    auto next = [&seed]() {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) & 0xFFFFFF;
    };
    std::string s = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<table name=\"items\">\r\n";
    char line[512];
    // The size is tested before each row, so the result overshoots target by up to one row plus
    // the closing tag.
    for (int id = 100000; s.size() < target; ++id) {
        uint32_t r = next();
        int n =
            std::snprintf(line, sizeof(line),
                          "\t<row id=\"%d\" name=\"%s %u\" type=\"%u\" level=\"%u\" atk=\"%u\" def=\"%u.%u\" "
                          "price=\"%u\" icon=\"icon/item_%u.png\"",
                          id, kNames[r % 8], r % 1000, r % 7, 1 + r % 90, next() % 5000, next() % 300, r % 10,
                          next() % 100000, r % 400);
        // snprintf returns the untruncated length, so this append is right only while a row fits
        // in line.
        s.append(line, static_cast<size_t>(n));
        // About one row in ten carries text with an entity; the others are self-closing.
        if (r % 10 == 0) {
            s += ">A sturdy item &amp; a good friend on the road.</row>\r\n";
        } else {
            s += " />\r\n";
        }
    }
    s += "</table>\r\n";
    return s;
}

const std::string& Table() {
    // Built once, on the first call; later calls return the same string, so both libraries get
    // identical input.
    static const std::string text = MakeTable(5 * 1024 * 1024);
    return text;
}

void BM_ParseXmlParse(benchmark::State& state) {
    const std::string& text = Table();
    kdx_singlebyte::XmlParse doc;
    for (auto _ : state) {
        const char* end = doc.Parse(text.data(), static_cast<unsigned long>(text.size()));
        if (!end) state.SkipWithError("parse failed");
        // Makes the result count as used, so the optimizer cannot drop the work.
        benchmark::DoNotOptimize(end);
    }
    // Yields the bytes_per_second counter that main compares: 5,242,880 bytes parsed in 20 ms
    // would count as about 262 MB/s.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

void BM_ParseTinyxml2(benchmark::State& state) {
    const std::string& text = Table();
    tinyxml2::XMLDocument doc;
    for (auto _ : state) {
        if (doc.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS) state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(doc.RootElement());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

void BM_WriteXmlParse(benchmark::State& state) {
    const std::string& text = Table();
    kdx_singlebyte::XmlParse doc;
    // Parsing happens once, outside the timed loop. An error flagged here, before the loop starts,
    // makes it run zero iterations.
    if (!doc.Parse(text.data(), static_cast<unsigned long>(text.size()))) state.SkipWithError("parse failed");
    for (auto _ : state) {
        // A new file per iteration puts its setup and teardown in the measured time, as the new
        // XMLPrinter does for tinyxml2.
        VMemFile file;
        file.Open(nullptr, 0);
        if (!doc.Write(file, 0)) state.SkipWithError("write failed");
        benchmark::DoNotOptimize(file.GetMemory());
    }
    // Counts the input size, not the bytes written, so both writers are scaled by the same figure
    // even if their output differs in length.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

void BM_WriteTinyxml2(benchmark::State& state) {
    const std::string& text = Table();
    tinyxml2::XMLDocument doc;
    if (doc.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS) state.SkipWithError("parse failed");
    for (auto _ : state) {
        tinyxml2::XMLPrinter printer;
        doc.Print(&printer);
        benchmark::DoNotOptimize(printer.CStr());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

// Eleven short repetitions each, shuffled among each other (see
// InterleavedArguments); the ratios are taken from the medians.
BENCHMARK(BM_ParseXmlParse)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.2)
    ->Repetitions(11)
    ->DisplayAggregatesOnly(true);
// Keep the settings of all four registrations alike, or the compared medians come from different
// conditions.
BENCHMARK(BM_ParseTinyxml2)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.2)
    ->Repetitions(11)
    ->DisplayAggregatesOnly(true);
BENCHMARK(BM_WriteXmlParse)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.2)
    ->Repetitions(11)
    ->DisplayAggregatesOnly(true);
BENCHMARK(BM_WriteTinyxml2)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.2)
    ->Repetitions(11)
    ->DisplayAggregatesOnly(true);

}  // namespace xml_bench

int main(int argc, char** argv) {
    KeepFreedMemory();
    StayOnOneCore();
    std::vector<char*> args = InterleavedArguments(argc, argv);
    // Leaves the vector's last entry out of the count. Initialize lowers count as it removes the
    // flags it knows, and whatever remains is reported as unrecognized and ends the run with 1.
    int count = static_cast<int>(args.size()) - 1;
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
    // This first use of Table() also generates the data before any benchmark is timed.
    std::printf("table: %zu bytes\n", xml_bench::Table().size());
    // Must match the counter name the library derives from SetBytesProcessed.
    RatioReporter reporter("bytes_per_second");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // The reporter has figures only after the run above, and these names must follow the benchmark
    // functions if they are renamed.
    std::printf("ratio parse %.3f\n", reporter.Ratio("BM_ParseXmlParse", "BM_ParseTinyxml2"));
    std::printf("ratio write %.3f\n", reporter.Ratio("BM_WriteXmlParse", "BM_WriteTinyxml2"));
    return 0;
}
