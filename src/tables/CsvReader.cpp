#include "tables/CsvReader.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <utility>

#include "cocos2d/CCByteArray.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCFileUtils.h"

namespace Tessarine {

namespace csvreader_detail {

// Copies one field starting at `pos` into `value` and returns the stop
// position: the separator byte of an unquoted field (comma or line feed, or
// the end), the byte after the closing quote of a quoted one.
static const char* CopyCSVField(const char* pos, const char* end, kdx_singlebyte::XString& value) {
    const bool quoted = (*pos == '"');
    if (quoted) ++pos;
    const char closing = quoted ? '"' : ',';

    // First pass: where the field stops, so the value is allocated once.
    const char* stop = pos;
    while (stop < end) {
        const char c = *stop;
        if (c == '"' && stop + 1 < end && stop[1] == '"') {
            stop += 2;
            continue;
        }
        if (!quoted && c == '\n') break;
        if (c == closing) break;
        ++stop;
    }

    long room = static_cast<long>(stop - pos);
    if (room > kdx_singlebyte::XString::kMaxLength) room = kdx_singlebyte::XString::kMaxLength;
    if (room == 0) {
        value.Empty();
    } else {
        char* out = value.GetBufferSetLength(room);
        long written = 0;
        for (const char* p = pos; p < stop && written < room;) {
            const char c = *p;
            if (c == '\r') {
                ++p;
            } else if (c == '"' && p + 1 < stop && p[1] == '"') {
                out[written++] = '"';
                p += 2;
            } else {
                out[written++] = c;
                ++p;
            }
        }
        value.ReleaseBuffer(written);
    }

    // Step past the closing quote; its following byte is the separator. A
    // CR LF there is one line end, as it is after an unquoted field, so a
    // quoted last field does not gain an empty field after it.
    if (quoted && stop < end) {
        ++stop;
        if (stop + 1 < end && stop[0] == '\r' && stop[1] == '\n') ++stop;
    }
    return stop;
}

}  // namespace csvreader_detail

void LoadCSVFromString(CSVStringTable& table, const char* text, unsigned long length) {
    CSVStringTable().swap(table);
    if (!text || static_cast<long>(length) <= 0) return;

    const char* pos = text;
    const char* const end = text + length;
    // Fields collect here, reserved for the widest row seen so far; each
    // finished row is then allocated once at its exact size.
    CSVStringRow open;
    bool rowOpen = false;
    while (pos < end) {
        if (!rowOpen) {
            open.clear();
            rowOpen = true;
        }
        kdx_singlebyte::XString value;
        pos = csvreader_detail::CopyCSVField(pos, end, value);
        open.push_back(std::move(value));
        if (pos >= end) break;
        const char separator = *pos++;
        if (separator == '\n') {
            table.emplace_back(std::make_move_iterator(open.begin()), std::make_move_iterator(open.end()));
            rowOpen = false;
        }
    }
    if (rowOpen) table.emplace_back(std::make_move_iterator(open.begin()), std::make_move_iterator(open.end()));
}

bool LoadCSVFromFile(CSVStringTable& table, const char* path) {
    if (!path) return false;
    cocos2d::CCByteArray* bytes = cocos2d::CCFileUtils::sharedFileUtils()->getFileData(path, "rb", true);
    if (!bytes) return false;
    LoadCSVFromString(table, reinterpret_cast<const char*>(bytes->getData()), bytes->getLength());
    bytes->release();
    return true;
}

bool TransposeTwoDimensional(const CSVStringTable& source, CSVStringTable& target) {
    if (source.empty() || source.front().empty()) {
        CSVStringTable().swap(target);
        return true;
    }
    const size_t columns = source.front().size();
    // Checked before the new table is built: a short row fails the whole
    // transposition and leaves the target as it was.
    for (const CSVStringRow& row : source) {
        if (row.size() < columns) return false;
    }
    CSVStringTable turned(columns, CSVStringRow(source.size()));
    for (size_t i = 0; i < columns; ++i) {
        for (size_t r = 0; r < source.size(); ++r) turned[i][r] = source[r][i];
    }
    target.swap(turned);
    return true;
}

int32_t CSVCellInt(const kdx_singlebyte::XString& cell) {
    // atoi's reading, without its undefined result on overflow: strtol
    // saturates, and the value keeps its low 32 bits as atoi does here.
    const long value = std::strtol(cell.c_str(), nullptr, 10);
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<unsigned long>(value)));
}

void LogShortCSVRow(const char* path, unsigned long row) {
    cocos2d::CCLog("LoadCSVTable(%s): row %lu lacks a column the table needs; table emptied", path ? path : "",
                   row);
}

bool ReadCSVTableFile(CSVStringTable& scratch, const char* path, size_t minRows) {
    if (!LoadCSVFromFile(scratch, path)) return false;
    return scratch.size() >= minRows;
}

}  // namespace Tessarine
