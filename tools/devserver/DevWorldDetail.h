// Readers of the world files that more than one loader uses (defined in
// DevWorld.cpp): bounded reads, checked numbers and texts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/XString.h"
#include "base/XmlParse.h"

namespace devserver {
namespace devworld_detail {

std::string Text(const kdx_singlebyte::XString& s);
kdx_singlebyte::XString XStr(const std::string& s);
bool NameIs(const kdx_singlebyte::XmlNode& node, const char* name);
// The text of doc's first top-level element of that name (db/global.xml's
// lists); empty without one.
std::string GlobalList(const kdx_singlebyte::XmlNode& doc, const char* name);
// False when the file is there but cannot be read whole within the bound.
bool ReadWorldFile(const std::string& path, bool* present, std::string* text);
// The message for a file ReadWorldFile could not read.
std::string CannotRead(const std::string& path);
// The client's tables beside the world (dir, "../db" of it) are read as each
// part of the world needs them, and a table that is not there leaves that
// part out; so every file there must open, or the start stops here, naming
// it, rather than serving no shops. No folder: true.
bool CheckTablesReadable(const std::string& dir, std::string* error);
bool ParseU64(const char* text, uint64_t maxValue, uint64_t* out);
// False when the value is present and out of range, or missing while
// required. A missing optional value leaves *out as it is.
bool UIntAttr(const kdx_singlebyte::XmlNode& node, const char* name, uint64_t maxValue, bool required,
              uint64_t* out);
bool IntAttr(const kdx_singlebyte::XmlNode& node, const char* name, int64_t minValue, int64_t maxValue,
             bool required, int64_t* out);
// Required texts must not be empty.
bool TextAttr(const kdx_singlebyte::XmlNode& node, const char* name, size_t maxLength, bool required,
              std::string* out);
// Parses the file into doc. *present false: the file is missing.
bool ParseWorldFile(const std::string& path, const char* root, kdx_singlebyte::XmlParse* doc, bool* present,
                    std::string* error);
std::string UpperCase(std::string text);
// The pieces of text between any of the separators; empty pieces only
// when keepEmpty is set.
std::vector<std::string> Split(const std::string& text, const char* separators, bool keepEmpty = false);
// Rows read of db/csv/level.csv, and the highest level a row may name.
constexpr uint32_t c_MaxHeroLevels = 1000;

// The first maxRows lines of a CSV file of the client's tables, split at
// commas (ends of lines trimmed); none when the file is missing or unread.
std::vector<std::vector<std::string>> CsvRows(const std::string& path, size_t maxRows);
// A cell as a number up to maxValue; an empty cell reads 0. False when the
// column is missing or the cell is no such number.
bool CsvCell(const std::vector<std::string>& row, size_t column, uint64_t maxValue, uint32_t* out);

template <class T>
bool UIntField(const kdx_singlebyte::XmlNode& node, const char* name, uint64_t maxValue, bool required,
               T* out) {
    uint64_t v = static_cast<uint64_t>(*out);
    if (!UIntAttr(node, name, maxValue, required, &v)) return false;
    *out = static_cast<T>(v);
    return true;
}

}  // namespace devworld_detail
}  // namespace devserver
