#pragma once
// The CSV reader of the data tables: text to a table of strings, the
// transposition, the fill templates that turn rows into typed records, and
// the one-table loader every CSV table of the store goes through.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/KdxHelper.h"
#include "base/XString.h"

namespace Tessarine {

// One row of fields, in file order; rows may differ in length.
typedef std::vector<kdx_singlebyte::XString> CSVStringRow;
// The table of strings: every row of the file, in file order.
typedef std::vector<CSVStringRow> CSVStringTable;
typedef CSVStringTable::const_iterator CSVRowIterator;

// Empties `table` (releasing its storage), then appends the rows of
// `length` bytes of `text`. A length that is not positive as a signed value
// leaves the table empty.
void LoadCSVFromString(CSVStringTable& table, const char* text, unsigned long length);

// Reads the whole file through the file utilities ("rb", cache allowed) and
// parses it. False, with the table untouched, when the file is not found.
bool LoadCSVFromFile(CSVStringTable& table, const char* path);

// Rows become columns. `target` may be `source`. False, with the target
// untouched, when a row is shorter than the first row.
bool TransposeTwoDimensional(const CSVStringTable& source, CSVStringTable& target);

// Cell conversions shared by every CSV record type.
// int: C atoi (leading blanks, optional sign, decimal digits); 0 otherwise.
int32_t CSVCellInt(const kdx_singlebyte::XString& cell);
// The same bits as an unsigned 32-bit value.
inline uint32_t CSVCellUInt(const kdx_singlebyte::XString& cell) {
    return static_cast<uint32_t>(CSVCellInt(cell));
}
// As int, truncated to 8 bits.
inline uint8_t CSVCellByte(const kdx_singlebyte::XString& cell) {
    return static_cast<uint8_t>(CSVCellInt(cell));
}
// Any text at all, "0" included, sets the flag.
inline bool CSVCellFlag(const kdx_singlebyte::XString& cell) { return !cell.IsEmpty(); }
// The all-zero GUID unless the whole GUID pattern is read.
inline _GUID CSVCellGuid(const kdx_singlebyte::XString& cell) { return _String2Guid(cell.c_str()); }

namespace csvreader_detail {

// Index of the first row in [first, last) that lacks one of the N mapped
// columns, or -1 when every row has them all.
template <size_t N>
long FirstShortRow(CSVRowIterator first, CSVRowIterator last, const unsigned long* columns) {
    long index = 0;
    for (CSVRowIterator it = first; it != last; ++it, ++index) {
        for (size_t i = 0; i < N; ++i) {
            if (columns[i] >= it->size()) return index;
        }
    }
    return -1;
}

}  // namespace csvreader_detail

// Fills one record per row of [first, last): input i of a row's record is
// the field named by columns[i]. True when every row had every mapped
// column; otherwise false with `records` emptied (storage released).
// `shortRow`, when given, receives the offset in the range of the first row
// that was too short (-1 when none).
template <class T, size_t N>
bool InitCSVContent(std::vector<T>& records, CSVRowIterator first, CSVRowIterator last,
                    const unsigned long* columns, long* shortRow = nullptr) {
    std::vector<T>().swap(records);
    // Checked before anything is allocated: a short row empties the table
    // anyway, so rows the file cannot fill never cost memory.
    const long bad = csvreader_detail::FirstShortRow<N>(first, last, columns);
    if (shortRow) *shortRow = bad;
    if (bad >= 0) return false;
    records.resize(static_cast<size_t>(last - first));
    size_t r = 0;
    for (CSVRowIterator it = first; it != last; ++it, ++r) {
        for (size_t i = 0; i < N; ++i) records[r].FromCSV(static_cast<unsigned long>(i), (*it)[columns[i]]);
    }
    return true;
}

// Fills exactly N records: record i reads input k from the field named by
// columns[i] of row k of the range. False, with `records` emptied, when a
// row lacks one of the mapped columns.
template <class T, size_t N>
bool InitCSVContentVert(std::vector<T>& records, CSVRowIterator first, CSVRowIterator last,
                        const unsigned long* columns, long* shortRow = nullptr) {
    std::vector<T>().swap(records);
    const long bad = csvreader_detail::FirstShortRow<N>(first, last, columns);
    if (shortRow) *shortRow = bad;
    if (bad >= 0) return false;
    records.resize(N);
    for (size_t i = 0; i < N; ++i) {
        unsigned long k = 0;
        for (CSVRowIterator it = first; it != last; ++it, ++k) records[i].FromCSV(k, (*it)[columns[i]]);
    }
    return true;
}

// Logs that row `row` (counted from 1 in the file) of `path` lacks a column
// the table needs; the table has been emptied.
void LogShortCSVRow(const char* path, unsigned long row);

// Reads `path` into `scratch` for one catalogue table. False, with the
// member to fill left untouched, when the file is missing or has fewer than
// `minRows` rows (header rows included).
bool ReadCSVTableFile(CSVStringTable& scratch, const char* path, size_t minRows);

// Fills `records` from the rows of `scratch` (read from `path`) from row
// `skip` on. A row lacking a mapped column empties `records` and is logged
// with file and row. True when every row was filled.
template <class T, size_t N>
bool FillCSVTable(std::vector<T>& records, const CSVStringTable& scratch, const char* path, size_t skip,
                  const unsigned long (&columns)[N]) {
    const CSVRowIterator first = scratch.begin() + static_cast<long>(skip < scratch.size() ? skip : scratch.size());
    long bad = -1;
    if (InitCSVContent<T, N>(records, first, scratch.end(), columns, &bad)) return true;
    LogShortCSVRow(path, static_cast<unsigned long>(first - scratch.begin()) + static_cast<unsigned long>(bad) + 1);
    return false;
}

// Loading one table: read `path` into `scratch`; when it is found and has at
// least `minRows` rows, fill `records` from row `skip` on with the column
// map. A missing or too-short file leaves `records` untouched. True only
// when `records` was filled.
template <class T, size_t N>
bool LoadCSVTable(std::vector<T>& records, CSVStringTable& scratch, const char* path, size_t skip,
                  size_t minRows, const unsigned long (&columns)[N]) {
    if (!ReadCSVTableFile(scratch, path, minRows)) return false;
    return FillCSVTable<T, N>(records, scratch, path, skip, columns);
}

// The same for a table read by columns (InitCSVContentVert) from the rows
// [skip, skip + count) of the file.
template <class T, size_t N>
bool LoadCSVTableVert(std::vector<T>& records, CSVStringTable& scratch, const char* path, size_t skip,
                      size_t count, size_t minRows, const unsigned long (&columns)[N]) {
    if (!ReadCSVTableFile(scratch, path, minRows)) return false;
    const size_t begin = skip < scratch.size() ? skip : scratch.size();
    const size_t end = count < scratch.size() - begin ? begin + count : scratch.size();
    long bad = -1;
    if (InitCSVContentVert<T, N>(records, scratch.begin() + static_cast<long>(begin),
                                 scratch.begin() + static_cast<long>(end), columns, &bad))
        return true;
    LogShortCSVRow(path, static_cast<unsigned long>(begin) + static_cast<unsigned long>(bad) + 1);
    return false;
}

// The row of a table indexed by a number (a level, a kind, a day), clamped
// to the first and last rows; null for an empty table, so a reader never
// indexes below row 0.
template <class T>
const T* ClampedCSVRow(const std::vector<T>& rows, long index) {
    if (rows.empty()) return nullptr;
    if (index < 0) index = 0;
    const size_t i = static_cast<size_t>(index);
    return &rows[i < rows.size() ? i : rows.size() - 1];
}

}  // namespace Tessarine
