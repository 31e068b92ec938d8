#pragma once
// Console reporter that keeps each benchmark's rate (the median when repeated),
// so a program can end with its `ratio <what> <x>` lines: ours over the other's.

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter {
public:
    // counter: "bytes_per_second" or "items_per_second". No colour codes, so the
    // lines printed after the table start their lines.
    explicit RatioReporter(const char* counter) : benchmark::ConsoleReporter(OO_Tabular), m_counter(counter) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            auto it = run.counters.find(m_counter);
            if (it == run.counters.end() || run.error_occurred) continue;
            std::string name = run.run_name.str();
            // A run's settings ("/min_time:2.000") are not part of the name used to look it up.
            const size_t setting = name.find("/min_time:");
            if (setting != std::string::npos) name.erase(setting, name.find('/', setting + 1) - setting);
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
    std::string m_counter;
    std::map<std::string, double> m_median;
    std::map<std::string, double> m_last;
};
