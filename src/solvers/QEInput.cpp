/*
 * Reads a pw.x input and turns it into the main model. ParseQEInput splits the text into namelists
 * (lower-cased keys, unquoted values) and cards. QEInputToModel then builds the cell, the atom
 * positions and the fixed-coordinate flags from those, and hands the structure on to
 * QEStructureToModel. KeywordText rewrites the remaining namelists and cards with placeholders, so
 * the keyword text can be regenerated around a new structure. ReadQEInputFile chains file reading,
 * parsing and conversion, while IsQEInput only looks at the file's opening lines.
 */
#include "solvers/QEInput.h"
#include "fileio/TextRecords.h"
#include "model/MainModel.h"
#include "model/NumberText.h"
#include "model/PhysConst.h"
#include "solvers/QELattice.h"
#include "solvers/QEOutputFile.h"
#include "solvers/QEPwout.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <set>

namespace {

// IsQEInput gives up after this many lines, so a namelist further down is not detected.
constexpr int kHeaderLines = 200;

// A line starts a card only when its first token, upper-cased and cut at "(" or "{", is one of
// these names.
const std::set<std::string> kCardNames{"ATOMIC_SPECIES", "ATOMIC_POSITIONS", "K_POINTS", "CELL_PARAMETERS",
                                      "CONSTRAINTS", "OCCUPATIONS", "ATOMIC_VELOCITIES", "ATOMIC_FORCES",
                                      "ADDITIONAL_K_POINTS", "SOLVENTS", "HUBBARD"};
// Entries of &system that describe the structure; the keyword text holds placeholders instead.
const std::set<std::string> kStructureKeys{"ibrav", "nat",   "ntyp",  "a",     "b",     "c",
                                           "cosab", "cosac", "cosbc", "space_group", "celldm(1)", "celldm(2)",
                                           "celldm(3)", "celldm(4)", "celldm(5)", "celldm(6)"};

std::string Lower(std::string_view text)
{
    std::string out(text);
    // Characters go through unsigned char, because std::tolower is undefined for negative values
    // other than EOF.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The line without a "!" comment outside quotes.
std::string_view WithoutComment(std::string_view line)
{
    // Quote state is tracked so that a "!" or "#" inside a string survives. For example, "title =
    // 'a!b' ! note" becomes "title = 'a!b' ".
    char quote = 0;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == '!' || c == '#') {
            return line.substr(0, i);
        }
    }
    return line;
}

// Entries separated by commas outside quotes.
std::vector<std::string> SplitEntries(std::string_view line)
{
    // Quotes stay in each part. A trailing comma yields a final empty part, which the caller
    // skips, so the result is never empty. For example, "a=1, b='x,y'" gives "a=1" and " b='x,y'".
    std::vector<std::string> parts;
    std::string part;
    char quote = 0;
    for (const char c : line) {
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == ',') {
            parts.push_back(part);
            part.clear();
            continue;
        }
        part += c;
    }
    parts.push_back(part);
    return parts;
}

std::string Unquoted(std::string_view value)
{
    value = TrimBlanks(value);
    // Only a matching pair of quotes is removed, so "'abc" stays as written.
    if (value.size() >= 2 && (value.front() == '\'' || value.front() == '"') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return std::string(value);
}

std::string CardName(std::string_view line)
{
    const std::vector<std::string_view> tokens = SplitTokens(line);
    if (tokens.empty()) return {};
    std::string name(tokens.front());
    if (const size_t bracket = name.find_first_of("({"); bracket != std::string::npos) name.resize(bracket);
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return kCardNames.count(name) ? name : std::string{};
}

std::string CardOption(std::string_view line, const std::string& name)
{
    // Skips the leading blanks plus the card name's length, then lower-cases the text and removes
    // brackets and blanks. For example, "ATOMIC_POSITIONS (Crystal)" gives "crystal". std::min
    // keeps the start position within the line.
    std::string option = Lower(TrimBlanks(line.substr(std::min(line.size(), line.find_first_not_of(' ') + name.size()))));
    option.erase(std::remove_if(option.begin(), option.end(),
                                [](char c) { return c == '(' || c == ')' || c == '{' || c == '}' || c == ' '; }),
                 option.end());
    return option;
}

std::optional<double> Number(const std::string& text) { return ParseDouble(TrimBlanks(text)); }

// The lattice of ibrav from celldm or from A, B, C (angstrom) and the cosines.
std::optional<RQELattice> LatticeOf(const RQEInput& input, int ibrav, std::string& error)
{
    RQELattice lattice;
    lattice.ibrav = ibrav;
    bool any = false;
    // If any celldm is given, only celldm values are used and A, B, C are ignored. Absent celldm
    // slots keep the values RQELattice starts with.
    for (int i = 0; i < 6; ++i)
        if (const auto v = Number(input.Value("system", "celldm(" + std::to_string(i + 1) + ")"))) {
            lattice.celldm[static_cast<size_t>(i)] = *v;
            any = true;
        }
    if (!any) {
        const auto a = Number(input.Value("system", "a"));
        if (!a) {
            error = "ERROR: ibrav = " + std::to_string(ibrav) + " needs celldm(1) or A.";
            return std::nullopt;
        }
        // B and C default to A, and the cosines default to 0. With A = 5 and C = 10, celldm(1) = 5
        // * aInBohr, celldm(2) = 1 and celldm(3) = 2.
        const double b = Number(input.Value("system", "b")).value_or(*a);
        const double c = Number(input.Value("system", "c")).value_or(*a);
        const double cosAB = Number(input.Value("system", "cosab")).value_or(0);
        const double cosAC = Number(input.Value("system", "cosac")).value_or(0);
        const double cosBC = Number(input.Value("system", "cosbc")).value_or(0);
        lattice.celldm = {*a * DerivedConstants().aInBohr, b / *a, c / *a, 0, 0, 0};
        // Follows the pw.x layout: ibrav 14 puts the cosines of bc, ac and ab in celldm(4) to
        // celldm(6). ibrav -12 and -13 use celldm(5) for the ac cosine, and all other lattices use
        // celldm(4) for the ab cosine.
        if (ibrav == 14) {
            lattice.celldm[3] = cosBC;
            lattice.celldm[4] = cosAC;
            lattice.celldm[5] = cosAB;
        } else if (ibrav == -12 || ibrav == -13) {
            lattice.celldm[4] = cosAC;
        } else {
            lattice.celldm[3] = cosAB;
        }
    }
    return lattice;
}

// The keyword text: namelists with the structure's entries as placeholders,
// the coordinate placeholder, the species card and the other cards.
std::vector<std::string> KeywordText(const RQEInput& input)
{
    std::vector<std::string> lines;
    for (const std::string& name : input.namelistOrder) {
        lines.push_back("&" + name);
        if (name == "system") {
            // The structure's entries are replaced by placeholders at the top of &system. The
            // original values of those keys are skipped below.
            lines.emplace_back("  ibrav         = %IBRAV%,");
            lines.emplace_back("  %CELLDM%");
            lines.emplace_back("  nat           = %NAT%,");
            lines.emplace_back("  ntyp          = %NTYP%,");
        }
        for (const auto& [key, value] : input.namelists.at(name)) {
            if (name == "system" && kStructureKeys.count(key)) continue;
            if (name == "control" && key == "outdir") {
                lines.emplace_back("  outdir = '%WORKDIR%',");
                continue;
            }
            // Parsing removed the quotes, so they are put back for text values. Numbers and values
            // starting with "." (such as .true.) stay bare; for example, scf becomes 'scf'.
            const bool text = !value.empty() && !Number(value) && value.front() != '.';
            lines.push_back("  " + key + " = " + (text ? "'" + value + "'" : value) + ",");
        }
        lines.emplace_back("/");
    }
    for (const RQECard& card : input.cards) {
        if (card.name == "ATOMIC_SPECIES") {
            lines.emplace_back("ATOMIC_SPECIES");
            lines.insert(lines.end(), card.lines.begin(), card.lines.end());
        }
    }
    // The coordinate placeholder stands where the positions and cell cards would go. Those cards
    // are left out below, because the model supplies them.
    lines.emplace_back("%ZV_COORD%");
    for (const RQECard& card : input.cards) {
        if (card.name == "ATOMIC_SPECIES" || card.name == "ATOMIC_POSITIONS" || card.name == "CELL_PARAMETERS") continue;
        lines.push_back(card.name + (card.option.empty() ? "" : " " + card.option));
        lines.insert(lines.end(), card.lines.begin(), card.lines.end());
    }
    return lines;
}

} // namespace

const RQECard* RQEInput::Card(const std::string& name) const
{
    // Returns the first card of that name. The pointer points into cards, so it becomes invalid
    // once cards changes.
    for (const RQECard& card : cards)
        if (card.name == name) return &card;
    return nullptr;
}

std::string RQEInput::Value(const std::string& namelist, const std::string& key, const std::string& fallback) const
{
    const auto list = namelists.find(namelist);
    if (list == namelists.end()) return fallback;
    const auto found = list->second.find(key);
    return found == list->second.end() ? fallback : found->second;
}

bool ParseQEInput(const std::vector<std::string>& lines, RQEInput& input, std::string& error)
{
    // Parses into a local object and moves it out only on success, so input stays unchanged when
    // an error is returned.
    RQEInput read;
    std::string namelist;
    RQECard* card = nullptr;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = TrimBlanks(WithoutComment(lines[i]));
        if (line.empty()) continue;
        if (!namelist.empty()) {
            // Every line inside a namelist is split into comma-separated entries until a line that
            // is only "/", "&end" or "&END".
            if (line == "/" || line == "&end" || line == "&END") {
                namelist.clear();
                continue;
            }
            std::string_view body = line;
            // A "/" at the end of an entry line stores that line's entries and then closes the
            // namelist.
            const bool ends = body.back() == '/';
            if (ends) body.remove_suffix(1);
            for (const std::string& entry : SplitEntries(body)) {
                if (TrimBlanks(entry).empty()) continue;
                const size_t eq = entry.find('=');
                if (eq == std::string::npos) {
                    error = "ERROR: an entry without \"=\" in &" + namelist + " at line " + std::to_string(i + 1) +
                            ": " + QuotedLine(lines[i]);
                    return false;
                }
                // Blanks inside the key are removed, so "celldm (1)" and "CELLDM(1)" both become
                // "celldm(1)". A repeated key keeps its last value.
                std::string key = Lower(TrimBlanks(std::string_view(entry).substr(0, eq)));
                key.erase(std::remove(key.begin(), key.end(), ' '), key.end());
                read.namelists[namelist][key] = Unquoted(std::string_view(entry).substr(eq + 1));
            }
            if (ends) namelist.clear();
            continue;
        }
        if (line.front() == '&') {
            namelist = Lower(TrimBlanks(line.substr(1)));
            if (namelist.empty()) {
                error = "ERROR: a namelist without a name at line " + std::to_string(i + 1);
                return false;
            }
            // The order is recorded only the first time a name appears. A namelist that appears
            // again merges into the earlier one.
            if (!read.namelists.count(namelist)) read.namelistOrder.push_back(namelist);
            read.namelists[namelist];
            // Lines after a namelist and before the next card header belong to no card and are
            // dropped.
            card = nullptr;
            continue;
        }
        if (const std::string name = CardName(line); !name.empty()) {
            read.cards.push_back({name, CardOption(line, name), {}});
            // The pointer is renewed at every new card, because push_back may move the earlier
            // cards.
            card = &read.cards.back();
            continue;
        }
        if (card) card->lines.emplace_back(line);
    }
    if (!namelist.empty()) {
        error = "ERROR: the namelist &" + namelist + " does not end with \"/\".";
        return false;
    }
    input = std::move(read);
    return true;
}

bool IsQEInput(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    std::string line;
    // The match ignores letter case and leading blanks, but the namelist must start its line.
    for (int i = 0; i < kHeaderLines && std::getline(in, line); ++i) {
        const std::string lower = Lower(TrimBlanks(line));
        if (lower.starts_with("&control") || lower.starts_with("&system")) return true;
    }
    return false;
}

bool QEInputToModel(const RQEInput& input, TMainModel& model, std::string& error)
{
    if (!input.namelists.count("system")) {
        error = "ERROR: the input has no &system namelist.";
        return false;
    }
    const std::optional<long long> nat = ParseInt(input.Value("system", "nat"));
    // nat must lie in 1 to 10000000; this also bounds the loop over position lines below.
    if (!nat || *nat <= 0 || *nat > 10000000) {
        error = "ERROR: invalid nat in &system.";
        return false;
    }
    if (!input.Value("system", "space_group").empty()) {
        error = "ERROR: inputs given by space group and Wyckoff positions are not supported; use ibrav and "
                "ATOMIC_POSITIONS in alat, bohr, angstrom or crystal units.";
        return false;
    }
    const std::optional<long long> ibrav = ParseInt(input.Value("system", "ibrav"));
    if (!ibrav) {
        error = "ERROR: failed to obtain ibrav";
        return false;
    }
    const double bohr = DerivedConstants().bohrInA;
    // alat is in bohr: celldm(1) if given, else A converted from angstrom, else 0 when neither is
    // present.
    const double alat = Number(input.Value("system", "celldm(1)"))
                            .value_or(Number(input.Value("system", "a")).value_or(0) * DerivedConstants().aInBohr);
    std::array<RVector3, 3> cell{};
    if (*ibrav == 0) {
        const RQECard* card = input.Card("CELL_PARAMETERS");
        if (!card || card->lines.size() < 3) {
            error = "ERROR: invalid format for CELL_PARAMETERS.";
            return false;
        }
        // CELL_PARAMETERS values are bohr by default. "angstrom" keeps them as they are, and
        // "alat" (or no option when alat is known) scales them by alat. All cases end up in
        // angstrom.
        double scale = bohr;
        if (card->option == "angstrom") scale = 1;
        else if (card->option.starts_with("alat") || (card->option.empty() && alat > 0)) scale = alat * bohr;
        for (size_t k = 0; k < 3; ++k) {
            const std::vector<std::string_view> t = SplitTokens(card->lines[k]);
            std::optional<double> x, y, z;
            if (t.size() >= 3) x = ParseDouble(t[0]), y = ParseDouble(t[1]), z = ParseDouble(t[2]);
            if (!x || !y || !z) {
                error = "ERROR: invalid format for CELL_PARAMETERS. " + QuotedLine(card->lines[k]);
                return false;
            }
            cell[k] = RVector3{*x, *y, *z} * scale;
        }
    } else {
        const std::optional<RQELattice> lattice = LatticeOf(input, static_cast<int>(*ibrav), error);
        if (!lattice) return false;
        const auto vectors = QELatticeVectors(*lattice);
        if (!vectors) {
            error = "ERROR: Failed to set ibrav.";
            return false;
        }
        // QELatticeVectors gives the vectors in bohr, and this converts them to angstrom.
        for (size_t k = 0; k < 3; ++k) cell[k] = (*vectors)[k] * bohr;
    }
    const RQECard* positions = input.Card("ATOMIC_POSITIONS");
    // At least nat position lines are required; any lines beyond nat are ignored.
    if (!positions || static_cast<long long>(positions->lines.size()) < *nat) {
        error = "ERROR: invalid format for atomic positions.";
        return false;
    }
    const std::string unit = positions->option.empty() ? "alat" : positions->option;
    if (unit != "alat" && unit != "bohr" && unit != "angstrom" && unit != "crystal") {
        error = "ERROR: unsupported unit for ATOMIC_POSITIONS.";
        return false;
    }
    // alat in angstrom, or the length of the first cell vector when alat is not positive.
    // Positions in alat units are scaled by this value.
    const double alatA = (alat > 0 ? alat : std::sqrt(cell[0] * cell[0]) / bohr) * bohr;
    RQEStructure structure;
    structure.cell = cell;
    for (long long n = 0; n < *nat; ++n) {
        const std::string& line = positions->lines[static_cast<size_t>(n)];
        const std::vector<std::string_view> t = SplitTokens(line);
        std::optional<double> x, y, z;
        if (t.size() >= 4) x = ParseDouble(t[1]), y = ParseDouble(t[2]), z = ParseDouble(t[3]);
        if (!x || !y || !z) {
            error = "ERROR: invalid format for atomic positions. " + QuotedLine(line);
            return false;
        }
        const RVector3 p{*x, *y, *z};
        structure.labels.emplace_back(t[0]);
        // Crystal coordinates are fractions of the cell vectors. For example, (0.5, 0, 0) becomes
        // half of the first cell vector.
        structure.positions.push_back(unit == "crystal"    ? cell[0] * p.x + cell[1] * p.y + cell[2] * p.z
                                      : unit == "angstrom" ? p
                                      : unit == "bohr"     ? p * bohr
                                                           : p * alatA);
        // Columns five to seven hold the fixed-coordinate flags. Lines without them get "1" in all
        // three directions.
        if (t.size() >= 7) structure.optFlags.push_back({std::string(t[4]), std::string(t[5]), std::string(t[6])});
        else structure.optFlags.push_back({"1", "1", "1"});
    }
    // Builds into a fresh model, so the caller's model is replaced only when every step succeeds.
    TMainModel read;
    if (!QEStructureToModel(structure, read, error)) return false;
    read.m_strList1 = KeywordText(input);
    model = std::move(read);
    return true;
}

bool ReadQEInputFile(const std::string& file, TMainModel& model, std::string& error)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "Cannot open " + file;
        return false;
    }
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        // Strips CR from CRLF files before parsing.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
    }
    RQEInput input;
    if (!ParseQEInput(lines, input, error) || !QEInputToModel(input, model, error)) {
        // The file name is added to the error from either step.
        error += " (" + file + ")";
        return false;
    }
    return true;
}
