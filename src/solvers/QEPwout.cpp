/*
 * Parses the text output of Quantum ESPRESSO's pw.x and cp.x (and recognises RISM1D) into a
 * TQEPwout: per-iteration numbers, the per-step structures, forces, stress and the final status.
 * Create reads the file once and splits it into lines, and CreateFromLines resets the object and
 * runs TPwoutParser over them. The parser fills the result and the structure and frame lists in
 * one forward pass, and its block readers advance m_skipTo so their rows are not read again as
 * markers. m_structures[0] is the initial structure; each "!" energy line records which structure
 * is current as a frame. The getters only hand out structures whose atom count equals nAtom.
 */
#include "solvers/QEPwout.h"
#include "fileio/TextRecords.h"
#include "model/AtomicFile.h"
#include "model/NumberText.h"
#include "model/PhysConst.h"
#include "model/TextToken.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <sstream>

namespace {

// CreateFromLines searches only this many lines, counted back from the end, for the final status
// line.
constexpr size_t kStatusLines = 10000;
// 1 Ry/bohr^3 in kbar.
constexpr double kRyBohr3InKbar = 147105.078;

// Plain substring tests; every marker below is matched at a fixed place or anywhere in the line by
// these two.
bool Contains(std::string_view line, std::string_view text) { return line.find(text) != std::string_view::npos; }

bool StartsWith(std::string_view line, std::string_view text) { return line.substr(0, text.size()) == text; }

// Returns the text after the last occurrence of mark, or an empty view when mark is absent, so
// callers then find no number.
std::string_view AfterLast(std::string_view line, std::string_view mark)
{
    const size_t at = line.rfind(mark);
    return at == std::string_view::npos ? std::string_view{} : line.substr(at + mark.size());
}

// Same as AfterLast but at the first occurrence; for "x = 1 = 2" it gives " 1 = 2".
std::string_view AfterFirst(std::string_view line, std::string_view mark)
{
    const size_t at = line.find(mark);
    return at == std::string_view::npos ? std::string_view{} : line.substr(at + mark.size());
}

// The first blank-separated token of text, as a number.
std::optional<double> FirstNumber(std::string_view text)
{
    const std::vector<std::string_view> tokens = SplitTokens(text);
    if (tokens.empty()) return std::nullopt;
    return ParseDouble(tokens.front());
}

// Silently skips text whose first token does not parse, so a malformed line adds no entry and the
// series stays shorter.
void AddFirstNumber(std::vector<double>& values, std::string_view text)
{
    if (const auto v = FirstNumber(text)) values.push_back(*v);
}

// The first three numbers among the tokens, skipping those that are not; the
// lines read are many, so no token list is built.
std::optional<RVector3> ThreeNumbers(std::string_view text)
{
    std::array<double, 3> v{};
    size_t count = 0, pos = 0;
    for (std::string_view token = NextToken(text, pos); !token.empty() && count < v.size();
         token = NextToken(text, pos))
        if (const auto number = ParseDouble(token)) v[count++] = *number;
    if (count < v.size()) return std::nullopt;
    return RVector3{v[0], v[1], v[2]};
}

// Any of these phrases counts as the run's final status; which one is kept depends only on which
// appears last.
bool IsStatusLine(std::string_view line)
{
    return Contains(line, "bfgs converged in") || Contains(line, "Damped Dynamics: convergence achieved in") ||
           Contains(line, "convergence NOT achieved after") || Contains(line, "convergence has been achieved in");
}

// cell holds the three lattice vectors as rows; f = (0.5, 0, 0) gives half the first vector, in
// the cell's own units (Å here).
RVector3 FromFractional(const std::array<RVector3, 3>& cell, const RVector3& f)
{
    return cell[0] * f.x + cell[1] * f.y + cell[2] * f.z;
}

// Reads the blocks of one output, line by line.
class TPwoutParser {
public:
    // The parser holds references and writes all results straight into out and the two vectors;
    // CreateFromLines passes out's own members.
    TPwoutParser(TQEPwout& out, std::vector<RQEStructure>& structures, std::vector<int>& frameStructure)
        : m_out(out), m_structures(structures), m_frameStructure(frameStructure)
    {
    }

    void Run();

private:
    const std::vector<std::string>& Lines() const { return m_out.slContents; }
    void Error(const std::string& text, size_t line)
    {
        m_out.m_errors.push_back(text + " (line " + std::to_string(line + 1) + ")");
    }
    double Bohr() const { return TQEPwout::GetCellCoef(); }
    // alat in Å; when no "lattice parameter (alat)" line was read yet it falls back to one bohr.
    double AlatInA() const { return (m_alat > 0 ? m_alat : 1.0) * Bohr(); }
    // cp.x prints its cells and positions without a unit, in bohr; pw.x
    // documents a missing unit as alat.
    bool IsCp() const { return m_out.sProgName == "CP"; }
    std::string DefaultUnit() const { return IsCp() ? "bohr" : "alat"; }
    RQEStructure& Current() { return m_structures.back(); }
    // Counts the non-blank lines starting at from; used to size cp.x position blocks, which carry
    // no atom count.
    size_t BlockLength(size_t from) const
    {
        size_t at = from;
        while (at < Lines().size() && !TrimBlanks(Lines()[at]).empty()) ++at;
        return at - from;
    }

    void ReadLine(size_t i);
    void ReadCrystalAxes(size_t i);
    void ReadCartesianAxes(size_t i);
    void ReadCellParameters(size_t i);
    void ReadAtomicPositions(size_t i);
    void ReadForces(size_t i);
    void ReadStress(size_t i);
    void ReadMagn(std::string_view line, size_t i);

    TQEPwout& m_out;
    std::vector<RQEStructure>& m_structures;
    std::vector<int>& m_frameStructure;
    double m_alat = 0; // bohr
    // Set once the initial Cartesian positions are read; later repeats of the header's axes and
    // positions are then ignored.
    bool m_bInitialRead = false;
    bool m_bRismInfo = false;
    bool m_bNewStep = true; // the next positions block starts a new structure
    // Readers set this past their rows so Run does not pass numeric or heading rows back to
    // ReadLine.
    size_t m_skipTo = 0;    // lines before this one belong to a block already read
};

// Starts from one empty structure so Current() and m_structures.front() are always valid while
// parsing.
void TPwoutParser::Run()
{
    m_structures.assign(1, RQEStructure{});
    for (size_t i = 0; i < Lines().size(); ++i) {
        if (i < m_skipTo) continue;
        ReadLine(i);
    }
}

// Dispatches on the first non-blank character, then matches the marker with StartsWith; each case
// returns, so only lines whose first character has no case reach the RISM checks at the end.
void TPwoutParser::ReadLine(size_t i)
{
    const std::string_view line = Lines()[i];
    // Most lines are blank or numbers; every marker below has a letter or
    // "!" among its first non-blank characters.
    const size_t first = line.find_first_not_of(' ');
    if (first == std::string_view::npos) return;
    const char c = line[first];
    // "!" marks the converged energy of an SCF cycle, which also closes an ionic step.
    if (c == '!') {
        if (Contains(line, "total energy")) {
            m_out.slEnergy.emplace_back(TrimBlanks(AfterFirst(line, "=")));
            AddFirstNumber(m_out.m_totalEnergies, AfterFirst(line, "="));
            // The frame points at whichever structure is current when its energy is printed; with
            // positions still unread that is the initial one.
            m_frameStructure.push_back(static_cast<int>(m_structures.size()) - 1);
            // The next CELL_PARAMETERS or ATOMIC_POSITIONS block will start a new structure
            // instead of overwriting this one.
            m_bNewStep = true;
        }
        return;
    }
    if ((c >= '0' && c <= '9') || c == '.') return;
    const std::string_view text = line.substr(first);
    switch (text[0]) {
    case 't':
        // Lines without "!" also go into m_totalEnergies, so that series may hold more entries
        // than slEnergy.
        if (StartsWith(text, "total energy")) AddFirstNumber(m_out.m_totalEnergies, AfterFirst(text, "="));
        else if (StartsWith(text, "total magnetization       =") || StartsWith(text, "total magnetization ="))
            AddFirstNumber(m_out.m_totalMag, AfterFirst(text, "="));
        else if (StartsWith(text, "total   stress")) ReadStress(i);
        else if (StartsWith(text, "the Fermi energy is")) AddFirstNumber(m_out.m_fermiEnergy, AfterFirst(text, " is"));
        else if (StartsWith(text, "temperature")) {
            const std::string_view value = AfterFirst(text, "=");
            // "temperature" has 11 characters; the value is taken only when nothing but blanks
            // stands between the word and "=".
            if (TrimBlanks(text.substr(11, text.find('=') - 11)).empty()) AddFirstNumber(m_out.m_temperature, value);
        }
        return;
    case 'e':
        if (StartsWith(text, "estimated scf accuracy")) AddFirstNumber(m_out.m_scfAccuracy, AfterFirst(text, "<"));
        else if (StartsWith(text, "est. exchange err (dexx)")) AddFirstNumber(m_out.m_dexx, AfterFirst(text, "="));
        else if (StartsWith(text, "extrapolated charge")) {
            // Takes the last blank-separated token, so a unit or word earlier in the line is not
            // read as the charge.
            if (const auto v = FirstNumber(AfterLast(text, " "))) m_out.m_fcpCharges.push_back(*v);
        }
        return;
    case 'a':
        if (StartsWith(text, "absolute magnetization    =") || StartsWith(text, "absolute magnetization ="))
            AddFirstNumber(m_out.m_absMag, AfterFirst(text, "="));
        else if (StartsWith(text, "atom") && Contains(text, "magn:")) ReadMagn(text, i);
        return;
    case 's':
        if (StartsWith(text, "smearing contrib.")) {
            std::string value(TrimBlanks(AfterFirst(text, "=")));
            // The value is kept as text without its " Ry" suffix; GetSmearingContribRy parses it
            // later.
            if (value.ends_with(" Ry")) value.resize(value.size() - 3);
            m_out.m_smearingContrib = std::string(TrimBlanks(value));
        }
        return;
    case 'h':
        if (StartsWith(text, "highest occupied")) {
            if (const auto v = FirstNumber(AfterFirst(text, ":"))) m_out.m_highestOccupied.push_back(*v);
        }
        return;
    case 'k':
        if (StartsWith(text, "kinetic energy")) {
            m_out.m_bMD = true;
            AddFirstNumber(m_out.m_kineticEnergy, AfterFirst(text, "="));
        }
        return;
    case 'E':
        if (StartsWith(text, "Ekin + Etot")) AddFirstNumber(m_out.m_constOfMotion, AfterFirst(text, "="));
        return;
    case 'T':
        // Searched after "force =" rather than the first "=", which keeps the number even if text
        // before it changes.
        if (StartsWith(text, "Total force =")) AddFirstNumber(m_out.m_totalForce, AfterFirst(text, "force ="));
        else if (StartsWith(text, "Time step")) {
            if (const auto v = FirstNumber(AfterFirst(text, "="))) m_out.m_timeStep = *v;
        } else if (StartsWith(text, "This program is part of the open-source Quantum ESPRESSO")) m_out.bValid = true;
        return;
    case 'P':
        if (StartsWith(text, "Program PWSCF")) m_out.sProgName = "PWSCF";
        else if (StartsWith(text, "Program CP ")) m_out.sProgName = "CP";
        else if (StartsWith(text, "Program RISM1D")) m_out.sProgName = "RISM1D";
        return;
    case 'b':
        if (StartsWith(text, "bravais-lattice index")) {
            if (const auto v = FirstNumber(AfterFirst(text, "="))) m_out.ibrav = static_cast<int>(*v);
        }
        return;
    case 'c':
        if (StartsWith(text, "celldm(1)")) {
            // "celldm(1)=  12.000000  celldm(2)=..." splits at blanks into "celldm(1)=" and the value.
            if (m_out.celldm1 < 0) {
                if (const auto v = FirstNumber(AfterFirst(text, "="))) m_out.celldm1 = *v;
            }
        } else if (StartsWith(text, "crystal axes")) ReadCrystalAxes(i);
        return;
    case 'l':
        if (StartsWith(text, "lattice parameter (alat)")) {
            if (const auto v = FirstNumber(AfterFirst(text, "="))) m_alat = *v;
        }
        return;
    case 'n':
        if (StartsWith(text, "number of atoms/cell")) {
            if (const auto v = FirstNumber(AfterFirst(text, "="))) {
                // A count outside 0 to 1e8 is ignored so the int conversion cannot overflow; nAtom
                // keeps its earlier value.
                if (*v >= 0 && *v < 1e8) m_out.nAtom = static_cast<int>(*v);
            }
        }
        return;
    case 'C':
        if (StartsWith(text, "Cartesian axes")) ReadCartesianAxes(i);
        else if (StartsWith(text, "CELL_PARAMETERS")) ReadCellParameters(i);
        return;
    case 'A':
        if (StartsWith(text, "ATOMIC_POSITIONS")) ReadAtomicPositions(i);
        return;
    case 'F':
        if (StartsWith(text, "Forces acting on atoms")) ReadForces(i);
        else if (StartsWith(text, "FCP: Total Charge")) AddFirstNumber(m_out.m_fcpCharges, AfterFirst(text, "->"));
        return;
    case 'I':
        if (StartsWith(text, "Initial Total Charge")) {
            std::string digits;
            // Keeps only digits, "." and "-" from the rest of the line and parses them together,
            // so "=  0.50 e" gives 0.50.
            for (const char d : AfterFirst(text, "Charge"))
                if ((d >= '0' && d <= '9') || d == '.' || d == '-') digits += d;
            if (const auto v = ParseDouble(digits)) m_out.m_fcpCharges.push_back(*v);
        } else if (StartsWith(text, "Initial tot_charge")) {
            if (const auto v = FirstNumber(AfterLast(text, " "))) m_out.m_fcpCharges.push_back(*v);
        }
        return;
    case '-':
    case '>':
        if (Contains(text, "FCP optimiser activated") || Contains(text, "FCP Relaxation is activated") ||
            Contains(text, "FCP Dynamics is activated"))
            m_out.m_bFCP = true;
        return;
    case 'M':
        // Solvent file names and site counts are taken only inside the section opened by "1D-RISM
        // info".
        if (m_bRismInfo && StartsWith(text, "Molecule #") && Contains(text, " read from file:")) {
            m_out.m_rismFiles.emplace_back(TrimBlanks(AfterFirst(text, "read from file:")));
        } else if (StartsWith(text, "MD Simulation time step")) { // cp.x's
            if (const auto v = FirstNumber(AfterFirst(text, "="))) m_out.m_timeStep = *v;
        }
        return;
    case 'N':
        if (m_bRismInfo && StartsWith(text, "Number of atoms:")) {
            const std::optional<long long> n = ParseInt(TrimBlanks(AfterFirst(text, ":")));
            if (!n) {
                // A bad site count closes the RISM section and clears m_bRISM, so its later lines
                // are no longer read.
                Error("ERROR: Invalid format for number of sites for solvent", i);
                m_out.m_bRISM = false;
                m_bRismInfo = false;
            } else {
                m_out.m_rismSites.push_back(static_cast<int>(*n));
            }
        }
        return;
    default: break;
    }
    // While the RISM section is open, any unmatched line containing "bohr^-3" contributes its
    // first number as a solvent density.
    if (Contains(text, "1D-RISM info")) {
        m_out.m_bRISM = true;
        m_bRismInfo = true;
    } else if (m_bRismInfo && Contains(text, "bohr^-3")) {
        AddFirstNumber(m_out.m_rismDensities, text);
    }
}

// Reads the three vector rows below the heading in alat units; each row's numbers are the first
// three numeric tokens after its first "(".
void TPwoutParser::ReadCrystalAxes(size_t i)
{
    // Stops for good once ReadCartesianAxes has run, so only the header's cell sets the initial
    // structure.
    if (m_bInitialRead) return; // a final SCF prints its header again
    for (int k = 0; k < 3; ++k) {
        const size_t at = i + 1 + static_cast<size_t>(k);
        const std::optional<RVector3> v = at < Lines().size() ? ThreeNumbers(AfterFirst(Lines()[at], "(")) : std::nullopt;
        if (!v) {
            Error("ERROR: invalid format for crystal axes.", at);
            return;
        }
        m_out.m_cellInitAlat[static_cast<size_t>(k)] = *v;
        // The unscaled vectors are kept in m_cellInitAlat; the structure gets them in Å, scaled by
        // AlatInA.
        m_structures.front().cell[static_cast<size_t>(k)] = *v * AlatInA();
    }
    // Skips the heading and its three rows; on a bad row it returns early and the rows are read as
    // ordinary lines.
    m_skipTo = i + 4;
}

// Reads the initial positions, whose rows give the species as the second token and the alat
// coordinates inside "= (".
void TPwoutParser::ReadCartesianAxes(size_t i)
{
    if (m_bInitialRead) return;
    // Set before reading, so even a failed block is not retried at a later repeat of the heading.
    m_bInitialRead = true;
    // A blank line and the column heading come first.
    size_t at = i + 1;
    while (at < Lines().size() && (TrimBlanks(Lines()[at]).empty() || Contains(Lines()[at], "site n."))) ++at;
    RQEStructure& init = m_structures.front();
    // nAtom must already be known; with it still zero or negative no row is read and the initial
    // structure stays empty.
    for (int n = 0; n < m_out.nAtom; ++n, ++at) {
        const std::string_view line = at < Lines().size() ? std::string_view(Lines()[at]) : std::string_view{};
        const std::vector<std::string_view> tokens = SplitTokens(line);
        const std::optional<RVector3> v = ThreeNumbers(AfterFirst(line, "= ("));
        // One bad row discards every label and position read so far, leaving the initial structure
        // empty rather than partial.
        if (tokens.size() < 2 || !v) {
            Error("ERROR: invalid format for atomic positions.", at);
            init.labels.clear();
            init.positions.clear();
            return;
        }
        init.labels.emplace_back(tokens[1]);
        init.positions.push_back(*v * AlatInA());
    }
    m_out.slElem = init.labels;
    m_skipTo = at;
}

// The unit comes from inside the heading's parentheses; an unreadable unit or row leaves the
// current structure as it was.
void TPwoutParser::ReadCellParameters(size_t i)
{
    const std::string_view line = Lines()[i];
    std::string unit(TrimBlanks(AfterFirst(line, "(")));
    if (const size_t close = unit.find(')'); close != std::string::npos) unit.resize(close);
    // cp.x's bare matrix holds the vectors as columns.
    const bool byColumns = unit.empty() && IsCp();
    if (unit.empty()) unit = DefaultUnit();
    double scale = 1;
    if (StartsWith(unit, "alat")) {
        const std::optional<double> alat = FirstNumber(AfterFirst(unit, "="));
        // For "CELL_PARAMETERS (alat= 10.20000000)" the unit text is "alat= 10.20000000", so scale
        // is 10.2 bohr in Å; without "=" the header's alat is used.
        scale = (alat ? *alat : (m_alat > 0 ? m_alat : 1.0)) * Bohr();
    } else if (unit == "bohr") {
        scale = Bohr();
    } else if (unit != "angstrom") {
        Error("ERROR: invalid format for CELL_PARAMETERS.", i);
        return;
    }
    std::array<RVector3, 3> cell;
    for (int k = 0; k < 3; ++k) {
        const size_t at = i + 1 + static_cast<size_t>(k);
        const std::optional<RVector3> v = at < Lines().size() ? ThreeNumbers(Lines()[at]) : std::nullopt;
        if (!v) {
            Error("ERROR: invalid format for CELL_PARAMETERS.", at);
            return;
        }
        cell[static_cast<size_t>(k)] = *v * scale;
    }
    // Transposes so that cell[k] is again the k-th lattice vector, as the other units give it.
    if (byColumns) cell = {RVector3{cell[0].x, cell[1].x, cell[2].x}, RVector3{cell[0].y, cell[1].y, cell[2].y},
                           RVector3{cell[0].z, cell[1].z, cell[2].z}};
    m_out.bVariableCell = true;
    // The first cell block of a step copies the current structure, so atoms and labels carry over
    // until a positions block replaces them.
    if (m_bNewStep) {
        m_structures.push_back(Current());
        m_bNewStep = false;
    }
    Current().cell = cell;
    // Skips the heading and the three rows.
    m_skipTo = i + 4;
}

// Reads one step's positions into a copy of the current structure, keeping its cell, and converts
// every unit to Å.
void TPwoutParser::ReadAtomicPositions(size_t i)
{
    const std::string_view line = Lines()[i];
    std::string unit(TrimBlanks(AfterFirst(line, "ATOMIC_POSITIONS")));
    // Drops brackets so "(crystal)" and "{crystal}" both give "crystal".
    unit.erase(std::remove_if(unit.begin(), unit.end(), [](char ch) { return ch == '(' || ch == ')' || ch == '{' || ch == '}'; }),
               unit.end());
    unit = std::string(TrimBlanks(unit));
    if (unit.empty()) unit = DefaultUnit();
    if (unit != "bohr" && unit != "crystal" && unit != "angstrom" && unit != "alat") {
        Error("ERROR: unsupported unit for ATOMIC_POSITIONS.", i);
        return;
    }
    // cp.x prints no atom count: its block ends at a blank line.
    if (m_out.nAtom <= 0 && IsCp()) m_out.nAtom = static_cast<int>(BlockLength(i + 1));
    if (m_out.nAtom <= 0) {
        Error("ERROR: Failed to read elements of each atoms", i);
        return;
    }
    RQEStructure step = Current();
    step.labels.clear();
    step.positions.clear();
    step.optFlags.clear();
    // Unused for "crystal", which converts through the cell instead.
    const double scale = unit == "bohr" ? Bohr() : unit == "alat" ? AlatInA() : 1.0;
    size_t at = i + 1;
    bool hasFlags = false;
    for (int n = 0; n < m_out.nAtom; ++n, ++at) {
        const std::string_view atomLine = at < Lines().size() ? std::string_view(Lines()[at]) : std::string_view{};
        const std::vector<std::string_view> tokens = SplitTokens(atomLine);
        std::optional<RVector3> v;
        if (tokens.size() >= 4) {
            const auto x = ParseDouble(tokens[1]), y = ParseDouble(tokens[2]), z = ParseDouble(tokens[3]);
            if (x && y && z) v = RVector3{*x, *y, *z};
        }
        if (!v) {
            Error("ERROR: invalid format for atomic positions.", at);
            return;
        }
        step.labels.emplace_back(tokens[0]);
        // Crystal coordinates use step.cell, so a CELL_PARAMETERS block earlier in the same step
        // already applies here.
        step.positions.push_back(unit == "crystal" ? FromFractional(step.cell, *v) : *v * scale);
        // Atoms without flags are free.
        if (tokens.size() == 7) {
            hasFlags = true;
            step.optFlags.push_back({std::string(tokens[4]), std::string(tokens[5]), std::string(tokens[6])});
        } else {
            // Five or six tokens are not read as flags; the extra columns are only recorded in
            // bHasExtraPos.
            if (tokens.size() > 4) m_out.bHasExtraPos = true;
            step.optFlags.push_back({"1", "1", "1"});
        }
    }
    // When no atom carries flags the list is emptied, and an empty optFlags then means every atom
    // is free.
    if (hasFlags) m_out.bHasOptFlag = true;
    else step.optFlags.clear();
    // A failed row returned above before this point, so a broken block adds or changes no
    // structure.
    if (m_bNewStep) m_structures.push_back(std::move(step));
    else Current() = std::move(step);
    m_bNewStep = false;
    m_out.slElem = Current().labels;
    m_skipTo = at;
}

// Reads force rows until a blank line after the first force, a line without "force =", or nAtom
// forces; blank lines before the first row are skipped.
void TPwoutParser::ReadForces(size_t i)
{
    std::vector<RVector3> forces;
    size_t at = i + 1;
    for (; at < Lines().size() && static_cast<int>(forces.size()) < m_out.nAtom; ++at) {
        const std::string_view line = Lines()[at];
        if (TrimBlanks(line).empty()) {
            if (forces.empty()) continue;
            break;
        }
        if (!Contains(line, "force =")) break;
        const std::optional<RVector3> v = ThreeNumbers(AfterFirst(line, "force ="));
        if (!v) break;
        forces.push_back(*v);
    }
    // Only a complete set, one force per atom, is stored; a short block is dropped but its lines
    // are still skipped.
    if (static_cast<int>(forces.size()) == m_out.nAtom && !forces.empty()) m_out.m_forces.push_back(std::move(forces));
    m_skipTo = at;
}

// Each of the three rows below the heading gives its first three numbers, stored row-major so
// element (r, c) is at 3r + c.
void TPwoutParser::ReadStress(size_t i)
{
    std::array<double, 9> stress{};
    for (int k = 0; k < 3; ++k) {
        const size_t at = i + 1 + static_cast<size_t>(k);
        const std::optional<RVector3> v = at < Lines().size() ? ThreeNumbers(Lines()[at]) : std::nullopt;
        // An incomplete block leaves any earlier stress unchanged and records no pressure.
        if (!v) return;
        stress[static_cast<size_t>(3 * k)] = v->x;
        stress[static_cast<size_t>(3 * k + 1)] = v->y;
        stress[static_cast<size_t>(3 * k + 2)] = v->z;
    }
    m_out.m_stress = stress;
    // Pressure is recorded per stress block, so m_pressureKbar follows the steps that printed
    // stress.
    m_out.m_pressureKbar.push_back(m_out.GetPressKbar());
    m_skipTo = i + 4;
}

// "atom    1 (R=0.265)  charge=  3.3236  magn=  0.5026" (older: "magn:").
void TPwoutParser::ReadMagn(std::string_view line, size_t i)
{
    // The atom index is the second token; the moment is the first number after "magn:", the only
    // form ReadLine sends here.
    const std::vector<std::string_view> tokens = SplitTokens(line);
    if (tokens.size() < 2) {
        Error("ERROR: Invalid format (magn)", i);
        return;
    }
    const std::optional<long long> index = ParseInt(tokens[1]);
    const std::optional<double> value = FirstNumber(AfterFirst(line, "magn:"));
    if (!index || *index < 1) {
        Error("ERROR: Invalid format (magn index)", i);
        return;
    }
    if (!value) {
        Error("ERROR: Invalid format (magn)", i);
        return;
    }
    // Atom 1 starts a new list, so each printed set of moments becomes one entry in m_magnMoments.
    if (*index == 1 || m_out.m_magnMoments.empty()) m_out.m_magnMoments.emplace_back();
    m_out.m_magnMoments.back().push_back(*value);
}

} // namespace

// On a read failure the object is reset and only the error remains; otherwise it returns bValid,
// set only by the Quantum ESPRESSO banner line.
bool TQEPwout::Create(const std::string& fileName)
{
    // One read and one split: line by line the stream costs more than the parse.
    std::string text;
    if (!ReadWholeFile(fileName, text)) {
        *this = TQEPwout{};
        m_errors.push_back("Cannot open " + fileName);
        return false;
    }
    std::vector<std::string> lines;
    // Splits at "\n"; a final line without one is kept, and a trailing newline adds no empty line.
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        size_t length = end - start;
        // Drops one "\r" so files with Windows line ends match the same markers.
        if (length > 0 && text[start + length - 1] == '\r') --length;
        lines.emplace_back(text, start, length);
        start = end + 1;
    }
    CreateFromLines(std::move(lines));
    return bValid;
}

// Resets every field first, so nothing from an earlier file survives into this one.
void TQEPwout::CreateFromLines(std::vector<std::string> lines)
{
    *this = TQEPwout{};
    slContents = std::move(lines);
    TPwoutParser(*this, m_structures, m_frameStructure).Run();

    const size_t stop = slContents.size() > kStatusLines ? slContents.size() - kStatusLines : 0;
    for (size_t i = slContents.size(); i > stop; --i)
        if (IsStatusLine(slContents[i - 1])) {
            sStatusAnim = std::string(TrimBlanks(slContents[i - 1]));
            break;
        }
    // An MD run without a time step is reported and then treated as not MD, so summaries skip the
    // MD lines.
    if (m_bMD && m_timeStep <= 0) {
        m_errors.emplace_back("Failed to obtain delta t");
        m_bMD = false;
    }
    if (bValid && sProgName == "PWSCF" && ibrav < 0) m_errors.emplace_back("ERROR: failed to obtain ibrav");
    // Every structure needs the species and a position for each atom.
    const RQEStructure& init = m_structures.front();
    // Reported only while no step structure was added, because later steps can still give complete
    // positions.
    if (bValid && sProgName != "RISM1D" && nAtom > 0 && static_cast<int>(init.positions.size()) != nAtom &&
        m_structures.size() == 1)
        m_errors.emplace_back("ERROR: Failed to read elements of each atoms");
}

// One frame per "!" energy line; with none, a complete structure still counts as one frame.
int TQEPwout::GetNumFrame() const
{
    if (!GetLast()) return 0; // energies without a structure make no frames
    return m_frameStructure.empty() ? 1 : static_cast<int>(m_frameStructure.size());
}

// A frame's structure is returned only when its position count equals nAtom; otherwise the caller
// gets nullptr.
const RQEStructure* TQEPwout::GetFrame(int frame) const
{
    if (frame < 0) return nullptr;
    if (m_frameStructure.empty()) return frame == 0 ? GetLast() : nullptr;
    if (frame >= static_cast<int>(m_frameStructure.size())) return nullptr;
    const RQEStructure& s = m_structures[static_cast<size_t>(m_frameStructure[static_cast<size_t>(frame)])];
    return static_cast<int>(s.positions.size()) == nAtom && nAtom > 0 ? &s : nullptr;
}

// With energies present this is the last frame, which may be nullptr when that structure is
// incomplete.
const RQEStructure* TQEPwout::GetLast() const
{
    if (!m_frameStructure.empty()) return GetFrame(static_cast<int>(m_frameStructure.size()) - 1);
    // Before the first energy: the latest complete structure.
    for (auto s = m_structures.rbegin(); s != m_structures.rend(); ++s)
        if (nAtom > 0 && static_cast<int>(s->positions.size()) == nAtom) return &*s;
    return nullptr;
}

std::vector<RVector3> TQEPwout::GetPosInit() const
{
    // The initial structure, even when incomplete; it is empty if the header positions could not
    // be read.
    return m_structures.empty() ? std::vector<RVector3>{} : m_structures.front().positions;
}

std::vector<RVector3> TQEPwout::GetPos(int frame) const
{
    const RQEStructure* s = GetFrame(frame);
    return s ? s->positions : std::vector<RVector3>{};
}

std::vector<RVector3> TQEPwout::GetPosLast() const
{
    const RQEStructure* s = GetLast();
    return s ? s->positions : std::vector<RVector3>{};
}

std::array<RVector3, 3> TQEPwout::GetCellVecInit() const
{
    return m_structures.empty() ? std::array<RVector3, 3>{} : m_structures.front().cell;
}

std::array<RVector3, 3> TQEPwout::GetCellVec(int frame) const
{
    const RQEStructure* s = GetFrame(frame);
    return s ? s->cell : std::array<RVector3, 3>{};
}

std::array<RVector3, 3> TQEPwout::GetCellLast() const
{
    const RQEStructure* s = GetLast();
    // Falls back to the header cell rather than zero vectors.
    return s ? s->cell : GetCellVecInit();
}

double TQEPwout::GetCellCoef() { return DerivedConstants().bohrInA; }

// Writes the last complete structure as an ATOMIC_POSITIONS block in Å, with flags appended only
// for atoms that have them.
std::string TQEPwout::GetStrPosLast() const
{
    const RQEStructure* s = GetLast();
    if (!s) return {};
    std::string text = "ATOMIC_POSITIONS angstrom\n";
    char buf[160];
    for (size_t i = 0; i < s->positions.size(); ++i) {
        const RVector3& p = s->positions[i];
        std::snprintf(buf, sizeof buf, "%s %13.9f %13.9f %13.9f", s->labels[i].c_str(), p.x, p.y, p.z);
        text += buf;
        if (i < s->optFlags.size())
            text += " " + s->optFlags[i][0] + " " + s->optFlags[i][1] + " " + s->optFlags[i][2];
        text += "\n";
    }
    return text;
}

// cp.x runs always count as converged; otherwise the output must be valid and its status must not
// report failure.
bool TQEPwout::IsConverged() const
{
    if (sProgName == "CP") return true;
    return bValid && !Contains(sStatusAnim, "convergence NOT achieved after");
}

// "-15.84 Ry" loses everything from "Ry" and gives -15.84; text that still does not parse gives 0.
double TQEPwout::EnergyOf(const std::string& text)
{
    std::string value = text;
    if (const size_t at = value.find("Ry"); at != std::string::npos) value.erase(at);
    return ParseDouble(TrimBlanks(value)).value_or(0);
}

double TQEPwout::GetEnergyFinal() const { return slEnergy.empty() ? 0 : EnergyOf(slEnergy.back()); }

double TQEPwout::GetSmearingContribRy() const { return ParseDouble(TrimBlanks(m_smearingContrib)).value_or(0); }

double TQEPwout::GetStress(int i) const
{
    // 0 when no stress block was read or the index lies outside 0..8.
    if (!m_stress || i < 0 || i >= 9) return 0;
    return (*m_stress)[static_cast<size_t>(i)];
}

// Indices 0, 4 and 8 are the diagonal of the row-major tensor, so this is the mean normal stress
// in Ry/bohr^3.
double TQEPwout::GetPress() const { return (GetStress(0) + GetStress(4) + GetStress(8)) / 3.0; }

double TQEPwout::GetPressKbar() const { return GetPress() * kRyBohr3InKbar; }

// Lines for quantities never read are left out, and every collected error is listed at the end.
std::string TQEPwout::ShowSummary() const
{
    std::ostringstream s;
    s << "Program: " << (sProgName.empty() ? "unknown" : sProgName) << "\n";
    s << "Status: " << sStatusAnim << (IsConverged() ? "" : " (not converged)") << "\n";
    s << "Atoms: " << nAtom << ", ibrav: " << ibrav << ", ionic steps: " << GetNumFrame() << "\n";
    if (!slEnergy.empty()) s << "Final total energy: " << FormatFixed(GetEnergyFinal(), 8) << " Ry\n";
    if (!m_smearingContrib.empty()) s << "Smearing contribution: " << m_smearingContrib << " Ry\n";
    if (!m_totalForce.empty()) s << "Total force: " << FormatFixed(m_totalForce.back(), 6) << " Ry/bohr\n";
    if (!m_fermiEnergy.empty()) s << "Fermi energy: " << FormatFixed(m_fermiEnergy.back(), 4) << " eV\n";
    if (!m_highestOccupied.empty())
        s << "Highest occupied level: " << FormatFixed(m_highestOccupied.back(), 4) << " eV\n";
    if (!m_totalMag.empty()) s << "Total magnetization: " << FormatFixed(m_totalMag.back(), 2) << " Bohr mag/cell\n";
    if (m_stress) s << "Pressure: " << FormatFixed(GetPressKbar(), 2) << " kbar\n";
    if (m_bMD && !m_temperature.empty())
        s << "MD steps: " << m_temperature.size() << ", last temperature " << FormatFixed(m_temperature.back(), 2)
          << " K\n";
    for (const std::string& e : m_errors) s << e << "\n";
    return s.str();
}
