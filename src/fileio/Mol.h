#pragma once
#include "model/MainModel.h"

#include <span>
#include <string>
#include <unordered_map>
#include <vector>

// Reads molfile records (V2000 fixed columns or V3000 "M  V30" lines). The
// symbol look-up is remembered across records, so one reader serves a whole
// SD file cheaply.
class TMolRecordReader {
public:
    // False for fewer than four lines; RFormatError for malformed records.
    // The model is overwritten only on success.
    bool Read(std::span<const std::string> lines, TMainModel& model);

private:
    // Element-table entry of a symbol: a force-field type of that name, else
    // the element, else a new dummy entry.
    int EntryOf(std::string_view symbol);
    void ReadV2000(std::span<const std::string> lines, TMainModel& model);
    void ReadV3000(std::span<const std::string> lines, TMainModel& model);

    std::unordered_map<std::string, int> m_entries;
};

// A whole molfile: the title, two empty lines, the structure and "M  END".
std::string MolFileText(const TMainModel& model);

// Text split into lines at CR, LF or CR LF.
std::vector<std::string> SplitLines(const std::string& text);
// The lines of a file; false when it cannot be read.
bool ReadFileLines(const std::string& file, std::vector<std::string>& lines);
