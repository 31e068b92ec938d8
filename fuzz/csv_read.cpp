// Reads the input as CSV, fills typed records from it the way the data
// tables do, and transposes it. Every byte of a value comes from one byte of
// the input, and a transposed table transposed back is the input's table cut
// to the width of its first row.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "tables/CsvReader.h"
#include "tables/CsvTables.h"

namespace csv_read_fuzz {

// Aborting makes libFuzzer report a crash and keep the input that broke the rule, so each check
// below ends the run at its first failure.
void Fail(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

// The length of each column array is deduced as N in Fill and becomes the column count
// InitCSVContent is instantiated with, so adding or dropping an entry changes which instantiation
// is called.
const unsigned long kTimePrisionColumns[29] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15,
                                               16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29};
const unsigned long kLeadInfoColumns[17] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17};
const unsigned long kOnlineAwardColumns[4] = {0, 1, 2, 3};
const unsigned long kMainBtnColumns[5] = {2, 3, 4, 1, 5};
const unsigned long kGoodsColumns[8] = {1, 2, 3, 4, 5, 6, 7, 8};

template <class T, size_t N>
void Fill(const Tessarine::CSVStringTable& table, size_t skip, const unsigned long (&columns)[N]) {
    std::vector<T> records;
    // Clamping keeps the start iterator inside the table: with no rows and skip 1, first is 0 and
    // the range is empty. With three rows it is 1, and two records are expected.
    const size_t first = skip < table.size() ? skip : table.size();
    // Stays negative unless the fill reports a short row, so its sign must agree with the returned
    // flag in both directions.
    long bad = -1;
    const bool ok = Tessarine::InitCSVContent<T, N>(records, table.begin() + static_cast<long>(first), table.end(),
                                                    columns, &bad);
    if (ok != (bad < 0)) Fail("fill result and short row disagree");
    if (ok && records.size() != table.size() - first) Fail("one record per row");
    // A fill that stops at a short row must not hand back the records it had built before it.
    if (!ok && !records.empty()) Fail("a failed fill leaves records");
}

}  // namespace csv_read_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace csv_read_fuzz;
    Tessarine::CSVStringTable table;
    Tessarine::LoadCSVFromString(table, reinterpret_cast<const char*>(data), static_cast<unsigned long>(size));

    if (table.size() > size) Fail("more rows than bytes");
    size_t bytes = 0;
    for (const Tessarine::CSVStringRow& row : table) {
        // Even a blank line has to give one field if it gives a row at all.
        if (row.empty()) Fail("a row without fields");
        for (const kdx_singlebyte::XString& field : row) bytes += static_cast<size_t>(field.GetLength());
    }
    if (bytes > size) Fail("values hold more bytes than the input");

    Fill<Tessarine::TimePrisionAtt>(table, 1, kTimePrisionColumns);
    Fill<Tessarine::LeadInfoAttribute>(table, 1, kLeadInfoColumns);
    Fill<Tessarine::OnlineAwardAttribute>(table, 1, kOnlineAwardColumns);
    Fill<Tessarine::MainBtnOpenRuleAtt>(table, 0, kMainBtnColumns);
    {
        std::vector<Tessarine::GlobalBossAwardGoodsAtt> goods;
        // Picks the second row alone. With none or one row, first equals last, and a success on
        // that empty range would still have to yield 8 records.
        const size_t first = table.size() > 1 ? 1 : table.size();
        const size_t last = table.size() > 2 ? 2 : table.size();
        const bool ok = Tessarine::InitCSVContentVert<Tessarine::GlobalBossAwardGoodsAtt, 8>(
            goods, table.begin() + static_cast<long>(first), table.begin() + static_cast<long>(last), kGoodsColumns);
        if (ok != (goods.size() == 8)) Fail("by-columns fill gives 8 records exactly when it succeeds");
    }

    Tessarine::CSVStringTable turned;
    // A table the transpose refuses is skipped; one it accepts must produce a table it accepts
    // again.
    if (Tessarine::TransposeTwoDimensional(table, turned)) {
        Tessarine::CSVStringTable back;
        if (!Tessarine::TransposeTwoDimensional(turned, back)) Fail("a transposed table is regular");
        if (back.size() != table.size()) Fail("transposing back keeps the row count");
        for (size_t r = 0; r < back.size(); ++r) {
            // The bound is the width of the returned row, so surplus fields are not compared: with
            // rows of 2 and 3 fields, the third field of the second row is ignored.
            for (size_t c = 0; c < back[r].size(); ++c) {
                if (back[r][c] != table[r][c]) Fail("transposing back keeps the fields");
            }
        }
    }
    return 0;
}
