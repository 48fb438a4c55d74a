/*
 * Reads a GROMACS topology into normalised section lines and writes them back as one
 * self-contained .top text. ReadTop obtains the lines, from TGroTopPreprocessor or from the raw
 * file, and hands them to ReadLines. ReadLines resets the object and routes each data line,
 * through a table of section rules, to a list of TGroTop or of the latest molecule type. The
 * queries map a global atom index through the [ molecules ] rows and their counts onto [ atoms ]
 * lines and read fields by position.
 */
#include "mdbuild/GroTop.h"
#include "mdbuild/GroTopLine.h"
#include "mdbuild/GroTopPreprocess.h"
#include "fileio/TextRecords.h"
#include "jobs/Env.h"
#include "model/AtomicFile.h"
#include "model/Message.h"
#include "model/NumberText.h"

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <strings.h>
#include <unordered_map>

namespace fs = std::filesystem;

namespace {

// Where a section's data lines go and how many fields they need.
enum class ETarget {
    // The order matters: ReadLines uses target >= Atoms to find molecule sections. Atoms through
    // Settles must therefore stay after the type targets, and Kept and Ignored must stay last,
    // where they are excluded by name.
    Defaults, Molecules, Atomtypes, Bondtypes, Angletypes, Dihedraltypes,
    Moleculetype, Atoms, Bonds, Pairs, Angles, Dihedrals, PositionRestraints, Settles,
    Kept, Ignored,
};

// Inclusive bounds on the count of blank-separated fields; a data line outside them stops the
// whole read.
struct RSectionRule {
    const char* name;
    ETarget target;
    size_t minFields, maxFields;
};

// Stands for no upper limit on the field count.
constexpr size_t kAny = 1000000;

// Matched by exact lower-case name, first entry first. "system" lines are dropped because
// GetTopText writes its own [ system ].
constexpr RSectionRule kRules[] = {
    {"defaults", ETarget::Defaults, 0, kAny},
    {"molecules", ETarget::Molecules, 2, 2},
    {"atomtypes", ETarget::Atomtypes, 6, 8},
    {"bondtypes", ETarget::Bondtypes, 4, kAny},
    {"angletypes", ETarget::Angletypes, 5, kAny},
    {"dihedraltypes", ETarget::Dihedraltypes, 6, kAny},
    {"moleculetype", ETarget::Moleculetype, 2, 2},
    {"atoms", ETarget::Atoms, 6, kAny},
    {"bonds", ETarget::Bonds, 2, kAny},
    {"pairs", ETarget::Pairs, 2, kAny},
    {"angles", ETarget::Angles, 3, kAny},
    {"dihedrals", ETarget::Dihedrals, 4, kAny},
    {"position_restraints", ETarget::PositionRestraints, 5, 5},
    {"settles", ETarget::Settles, 4, 4},
    {"system", ETarget::Ignored, 0, kAny},
    // Interactions between molecules would need the whole system; not kept.
    {"intermolecular_interactions", ETarget::Ignored, 0, kAny},
};

RSectionRule RuleOf(const std::string& section)
{
    for (const RSectionRule& rule : kRules)
        if (section == rule.name) return rule;
    // A section not in the table is kept with no field bounds, so its lines pass through
    // unchanged.
    return {"", ETarget::Kept, 0, kAny};
}

// Sections of parameters shared by all molecules, as opposed to sections of
// one molecule type.
bool IsTypeSection(const std::string& section)
{
    // Only consulted for Kept sections: "pairtypes", for example, goes to OtherTypeSections, while
    // "exclusions" goes to the current molecule type.
    return section.ends_with("types") || section == "nonbond_params" || section == "implicit_genborn_params";
}

std::vector<std::string>* ListOf(ETarget target, TGroTop& top, TGroTopDefined* mol)
{
    switch (target) {
    case ETarget::Atomtypes: return &top.AtomtypeLines;
    case ETarget::Bondtypes: return &top.BondtypeLines;
    case ETarget::Angletypes: return &top.AngletypeLines;
    case ETarget::Dihedraltypes: return &top.DihedraltypeLines;
    default: break;
    }
    if (!mol) return nullptr;
    switch (target) {
    case ETarget::Atoms: return &mol->Atoms;
    case ETarget::Bonds: return &mol->Bonds;
    case ETarget::Pairs: return &mol->Pairs;
    case ETarget::Angles: return &mol->Angles;
    case ETarget::Dihedrals: return &mol->Dihedrals;
    case ETarget::PositionRestraints: return &mol->PositionRestraints;
    case ETarget::Settles: return &mol->Settles;
    default: return nullptr;
    }
}

std::vector<std::string>& KeptSection(std::vector<RGroTopSection>& sections, const std::string& name)
{
    // Consecutive lines of one section share an entry. For example, [ exclusions ], [
    // virtual_sites3 ], [ exclusions ] yields three entries.
    if (sections.empty() || sections.back().m_name != name) sections.push_back({name, {}});
    return sections.back().m_lines;
}

std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        // Tabs become blanks so fields are separated by one kind of character; getline has already
        // removed the newline.
        std::replace(line.begin(), line.end(), '\t', ' ');
        lines.push_back(std::move(line));
    }
    return lines;
}

double FieldNumber(const std::vector<std::string>& fields, size_t i)
{
    // A missing or unparsable field counts as 0, so an atom line without a charge adds nothing to
    // a total.
    if (i >= fields.size()) return 0.0;
    return ParseDouble(fields[i]).value_or(0.0);
}

void AppendSection(std::string& out, const std::string& header, const char* comment,
                   const std::vector<std::string>& lines)
{
    // An empty list writes nothing, not even its header, so sections absent from the input stay
    // absent.
    if (lines.empty()) return;
    out += "[ " + header + " ]\n";
    if (comment) out += std::string(comment) + "\n";
    for (const std::string& line : lines) out += line + "\n";
    out += "\n";
}

} // namespace

std::string TGroTopDefined::GetName() const
{
    // Empty when no moleculetype line was read.
    const std::vector<std::string> fields = TopFields(MoleculetypeLine);
    return fields.empty() ? std::string() : fields.front();
}

double TGroTopDefined::GetTotalCharge() const
{
    double total = 0.0;
    // Field 6 of an [ atoms ] line is the charge, after nr, type, resnr, residue, atom and cgnr.
    for (const std::string& line : Atoms) total += FieldNumber(TopFields(line), 6);
    return total;
}

bool TGroTop::ReadTop(const std::string& fileName, const std::vector<std::string>& predefined)
{
    std::error_code ec;
    // A missing file is reported before the preprocessor is run.
    if (!fs::is_regular_file(fileName, ec)) {
        ShowMessage("ERROR: Topology file " + fileName + " was not found.", EMsgType::Error);
        return false;
    }
    std::vector<std::string> lines;
    if (TGroTopPreprocessor::Process(fileName, predefined, lines)) {
        // The expanded copy is kept for the user to look at.
        const std::string tmp = TEnv::GetTmpPath().empty() ? fs::temp_directory_path().string() : TEnv::GetTmpPath();
        std::string text;
        for (const std::string& line : lines) text += line + "\n";
        WriteFileAtomically((fs::path(tmp) / (fs::path(fileName).stem().string() + "_extract.top")).string(), text);
    } else {
        try {
            // WholeFile reports unreadable text by throwing RFormatError, which becomes the
            // message.
            lines = SplitLines(WholeFile(fileName));
        } catch (const RFormatError& e) {
            ShowMessage(std::string("ERROR: ") + e.what(), EMsgType::Error);
            return false;
        }
    }
    return ReadLines(lines, fileName);
}

bool TGroTop::ReadLines(const std::vector<std::string>& lines, const std::string& fileName)
{
    *this = TGroTop{};
    FileName = fileName;
    std::string section;
    RSectionRule rule{"", ETarget::Ignored, 0, kAny};
    for (const std::string& raw : lines) {
        // Tested on the raw line, before normalisation strips comments. The name is the trimmed
        // text after the last colon, or empty without a colon.
        if (raw.find(kForceFieldMarker) != std::string::npos) {
            const size_t colon = raw.rfind(':');
            ForceFieldName = std::string(TrimBlanks(colon == std::string::npos ? "" : raw.substr(colon + 1)));
            continue;
        }
        const std::string line = NormaliseTopLine(raw);
        // Directive lines beginning with '#' are skipped.
        if (line.empty() || line[0] == '#') continue;
        if (line.front() == '[' && line.back() == ']') {
            section = std::string(TrimBlanks(std::string_view(line).substr(1, line.size() - 2)));
            // Lower-cased so that "[ Atoms ]" matches the rule for "atoms".
            std::transform(section.begin(), section.end(), section.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            rule = RuleOf(section);
            // Each [ moleculetype ] header opens a new entry, and the sections that follow attach
            // to it through Moleculetypes.back().
            if (rule.target == ETarget::Moleculetype) Moleculetypes.emplace_back();
            continue;
        }
        TGroTopDefined* mol = Moleculetypes.empty() ? nullptr : &Moleculetypes.back();
        const std::vector<std::string> fields = TopFields(line);
        std::vector<std::string>* list = ListOf(rule.target, *this, mol);
        // Sections of a molecule type need one opened before them.
        const bool needsMolecule = rule.target == ETarget::Moleculetype || rule.target >= ETarget::Atoms;
        // Kept also compares above Atoms, so it is excluded here. An [ atoms ] line before any [
        // moleculetype ] fails with the format message.
        const bool lacksMolecule = needsMolecule && rule.target != ETarget::Kept && rule.target != ETarget::Ignored && !mol;
        // Lines before the first header fall under the initial Ignored rule with bounds 0..kAny,
        // so they pass this test and are skipped.
        if (fields.size() < rule.minFields || fields.size() > rule.maxFields || lacksMolecule) {
            ShowMessage("ERROR: wrong format [" + section + "](" + line + ") in " + fileName, EMsgType::Error);
            return false;
        }
        switch (rule.target) {
        case ETarget::Defaults: Defaults = line; break;
        case ETarget::Molecules: {
            const std::optional<long long> count = ParseInt(fields[1]);
            MoleculeNamesUsed.Add(fields[0]);
            // An unparsable count, or one outside 0..1000000000, is stored as 999. The two groups
            // stay parallel by index.
            MoleculeCountsUsed.Add(count && *count >= 0 && *count <= 1000000000 ? static_cast<int>(*count) : 999);
            break;
        }
        case ETarget::Moleculetype: mol->MoleculetypeLine = line; break;
        case ETarget::Atomtypes: {
            // A type named again replaces its earlier line.
            const auto same = std::find_if(AtomtypeLines.begin(), AtomtypeLines.end(), [&](const std::string& l) {
                // Compares type names; front() is present because atomtypes lines need at least 6
                // fields. A repeated name replaces the earlier line in place, so the type keeps
                // its first position.
                return TopFields(l).front() == fields.front();
            });
            if (same != AtomtypeLines.end())
                *same = line;
            else
                AtomtypeLines.push_back(line);
            break;
        }
        case ETarget::Kept:
            if (IsTypeSection(section))
                KeptSection(OtherTypeSections, section).push_back(line);
            else if (mol)
                KeptSection(mol->OtherSections, section).push_back(line);
            break;
        case ETarget::Ignored: break;
        // The list is non-null here: type lists always exist, and molecule lines without a
        // molecule were rejected above.
        default: list->push_back(line); break;
        }
    }
    Loaded = true;
    return true;
}

std::string TGroTop::GetTopText() const
{
    // Order: defaults, type sections, kept type sections, then each molecule type, then [ system ]
    // and [ molecules ]. The defaults header is written even when Defaults is empty.
    std::string out = "[ defaults ]\n" + Defaults + "\n\n";
    AppendSection(out, "atomtypes", ";name   at.num     mass     charge   ptype   sigma         epsilon       Amb",
                  AtomtypeLines);
    AppendSection(out, "bondtypes", "; i j func b0 kb", BondtypeLines);
    AppendSection(out, "angletypes", "; i j k func th0 cth", AngletypeLines);
    AppendSection(out, "dihedraltypes", "; i j k l func phi0 cp mult", DihedraltypeLines);
    for (const RGroTopSection& s : OtherTypeSections) AppendSection(out, s.m_name, nullptr, s.m_lines);
    for (const TGroTopDefined& mol : Moleculetypes) {
        if (!mol.MoleculetypeLine.empty())
            out += "[ moleculetype ]\n;name            nrexcl\n" + mol.MoleculetypeLine + "\n\n";
        AppendSection(out, "atoms", ";   nr  type  resi  res  atom  cgnr     charge      mass       ; qtot   bond_type",
                      mol.Atoms);
        AppendSection(out, "bonds", ";   ai     aj funct   r             k", mol.Bonds);
        AppendSection(out, "pairs", ";   ai     aj funct", mol.Pairs);
        AppendSection(out, "angles", ";   ai     aj     ak    funct   theta         cth", mol.Angles);
        AppendSection(out, "dihedrals", nullptr, mol.Dihedrals);
        AppendSection(out, "position_restraints", nullptr, mol.PositionRestraints);
        AppendSection(out, "settles", nullptr, mol.Settles);
        for (const RGroTopSection& s : mol.OtherSections) AppendSection(out, s.m_name, nullptr, s.m_lines);
    }
    // [ system ] gets a fixed title, since the input's system lines were not kept.
    out += "[ system ]\ngenerated by Zelvane V" ZELVANE_VERSION "\n\n[ molecules ]\n";
    for (int i = 0; i < MoleculeNamesUsed.GetCount(); ++i)
        out += MoleculeNamesUsed[i] + " " + std::to_string(MoleculeCountsUsed[i]) + "\n";
    return out;
}

bool TGroTop::WriteTop(const std::string& fileName) const
{
    if (WriteFileAtomically(fileName, GetTopText())) return true;
    ShowMessage("ERROR: Failed to save " + fileName, EMsgType::Error);
    return false;
}

std::string TGroTop::GetStrDefaults(const std::string& forceFieldName)
{
    // The fields are those of a [ defaults ] line: nbfunc, comb-rule, gen-pairs, fudgeLJ, fudgeQQ.
    if (forceFieldName == "dreiding") return "1 2 yes 1 1";
    if (forceFieldName == "uff") return "1 3 yes 1 1";
    if (forceFieldName == "amber03") return "1 2 yes 0.5 0.8333";
    if (forceFieldName == "oplsaa") return "1 3 yes 0.5 0.5";
    return {};
}

const TGroTopDefined* TGroTop::FindMoleculetype(const std::string& name) const
{
    // An exact match is preferred, so types differing only in case, such as "SOL" and "sol", each
    // resolve to themselves.
    for (const TGroTopDefined& mol : Moleculetypes)
        if (mol.GetName() == name) return &mol;
    // grompp matches molecule names without regard to case.
    for (const TGroTopDefined& mol : Moleculetypes)
        if (strcasecmp(mol.GetName().c_str(), name.c_str()) == 0) return &mol;
    return nullptr;
}

long long TGroTop::GetNumAtomUsedTotal() const
{
    long long total = 0;
    for (int i = 0; i < MoleculeNamesUsed.GetCount(); ++i)
        if (const TGroTopDefined* mol = FindMoleculetype(MoleculeNamesUsed[i]))
            total += static_cast<long long>(mol->Atoms.size()) * MoleculeCountsUsed[i];
    return total;
}

long long TGroTop::GetNumBondUsedTotal() const
{
    long long total = 0;
    for (int i = 0; i < MoleculeNamesUsed.GetCount(); ++i)
        if (const TGroTopDefined* mol = FindMoleculetype(MoleculeNamesUsed[i]))
            total += static_cast<long long>(mol->Bonds.size()) * MoleculeCountsUsed[i];
    return total;
}

double TGroTop::GetTotalChargeUsed() const
{
    double total = 0.0;
    for (int i = 0; i < MoleculeNamesUsed.GetCount(); ++i)
        if (const TGroTopDefined* mol = FindMoleculetype(MoleculeNamesUsed[i]))
            total += mol->GetTotalCharge() * MoleculeCountsUsed[i];
    return total;
}

std::vector<std::string> TGroTop::AtomFieldsOf(long long idx) const
{
    if (idx < 0) return {};
    for (int i = 0; i < MoleculeNamesUsed.GetCount(); ++i) {
        const TGroTopDefined* mol = FindMoleculetype(MoleculeNamesUsed[i]);
        const long long n = mol ? static_cast<long long>(mol->Atoms.size()) : 0;
        if (idx < n * MoleculeCountsUsed[i]) return TopFields(mol->Atoms[idx % n]);
        idx -= n * MoleculeCountsUsed[i];
    }
    return {};
}

std::string TGroTop::IdxAtomGlobalToMoleName(long long idx) const
{
    if (idx < 0) return {};
    for (int i = 0; i < MoleculeNamesUsed.GetCount(); ++i) {
        const TGroTopDefined* mol = FindMoleculetype(MoleculeNamesUsed[i]);
        const long long n = mol ? static_cast<long long>(mol->Atoms.size()) * MoleculeCountsUsed[i] : 0;
        // The same walk as AtomFieldsOf, returning the row's name.
        if (idx < n) return MoleculeNamesUsed[i];
        idx -= n;
    }
    return {};
}

std::string TGroTop::IdxAtomGlobalToAtomName(long long idx) const
{
    const std::vector<std::string> fields = AtomFieldsOf(idx);
    // Field 4 of an atom line is the atom name, and field 1 is its type.
    return fields.size() > 4 ? fields[4] : std::string();
}

std::string TGroTop::IdxAtomGlobalToAtomType(long long idx) const
{
    const std::vector<std::string> fields = AtomFieldsOf(idx);
    return fields.size() > 1 ? fields[1] : std::string();
}

double TGroTop::IdxAtomGlobalToCharge(long long idx) const { return FieldNumber(AtomFieldsOf(idx), 6); }

double TGroTop::AtomTypeField(int idx, int fromEnd) const
{
    if (idx < 0 || idx >= static_cast<int>(AtomtypeLines.size())) return 0.0;
    const std::vector<std::string> fields = TopFields(AtomtypeLines[idx]);
    // fromEnd 1 is the last field. Atomtypes lines vary from 6 to 8 fields at the front, so
    // counting from the end finds sigma and epsilon. Example: "CT 6 12.01 0.0 A 0.34 0.45" with
    // fromEnd 2 gives index 5, 0.34.
    return fields.size() >= static_cast<size_t>(fromEnd) ? FieldNumber(fields, fields.size() - fromEnd) : 0.0;
}

double TGroTop::IdxAtomTypeToSig(int idx) const { return AtomTypeField(idx, 2); }
double TGroTop::IdxAtomTypeToEps(int idx) const { return AtomTypeField(idx, 1); }

std::vector<double> TGroTop::GetMassList() const
{
    // Type lines count fields from the end: ... mass charge ptype sigma epsilon.
    std::unordered_map<std::string, double> typeMass;
    for (int i = 0; i < static_cast<int>(AtomtypeLines.size()); ++i)
        typeMass[TopFields(AtomtypeLines[i]).front()] = AtomTypeField(i, 5);
    std::vector<double> masses;
    for (int i = 0; i < MoleculeNamesUsed.GetCount(); ++i) {
        const TGroTopDefined* mol = FindMoleculetype(MoleculeNamesUsed[i]);
        if (!mol) continue;
        std::vector<double> one;
        for (const std::string& line : mol->Atoms) {
            const std::vector<std::string> fields = TopFields(line);
            const auto type = typeMass.find(fields[1]);
            // fields[1] exists because atom lines need 6 fields. An eighth field is the line's own
            // mass; otherwise the type's mass is used, and 0 for an unknown type.
            one.push_back(fields.size() > 7 ? FieldNumber(fields, 7) : type != typeMass.end() ? type->second : 0.0);
        }
        // Copies are appended in row order, matching the global index walk; rows without a type
        // add no atoms there either.
        for (int k = 0; k < MoleculeCountsUsed[i]; ++k) masses.insert(masses.end(), one.begin(), one.end());
    }
    return masses;
}

std::vector<double> TGroTop::GetListCharge() const
{
    std::vector<double> charges;
    for (int i = 0; i < MoleculeNamesUsed.GetCount(); ++i) {
        const TGroTopDefined* mol = FindMoleculetype(MoleculeNamesUsed[i]);
        if (!mol) continue;
        std::vector<double> one;
        // The same layout as GetMassList, with the charge from field 6 of each atom line.
        for (const std::string& line : mol->Atoms) one.push_back(FieldNumber(TopFields(line), 6));
        for (int k = 0; k < MoleculeCountsUsed[i]; ++k) charges.insert(charges.end(), one.begin(), one.end());
    }
    return charges;
}
