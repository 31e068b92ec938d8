#pragma once
// Console reporter that keeps each benchmark's rate (the median when repeated),
// so a program can end with its `ratio <what> <x>` lines: ours over the other's.

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sched.h>

#include <climits>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

// The program's arguments with random interleaving switched on unless they
// say otherwise: the repetitions of a program's benchmarks then run shuffled
// among each other, so a burst of load on a shared machine falls on both sides
// of a comparison alike, and the medians the ratios are taken from stay put.
// The strings live as long as the program.
inline std::vector<char*> InterleavedArguments(int argc, char** argv) {
    static std::string flag = "--benchmark_enable_random_interleaving=true";
    std::vector<char*> args(argv, argv + argc);
    bool given = false;
    for (int i = 1; i < argc; ++i)
        given = given || std::string(argv[i]).rfind("--benchmark_enable_random_interleaving", 0) == 0;
    if (!given) args.insert(args.begin() + (argc > 0 ? 1 : 0), &flag[0]);
    args.push_back(nullptr);
    return args;
}

// Memory freed stays with the process, blocks of up to 32 MB included: else
// what one side frees goes back to the system, and which side takes the page
// faults of getting it again depends on the order the runs happen to take.
inline void KeepFreedMemory() {
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, INT_MAX);
}

// Keeps the program on the core it started on: moved to another core on a
// busy machine, a side starts over with cold caches, and which side that hits
// is chance.
inline void StayOnOneCore() {
    const int cpu = sched_getcpu();
    if (cpu < 0) return;
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cpu, &set);
    sched_setaffinity(0, sizeof(set), &set);
}

// Settles what the frees so far left for the allocator to merge, which it
// would otherwise do at the next large request, in whichever run that falls:
// for a side's untimed teardown.
inline void SettleFreedMemory() {
    std::free(std::malloc(1 << 20));
}

class RatioReporter : public benchmark::ConsoleReporter {
public:
    // counter: "bytes_per_second" or "items_per_second". No colour codes, so the
    // lines printed after the table start their lines.
    explicit RatioReporter(const char* counter) : benchmark::ConsoleReporter(OO_Tabular), m_counter(counter) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            auto it = run.counters.find(m_counter);
            if (it == run.counters.end() || run.error_occurred) continue;
            const std::string name = PlainName(run.run_name.str());
            if (run.run_type == Run::RT_Aggregate) {
                if (run.aggregate_name == "median") m_median[name] = it->second.value;
            } else {
                m_last[name] = it->second.value;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    double Rate(const std::string& name) const {
        auto m = m_median.find(name);
        if (m != m_median.end()) return m->second;
        auto l = m_last.find(name);
        return l != m_last.end() ? l->second : 0;
    }

    double Ratio(const std::string& ours, const std::string& theirs) const {
        double b = Rate(theirs);
        return b > 0 ? Rate(ours) / b : 0;
    }

private:
    // A run's settings ("/min_time:2.000", "/repeats:9", "/iterations:50")
    // are not part of the name used to look it up.
    static std::string PlainName(const std::string& full) {
        static const char* const kSettings[] = {"min_time:", "repeats:", "iterations:"};
        std::string name;
        size_t start = 0;
        while (start <= full.size()) {
            size_t end = full.find('/', start);
            if (end == std::string::npos) end = full.size();
            const std::string part = full.substr(start, end - start);
            bool setting = false;
            for (const char* s : kSettings) setting = setting || part.rfind(s, 0) == 0;
            if (!setting) name += (name.empty() ? "" : "/") + part;
            start = end + 1;
        }
        return name;
    }

    std::string m_counter;
    std::map<std::string, double> m_median;
    std::map<std::string, double> m_last;
};
