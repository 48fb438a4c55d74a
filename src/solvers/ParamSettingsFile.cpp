/*
 * Reads and writes parameter sets as settings-file text, and reports the result of each step
 * through messages. SaveStr turns each item into one key line, one comma-joined line or a block;
 * Save appends the dictionary blocks and writes the file atomically. Load and LoadNoAsk both read
 * through LoadFile into LoadSL. LoadSL is a three-state line machine that passes every recognised
 * value to StoreLoaded, which applies the ignore list and the environment choice. Save and LoadSL
 * must agree on the prefix and the markers, so a change to either side needs the same change on
 * the other.
 */
#include "fileio/FileExtension.h"
#include "fileio/Mol.h"
#include "fileio/TextRecords.h"
#include "model/AtomicFile.h"
#include "model/Message.h"
#include "model/NumberText.h"
#include "solvers/ParamCommon.h"

#include <algorithm>

// Settings file: one "key = value" line per item in declaration order, keys
// left-justified in 22 columns; multi-line values between "<key>_BEGIN" and
// "<key>_END" lines (or on one line, commas for line breaks); dictionary
// entries between "<key>_BEGIN_DICT" and "<key>_END_DICT". Every key carries
// the set's key prefix.

namespace {

constexpr std::string_view kBegin = "_BEGIN";
constexpr std::string_view kEnd = "_END";
constexpr std::string_view kBeginDict = "_BEGIN_DICT";
constexpr std::string_view kEndDict = "_END_DICT";
// Closes a block in the old form of Quantum ESPRESSO settings.
constexpr std::string_view kQEOldEnd = " END";

// "%-22s= %s" after the prefix.
std::string KeyLine(const std::string& prefix, const std::string& key, const std::string& value)
{
    return prefix + LeftJustify(key, 22) + "= " + value;
}

// A line of no blanks ending in suffix ("[^ ]*_END$"), with the rest as key.
bool IsMarkerLine(std::string_view rest, std::string_view suffix, std::string* key = nullptr)
{
    // The ends_with test runs first, so the subtraction cannot go below zero. A blank inside the
    // suffix itself is allowed: for "INPUT END" with suffix " END", find gives 5, which equals 9 -
    // 4, so the line matches with key "INPUT".
    if (!rest.ends_with(suffix) || rest.find(' ') < rest.size() - suffix.size()) return false;
    if (key) *key = TrimBlanks(rest.substr(0, rest.size() - suffix.size()));
    return true;
}

// Undoes the comma form that SaveStr writes for kParamOptionCommaLines items. For example, "a,b"
// becomes "a", a line break, then "b". Every comma is converted, including any comma that was
// meant to be part of a line's text.
std::string CommasToLineBreaks(const std::string& value)
{
    std::string text;
    for (const char c : value) {
        if (c == ',')
            text += kParamLineBreak;
        else
            text += c;
    }
    return text;
}

} // namespace

std::vector<std::string> TParamCommon::SaveStr() const
{
    std::vector<std::string> lines;
    for (const TParamItem& item : m_Items) {
        // Single-line items give one key line, comma-line items give one key line with commas for
        // breaks, and all other multi-line items are written as a _BEGIN/_END block.
        if (!item.IsMultiLine()) {
            lines.push_back(KeyLine(m_strKeyPrefix, item.m_strKey, item.m_strValue));
        } else if (item.HasOption(kParamOptionCommaLines)) {
            lines.push_back(KeyLine(m_strKeyPrefix, item.m_strKey, GetValStrCSV(item.m_strKey)));
        } else {
            lines.push_back(m_strKeyPrefix + item.m_strKey + std::string(kBegin));
            for (std::string& line : SplitParamLines(item.m_strValue)) lines.push_back(std::move(line));
            lines.push_back(m_strKeyPrefix + item.m_strKey + std::string(kEnd));
        }
    }
    return lines;
}

bool TParamCommon::Save(const std::string& fileName, const TParamDict* dict) const
{
    std::vector<std::string> lines = SaveStr();
    // A null dict writes no dictionary blocks. Dictionary blocks always follow all the item lines.
    for (const auto& [key, value] : dict ? *dict : TParamDict()) {
        lines.push_back(m_strKeyPrefix + key + std::string(kBeginDict));
        for (std::string& line : SplitParamLines(value)) lines.push_back(std::move(line));
        lines.push_back(m_strKeyPrefix + key + std::string(kEndDict));
    }
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    // Only a failed atomic write shows an error message. The text is built in full before anything
    // touches the file.
    if (WriteFileAtomically(fileName, text)) return true;
    ShowMessage("ERROR: Failed to write " + fileName, EMsgType::Error);
    return false;
}

bool TParamCommon::Load(const std::string& fileName) { return LoadFile(fileName, true); }

bool TParamCommon::LoadNoAsk(const std::string& fileName) { return LoadFile(fileName, false); }

bool TParamCommon::LoadFile(const std::string& fileName, bool ask)
{
    std::vector<std::string> lines;
    if (!ReadFileLines(fileName, lines)) {
        ShowMessage("ERROR: Failed to read " + fileName, EMsgType::Error);
        return false;
    }
    // Reading can fail, but loading itself never does; unknown keys are only reported, and the
    // call still returns true.
    LoadSL(lines, ask);
    return true;
}

bool TParamCommon::IsIgnored(std::string_view key) const
{
    // Both sides are upper-cased, so ignore keys match in any letter case.
    const std::string upper = ToUpperAscii(key);
    return std::any_of(m_IgnoreKeys.begin(), m_IgnoreKeys.end(),
                       [&upper](const std::string& ignored) { return ToUpperAscii(ignored) == upper; });
}

void TParamCommon::StoreLoaded(const std::string& key, const std::string& value, bool withEnvironment,
                               bool fromOneLine)
{
    if (IsIgnored(key)) return;
    const int idx = LookUp(key);
    if (idx < 0) {
        SetVal(key, value); // reports the unknown key
        return;
    }
    TParamItem& item = m_Items[idx];
    // Items that depend on the system or machine keep their current value unless the user agreed
    // to load them.
    if (item.IsDependOnSystemOrMachine() && !withEnvironment) return;
    // Only values that came from a one-line "key = value" are converted from commas to line
    // breaks. Block contents arrive with fromOneLine false and are stored unchanged.
    item.m_strValue = fromOneLine && item.HasOption(kParamOptionCommaLines) ? CommasToLineBreaks(value) : value;
}

void TParamCommon::LoadSL(const std::vector<std::string>& lines, bool ask)
{
    // LoadNoAsk passes ask false, so environment-dependent items are loaded without asking. The
    // question is asked once per load, not once per item.
    const bool withEnvironment =
        !ask || TMessage::Show("Do you want to load items depending on the system and machine environment?",
                               EMsgType::Confirmation, EMsgButtons::YesNo, EMsgResult::Yes) == EMsgResult::Yes;
    const bool qe = m_solver == ERemoteSolver::SOLVER_QE;
    enum class EState { Normal, Block, DictBlock } state = EState::Normal;
    std::string blockKey;
    std::vector<std::string> collected;
    const auto open = [&](EState blockState) {
        state = blockState;
        collected.clear();
    };
    for (std::string_view line : lines) {
        // Strips the carriage return from CRLF files; without this, the end markers would fail to
        // match.
        if (line.ends_with('\r')) line.remove_suffix(1);
        const bool prefixed = line.starts_with(m_strKeyPrefix);
        const std::string_view rest = prefixed ? line.substr(m_strKeyPrefix.size()) : std::string_view();
        switch (state) {
        case EState::Block:
            // Inside a block, every line up to the end marker, prefixed or not, belongs to the
            // value. Quantum ESPRESSO sets also accept the old " END" marker.
            if (prefixed && (IsMarkerLine(rest, kEnd) || (qe && IsMarkerLine(rest, kQEOldEnd)))) {
                StoreLoaded(blockKey, JoinParamLines(collected), withEnvironment, false);
                state = EState::Normal;
            } else {
                collected.emplace_back(line);
            }
            break;
        case EState::DictBlock:
            if (prefixed && IsMarkerLine(rest, kEndDict)) {
                // Dictionary entries need no matching item. Only the ignore list filters them, and
                // a repeated key keeps the last block.
                if (!IsIgnored(blockKey)) m_Dict[blockKey] = JoinParamLines(collected);
                state = EState::Normal;
            } else {
                collected.emplace_back(line);
            }
            break;
        case EState::Normal:
            // A line containing "=" is never taken as a marker. Lines without the set's prefix are
            // skipped entirely.
            if (line.find('=') != std::string_view::npos) {
                if (!prefixed) break;
                const size_t eq = rest.find('=');
                const std::string key(TrimBlanks(rest.substr(0, eq)));
                const std::string value(TrimBlanks(rest.substr(eq + 1)));
                if (key.empty() || IsIgnored(key)) break;
                const int idx = LookUp(key);
                // In a Quantum ESPRESSO set, "KEY =" with an empty value for a known multi-line
                // item opens a block. That block is then closed by either end marker.
                if (qe && value.empty() && idx >= 0 && m_Items[idx].IsMultiLine()) {
                    blockKey = key;
                    open(EState::Block);
                } else {
                    StoreLoaded(key, value, withEnvironment, true);
                }
            } else if (prefixed && IsMarkerLine(rest, kBeginDict, &blockKey)) {
                // Each marker check writes the key into blockKey, so the block's key comes from
                // the marker line itself.
                open(EState::DictBlock);
            } else if (prefixed && IsMarkerLine(rest, kBegin, &blockKey)) {
                open(EState::Block);
            }
            break;
        }
    }
}
