// Reading MOL2: one molecule from its lines, and files of several molecules.
#include "fileio/Mol.h"
#include "fileio/Mol2.h"
#include "fileio/TextRecords.h"
#include "model/AtomParam.h"
#include "model/NumberText.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>

namespace {

// Prefix of every section header; the rest of the line names the section.
constexpr std::string_view kSectionTag = "@<TRIPOS>";
// Animation labels are cut to this many characters.
constexpr size_t kLabelLength = 100;

using TSections = std::map<std::string, std::vector<std::string>, std::less<>>;

bool IsDigits(std::string_view s) { return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos; }

// Trimmed lines by section; the first line of a section is its tag.
TSections Sections(const std::vector<std::string>& lines)
{
    TSections sections;
    // Null until the first tag, so lines before it are dropped.
    std::vector<std::string>* body = nullptr;
    for (const std::string& raw : lines) {
        const std::string_view line = TrimBlanks(raw);
        if (line.starts_with(kSectionTag)) {
            // A repeated section tag clears the earlier body, so the last section of that name
            // wins; the tag line itself is not stored.
            body = &sections[std::string(line.substr(kSectionTag.size()))];
            body->clear();
        } else if (body) {
            body->emplace_back(line);
        }
    }
    return sections;
}

// Throws with the section named, so a missing MOLECULE, ATOM or BOND section stops the read before
// any parsing.
const std::vector<std::string>& Required(const TSections& sections, const std::string& name)
{
    const auto it = sections.find(name);
    if (it == sections.end()) throw RFormatError(std::string(kSectionTag) + name + " line not found.");
    return it->second;
}

// The data lines of a section: blank and comment lines are skipped.
std::vector<std::string_view> DataLines(const std::vector<std::string>& body)
{
    // The views point into body, which must outlive the result.
    std::vector<std::string_view> data;
    for (const std::string& line : body)
        if (!line.empty() && line.front() != '#') data.emplace_back(line);
    return data;
}

void ReadMolecule(const std::vector<std::string>& body, TMainModel& model, long long& atoms, long long& bonds)
{
    // Needs the molecule name line and the counts line.
    if (body.size() < 2) throw RFormatError("@<TRIPOS>MOLECULE holds no counts line.");
    model.m_sample = body[0];
    const std::vector<std::string_view> counts = SplitTokens(body[1]);
    // A missing count reads as 0.
    atoms = counts.empty() ? 0 : IntegerOf(counts[0], body[1]);
    bonds = counts.size() < 2 ? 0 : IntegerOf(counts[1], body[1]);
    if (atoms < 0 || bonds < 0) throw RFormatError("Negative counts in @<TRIPOS>MOLECULE: " + QuotedLine(body[1]));
    // From the third line on, a line equal to one of these charge names sets the flags, and both
    // flags can end up set.
    for (size_t k = 2; k < body.size(); ++k) {
        if (body[k] == "USER_CHARGES" || body[k] == "bcc" || body[k] == "gas") model.m_bHasChargeUser = true;
        if (body[k] == "resp") model.m_bHasChargeESP = true;
    }
}

bool HasResidues(const TSections& sections)
{
    const auto it = sections.find("SUBSTRUCTURE");
    if (it == sections.end()) return false;
    const std::vector<std::string_view> lines = DataLines(it->second);
    // Several substructures always count as residues; a lone one counts unless its second token is
    // "UNK".
    if (lines.size() > 1) return true;
    if (lines.size() != 1) return false;
    const std::vector<std::string_view> t = SplitTokens(lines[0]);
    return !(t.size() >= 2 && t[1] == "UNK");
}

// "D", "D1", "D12": deuterium when the table has it.
bool NamesDeuterium(std::string_view name)
{
    // Matches "D" or "D" followed only by digits, so "DA" does not match; callers apply it only to
    // atoms whose type gives hydrogen.
    return name.starts_with('D') && (name.size() == 1 || IsDigits(name.substr(1))) &&
           TAtomParam::GetIndexFromElement("D") >= 0;
}

// What a SYBYL type says of the charge: N.4 is a cation; an O.co2 oxygen is
// taken as the anion until its bonds say otherwise (KeepAnionicOxygens).
int ChargeOfType(std::string_view type)
{
    // Case-insensitive, so "o.co2" counts as well.
    const std::string upper = UpperCase(type);
    if (upper == "N.4") return 1;
    return upper == "O.CO2" ? -1 : 0;
}

void ReadAtoms(const std::vector<std::string>& body, long long count, TMainModel& model)
{
    const std::vector<std::string_view> lines = DataLines(body);
    // Fewer data lines than announced throws; extra lines are ignored.
    if (static_cast<long long>(lines.size()) < count)
        throw RFormatError("@<TRIPOS>ATOM holds " + std::to_string(lines.size()) + " atoms, " + std::to_string(count) +
                           " announced.");
    // The flags come from ReadMolecule, which must run before this.
    const bool hasCharge = model.m_bHasChargeUser || model.m_bHasChargeESP;
    model.m_Atoms.Reserve(static_cast<int>(count));
    for (long long i = 0; i < count; ++i) {
        const std::string_view line = lines[static_cast<size_t>(i)];
        const std::vector<std::string_view> t = SplitTokens(line);
        // Needs id, name, three coordinates and the SYBYL type.
        if (t.size() < 6) throw RFormatError("Invalid line in @<TRIPOS>ATOM\n" + std::string(line));
        std::string element = TMol2::GetAtomTypeMol2(std::string(t[5]));
        if (element == "H" && NamesDeuterium(t[1])) element = "D";
        RAtom atom = RAtom::Create(element, NumberOf(t[2], line), NumberOf(t[3], line), NumberOf(t[4], line));
        atom.m_iFormalCharge = static_cast<int8_t>(ChargeOfType(t[5]));
        // m_bPDB comes from HasResidues and must be set beforehand; the substructure id is then
        // required and must fit int32.
        if (model.m_bPDB) {
            if (t.size() < 7 || !ParseInt(t[6]) || *ParseInt(t[6]) < INT32_MIN || *ParseInt(t[6]) > INT32_MAX)
                throw RFormatError("Invalid substucture ID in @<TRIPOS>ATOM\n" + std::string(line));
            atom.m_residueSeq = static_cast<int32_t>(*ParseInt(t[6]));
            if (t.size() > 7) atom.m_residue = t[7];
            atom.m_name = t[1];
        }
        // The ninth token holds the charge; with both flags set, the same value goes to both
        // fields.
        if (hasCharge && t.size() > 8) {
            const double charge = NumberOf(t[8], line);
            if (model.m_bHasChargeUser) atom.m_dChargeUser = charge;
            if (model.m_bHasChargeESP) atom.m_dChargeESP = charge;
        }
        model.m_Atoms.Add(atom);
    }
}

void ReadBonds(const std::vector<std::string>& body, long long count, TMainModel& model)
{
    const std::vector<std::string_view> lines = DataLines(body);
    if (static_cast<long long>(lines.size()) < count)
        throw RFormatError("@<TRIPOS>BOND holds " + std::to_string(lines.size()) + " bonds, " + std::to_string(count) +
                           " announced.");
    model.m_Bonds.Reserve(static_cast<int>(count));
    for (long long j = 0; j < count; ++j) {
        const std::string_view line = lines[static_cast<size_t>(j)];
        const std::vector<std::string_view> t = SplitTokens(line);
        if (t.size() < 4) throw RFormatError("Invalid line in @<TRIPOS>BOND\n" + std::string(line));
        // Any other type code, such as "am", becomes single.
        const EBondType type = t[3] == "2"    ? BOND_DOUBLE
                               : t[3] == "3"  ? BOND_TRIPLE
                               : t[3] == "ar" ? BOND_CONJUGATE
                                              : BOND_SINGLE;
        // Origin and target are checked against the atoms already read, so ReadAtoms must run
        // first.
        model.m_Bonds.Add(RBond::Create(AtomIndexOf(t[1], model.GetAtomCount(), line),
                                        AtomIndexOf(t[2], model.GetAtomCount(), line), type));
    }
}

// Of the two O.co2 oxygens of a carboxylate (or those of a phosphate) the
// charged ones carry a single bond and no hydrogen; delocalised ("ar") or
// double bonds and protonated oxygens are neutral.
void KeepAnionicOxygens(TMainModel& model)
{
    for (const RBond& b : model.m_Bonds)
        for (const auto& [self, other] : {std::pair{b.m_iAtom1, b.m_iAtom2}, std::pair{b.m_iAtom2, b.m_iAtom1}}) {
            RAtom& atom = model.m_Atoms[self];
            // Any negative formal charge (here only O.co2 gets one) is cleared by one non-single
            // bond or one bond to hydrogen. In C(=O)O with bonds "2" and "1", the double-bonded O
            // drops to 0 and the other keeps -1; with two "ar" bonds, both drop to 0.
            if (atom.m_iFormalCharge < 0 && (b.m_type != BOND_SINGLE || model.m_Atoms[other].IsHydrogen()))
                atom.m_iFormalCharge = 0;
        }
}

void ReadCrysin(const TSections& sections, TMainModel& model)
{
    const auto it = sections.find("CRYSIN");
    if (it == sections.end()) return;
    const std::vector<std::string_view> lines = DataLines(it->second);
    if (lines.empty()) return;
    // Only the first data line counts; its first six numbers are passed in order, and further
    // tokens are ignored.
    const std::vector<std::string_view> t = SplitTokens(lines[0]);
    if (t.size() < 6) throw RFormatError("Invalid line in @<TRIPOS>CRYSIN\n" + std::string(lines[0]));
    double v[6];
    for (size_t k = 0; k < 6; ++k) v[k] = NumberOf(t[k], lines[0]);
    model.m_Cell.SetLengthAngles(v[0], v[1], v[2], v[3], v[4], v[5]);
}

EBoundary BoundaryOf(std::string_view flag)
{
    if (flag == "p") return BOUNDARY_PERIODIC;
    if (flag == "f") return BOUNDARY_FIXED;
    // Any other flag means no boundary.
    return BOUNDARY_NONE;
}

void ReadComments(const TSections& sections, TMainModel& model)
{
    const auto it = sections.find("COMMENT");
    if (it == sections.end()) return;
    const std::vector<std::string>& lines = it->second;
    // Throws when a keyword's block runs past the end of the section.
    const auto lineAt = [&](size_t k) -> const std::string& {
        if (k >= lines.size()) throw RFormatError("@<TRIPOS>COMMENT ends too early.");
        return lines[k];
    };
    // The blocks advance k themselves, so their lines are not read again as keywords.
    for (size_t k = 0; k < lines.size(); ++k) {
        const std::vector<std::string_view> t = SplitTokens(lines[k]);
        if (t.empty()) continue;
        // Three lines follow, one per axis: boundary flag, origin coordinate of that axis, then
        // the axis vector.
        if (t[0] == "ZV_BOX") {
            for (int axis = 0; axis < 3; ++axis) {
                const std::string& line = lineAt(++k);
                const std::vector<std::string_view> f = SplitTokens(line);
                if (f.size() < 5) throw RFormatError("Invalid ZV_BOX line in @<TRIPOS>COMMENT\n" + line);
                model.m_Cell.m_boundary[static_cast<size_t>(axis)] = BoundaryOf(f[0]);
                model.m_Cell.m_origin.SetXYZ(axis, NumberOf(f[1], line));
                model.m_Cell.m_vector[static_cast<size_t>(axis)] = {NumberOf(f[2], line), NumberOf(f[3], line),
                                                                    NumberOf(f[4], line)};
            }
            // Set only after all three axes parse; a throw discards the whole model in
            // ReadMol2Lines anyway.
            model.m_Cell.m_bExist = true;
        } else if (t[0] == "ZV_BACKBONE") {
            const long long n = t.size() > 1 ? IntegerOf(t[1], lines[k]) : 0;
            if (n < 0) throw RFormatError("Invalid ZV_BACKBONE count\n" + lines[k]);
            // A later ZV_BACKBONE replaces the list rather than extending it.
            model.m_iPolymerBackbone.DeleteAll();
            for (long long m = 0; m < n; ++m) {
                const std::string& line = lineAt(++k);
                // Each line holds one atom number, checked against the atoms read, so this must
                // follow ReadAtoms.
                model.m_iPolymerBackbone.Add(AtomIndexOf(line, model.GetAtomCount(), line));
            }
        }
    }
}

void ReadAnimation(const std::string& fName, TGroup<TMainModel>& models, RFrameAnimation* animSetting)
{
    // Molecules collect here and reach models only after the whole file parses, so a throw leaves
    // models as they were.
    TGroup<TMainModel> read;
    std::vector<std::string> molecule;
    const auto flush = [&] {
        if (molecule.empty()) return;
        TMainModel model;
        ReadMol2Lines(molecule, model);
        model.SetFilePath(fName);
        read.Items().push_back(std::move(model));
        molecule.clear();
    };
    const bool opened = ForEachLine(fName, "Reading " + fName, [&](std::string& line) {
        // A MOLECULE tag closes the previous molecule; lines before the first tag are dropped.
        if (TrimBlanks(line) == "@<TRIPOS>MOLECULE") flush();
        if (!molecule.empty() || TrimBlanks(line) == "@<TRIPOS>MOLECULE") molecule.push_back(std::move(line));
        return true;
    });
    if (!opened) throw RFormatError("ERROR: Cannot read " + fName);
    // The last molecule has no following tag to close it.
    flush();
    // Labels read "<frame number> <molecule name>", so the third frame reads "3 " plus its name,
    // cut to kLabelLength; animSetting is untouched when the file holds no molecule.
    if (animSetting && !read.Empty()) {
        RFrameAnimation setting;
        setting.m_bLoaded = true;
        setting.m_sourceKind = "MOL2";
        for (int k = 0; k < read.GetCount(); ++k)
            setting.m_labels.push_back((std::to_string(k + 1) + " " + read[k].m_sample).substr(0, kLabelLength));
        *animSetting = std::move(setting);
    }
    // Appends to whatever models already holds.
    for (TMainModel& model : read) models.Items().push_back(std::move(model));
}

TMainModel FirstMolecule(const std::string& fName)
{
    TGroup<TMainModel> models;
    try {
        // Parses the whole file even though only the first molecule is used.
        ReadAnimation(fName, models, nullptr);
    } catch (const RFormatError&) {
        // A malformed or unreadable file gives an empty model, so the callers below return 0,
        // empty or the empty model's values.
        return {};
    }
    return models.Empty() ? TMainModel() : models[0];
}

} // namespace

void ReadMol2Lines(const std::vector<std::string>& lines, TMainModel& model)
{
    const TSections sections = Sections(lines);
    // All three required sections are checked before anything is parsed.
    const std::vector<std::string>& molecule = Required(sections, "MOLECULE");
    const std::vector<std::string>& atoms = Required(sections, "ATOM");
    const std::vector<std::string>& bonds = Required(sections, "BOND");
    TMainModel read;
    long long atomCount = 0, bondCount = 0;
    // The order matters: counts and charge flags come first, residues before atoms, atoms before
    // bonds, and bonds before the oxygen pass; COMMENT needs the atom count.
    ReadMolecule(molecule, read, atomCount, bondCount);
    read.m_bPDB = HasResidues(sections);
    ReadAtoms(atoms, atomCount, read);
    ReadBonds(bonds, bondCount, read);
    KeepAnionicOxygens(read);
    ReadCrysin(sections, read);
    ReadComments(sections, read);
    model = std::move(read);
}

// Throws on malformed text and leaves *this unchanged.
void TMainModel::ReadMol2String(const std::string& str) { ReadMol2Lines(SplitLines(str), *this); }

bool TMainModel::ReadMol2(const std::string& fName)
{
    std::vector<std::string> lines;
    // Returns true or throws; it never returns false.
    if (!ReadFileLines(fName, lines)) throw RFormatError("ERROR: Cannot read " + fName);
    TMainModel read;
    ReadMol2Lines(lines, read);
    read.SetFilePath(fName);
    *this = std::move(read);
    return true;
}

std::string TMol2::GetAtomTypeMol2(const std::string& input)
{
    // Case-insensitive and trimmed.
    const std::string type = UpperCase(TrimBlanks(input));
    // The part before the first dot: "C.ar" gives "C" and "N.4" gives "N".
    const std::string base = type.substr(0, type.find('.'));
    // SYBYL pseudo-types carry no single element.
    if (base == "HAL" || base == "HET" || base == "HEV" || base == "DU" || base == "LP" || base == "ANY") return "X";
    const int entry = TAtomParam::GetIndexFromElement(base);
    // An empty base (blank or ".x" input) or an element missing from the table gives "X";
    // otherwise the table's own spelling is returned.
    return entry >= 0 && !base.empty() ? TAtomParam::GetItem(entry).m_element : std::string("X");
}

int TMol2::CountMol2Model(const std::string& fName)
{
    int count = 0;
    ForEachLine(fName, "Counting molecules of " + fName, [&](std::string& line) {
        // A substring match anywhere in a line, looser than the trimmed whole-line match used when
        // splitting and reading.
        if (line.find("@<TRIPOS>MOLECULE") != std::string::npos) ++count;
        return true;
    });
    return count;
}

std::vector<std::string> TMol2::SplitMol2Models(const std::string& fName)
{
    std::vector<std::string> texts;
    ForEachLine(fName, "Reading " + fName, [&](std::string& line) {
        // Lines before the first tag are dropped; each text keeps its lines with "\n" endings.
        if (TrimBlanks(line) == "@<TRIPOS>MOLECULE") texts.emplace_back();
        if (!texts.empty()) texts.back() += line + "\n";
        return true;
    });
    return texts;
}

bool TMol2::ReadMol2Models(const std::string& fName, TGroup<TMainModel>& models)
{
    // Returns true or throws RFormatError.
    ReadAnimation(fName, models, nullptr);
    return true;
}

bool TMol2::ReadMol2Animation(const std::string& fName, TGroup<TMainModel>& models, RFrameAnimation& animSetting)
{
    ReadAnimation(fName, models, &animSetting);
    return true;
}

// First molecule only.
int TMol2::GetNumAtom(const std::string& fName) { return FirstMolecule(fName).GetAtomCount(); }

double TMol2::GetChargeTotalMol2(const std::string& fName) { return FirstMolecule(fName).GetChargeTotal(); }

double TMol2::GetChargeRMSMol2(const std::string& fName) { return FirstMolecule(fName).GetChargeRMS(); }

TGroup<double> TMol2::GetChargeArrayMol2(const std::string& fName) { return FirstMolecule(fName).GetChargeArray(); }
