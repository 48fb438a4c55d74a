// A model as the content of one "Model" element of a native structure file.
#include "fileio/ZvXml.h"
#include "model/MainModel.h"

#include <array>
#include <string_view>

namespace {

constexpr std::array<std::string_view, 6> kBondTypeNames{"Unknown", "Single", "Double", "Triple", "Conjugate", "Red"};
constexpr std::array<std::string_view, 3> kBoundaryNames{"Periodic", "Fix", "None"}; // EBoundary order

// Position of name in names; 0 (the first) when it is not there.
template <size_t N>
int IndexOfName(const std::array<std::string_view, N>& names, std::string_view name)
{
    for (size_t i = 0; i < N; ++i)
        if (names[i] == name) return static_cast<int>(i);
    return 0;
}

int ToInt(std::string_view text) { return static_cast<int>(XmlToInt(text)); }

// The 0-based index of a 1-based "ID"; -1 unless it addresses one of count items.
int IndexFromId(std::string_view id, int count)
{
    const long long index = XmlToInt(id) - 1;
    return index >= 0 && index < count ? static_cast<int>(index) : -1;
}

void SetXYZ(TZVXMLNode& node, const RVector3& v)
{
    node.SetAttribute("x", v.x);
    node.SetAttribute("y", v.y);
    node.SetAttribute("z", v.z);
}

RVector3 GetXYZ(const TZVXMLNode* node)
{
    if (!node) return {};
    return {XmlToDouble(node->GetAttribute("x")), XmlToDouble(node->GetAttribute("y")),
            XmlToDouble(node->GetAttribute("z"))};
}

// ---- TModel part ----

void SaveAtom(TZVXMLNode& node, const RAtom& atom, int index)
{
    static const RAtom kFresh;
    node.SetAttribute("ID", index + 1);
    node.SetAttribute("ParameterIndex", atom.m_iParam);
    SetXYZ(node.AddChild("Position"), atom.m_position);
    if (atom.m_visible != kFresh.m_visible) node.SetAttribute("Visible", atom.m_visible);
    if (atom.m_replicated != kFresh.m_replicated) node.SetAttribute("Replicated", atom.m_replicated);
    if (atom.m_occupancy != kFresh.m_occupancy) node.SetAttribute("Occupancy", atom.m_occupancy);
    if (atom.m_iBackBone != kFresh.m_iBackBone) node.SetAttribute("BackBone", int{atom.m_iBackBone});
    if (atom.m_iFormalCharge != kFresh.m_iFormalCharge) node.SetAttribute("FormalCharge", int{atom.m_iFormalCharge});
    if (atom.m_name != kFresh.m_name) node.SetAttribute("Name", atom.m_name);
    if (atom.m_residue != kFresh.m_residue) node.SetAttribute("Residue", atom.m_residue);
    if (atom.m_residueSeq != kFresh.m_residueSeq) node.SetAttribute("ResidueSeq", int{atom.m_residueSeq});
    if (atom.m_altLoc != kFresh.m_altLoc) node.SetAttribute("AlternateLocation", atom.m_altLoc);
    if (atom.m_chain != kFresh.m_chain) node.SetAttribute("Chain", atom.m_chain);
    if (atom.m_lopt1 != kFresh.m_lopt1) node.SetAttribute("OptimizeFlagX", atom.m_lopt1);
    if (atom.m_lopt2 != kFresh.m_lopt2) node.SetAttribute("OptimizeFlagY", atom.m_lopt2);
    if (atom.m_lopt3 != kFresh.m_lopt3) node.SetAttribute("OptimizeFlagZ", atom.m_lopt3);
}

RAtom ReadAtom(const TZVXMLNode& node)
{
    RAtom atom;
    atom.m_iParam = ToInt(node.GetAttribute("ParameterIndex"));
    atom.m_position = GetXYZ(node.ChildNodes().FindNode("Position"));
    const auto has = [&](std::string_view name) { return node.HasAttribute(name); };
    const auto get = [&](std::string_view name) -> const std::string& { return node.GetAttribute(name); };
    if (has("Visible")) atom.m_visible = XmlToBool(get("Visible"));
    if (has("Replicated")) atom.m_replicated = XmlToBool(get("Replicated"));
    if (has("Occupancy")) atom.m_occupancy = XmlToDouble(get("Occupancy"));
    if (has("BackBone")) atom.m_iBackBone = static_cast<int8_t>(XmlToInt(get("BackBone")));
    if (has("FormalCharge")) atom.m_iFormalCharge = static_cast<int8_t>(XmlToInt(get("FormalCharge")));
    if (has("Name")) atom.m_name = get("Name");
    if (has("Residue")) atom.m_residue = get("Residue");
    if (has("ResidueSeq")) atom.m_residueSeq = ToInt(get("ResidueSeq"));
    if (has("AlternateLocation")) atom.m_altLoc = get("AlternateLocation");
    if (has("Chain")) atom.m_chain = get("Chain");
    if (has("OptimizeFlagX")) atom.m_lopt1 = get("OptimizeFlagX");
    if (has("OptimizeFlagY")) atom.m_lopt2 = get("OptimizeFlagY");
    if (has("OptimizeFlagZ")) atom.m_lopt3 = get("OptimizeFlagZ");
    return atom;
}

void SaveBond(TZVXMLNode& node, const RBond& bond, bool bWithImages)
{
    node.SetAttribute("Atom1", bond.m_iAtom1 + 1);
    node.SetAttribute("Atom2", bond.m_iAtom2 + 1);
    const size_t type = bond.m_type < kBondTypeNames.size() ? bond.m_type : BOND_UNKNOWN;
    node.SetAttribute("Type", std::string(kBondTypeNames[type]));
    if (!bWithImages) return;
    node.SetAttribute("PBC_X", bond.m_iPBCX);
    node.SetAttribute("PBC_Y", bond.m_iPBCY);
    node.SetAttribute("PBC_Z", bond.m_iPBCZ);
}

void SaveCell(TZVXMLNode& node, const TCell& cell)
{
    SetXYZ(node.AddChild("Origin"), cell.m_origin);
    TZVXMLNode& vectors = node.AddChild("BoxVectors");
    for (size_t axis = 0; axis < 3; ++axis) {
        TZVXMLNode& vector = vectors.AddChild("BoxVector" + std::to_string(axis + 1));
        SetXYZ(vector, cell.m_vector[axis]);
        const uint8_t boundary = cell.m_boundary[axis] < kBoundaryNames.size() ? cell.m_boundary[axis] : 0;
        vector.SetAttribute("BoundaryCondition", std::string(kBoundaryNames[boundary]));
    }
}

void ReadCell(const TZVXMLNode& node, TCell& cell)
{
    cell.m_bExist = true;
    cell.m_origin = GetXYZ(node.ChildNodes().FindNode("Origin"));
    const TZVXMLNode* vectors = node.ChildNodes().FindNode("BoxVectors");
    for (size_t axis = 0; axis < 3; ++axis) {
        const TZVXMLNode* vector =
            vectors ? vectors->ChildNodes().FindNode("BoxVector" + std::to_string(axis + 1)) : nullptr;
        cell.m_vector[axis] = GetXYZ(vector);
        cell.m_boundary[axis] =
            static_cast<uint8_t>(vector ? IndexOfName(kBoundaryNames, vector->GetAttribute("BoundaryCondition")) : 0);
    }
}

bool HasMDFF(const TMDFF& ff)
{
    for (const std::string* s : {&ff.m_sCoor, &ff.m_sTop, &ff.m_sUnits, &ff.m_sFF, &ff.m_sPotFile, &ff.m_sAtomStyle,
                                 &ff.m_sPairStyle})
        if (!s->empty()) return true;
    return false;
}

void SaveMDFF(TZVXMLNode& node, const TMDFF& ff)
{
    node.SetAttribute("FF", ff.m_sFF);
    node.SetAttribute("Units", ff.m_sUnits);
    node.SetAttribute("PotFile", ff.m_sPotFile);
    node.SetAttribute("AtomStyle", ff.m_sAtomStyle);
    node.SetAttribute("PairStyle", ff.m_sPairStyle);
    node.AddChild("Coor").SetText(ff.m_sCoor);
    node.AddChild("Top").SetText(ff.m_sTop);
}

const std::string& ChildText(const TZVXMLNode& node, std::string_view name)
{
    static const std::string kMissing;
    const TZVXMLNode* child = node.ChildNodes().FindNode(name);
    return child ? child->Text() : kMissing;
}

void ReadMDFF(const TZVXMLNode& node, TMDFF& ff)
{
    ff.m_sFF = node.GetAttribute("FF");
    ff.m_sUnits = node.GetAttribute("Units");
    ff.m_sPotFile = node.GetAttribute("PotFile");
    ff.m_sAtomStyle = node.GetAttribute("AtomStyle");
    ff.m_sPairStyle = node.GetAttribute("PairStyle");
    ff.m_sCoor = ChildText(node, "Coor");
    ff.m_sTop = ChildText(node, "Top");
}

void SaveModelPart(TZVXMLNode& node, const TModel& model)
{
    TZVXMLNode& atoms = node.AddChild("Atoms");
    for (int i = 0; i < model.GetAtomCount(); ++i) SaveAtom(atoms.AddChild("Atom"), model.m_Atoms[i], i);
    if (model.GetBondCount() > 0) {
        TZVXMLNode& bonds = node.AddChild("Bonds");
        for (const RBond& bond : model.m_Bonds) SaveBond(bonds.AddChild("Bond"), bond, model.m_Cell.m_bExist);
    }
    if (model.m_Cell.m_bExist) SaveCell(node.AddChild("Cell"), model.m_Cell);
    if (HasMDFF(model.m_MDFF)) SaveMDFF(node.AddChild("MDFF"), model.m_MDFF);
}

void ReadModelPart(const TZVXMLNode& node, TModel& model)
{
    if (const TZVXMLNode* atoms = node.ChildNodes().FindNode("Atoms")) {
        const int count = atoms->ChildNodes().GetCount();
        model.SetAtomCount(count);
        for (const auto& atom : atoms->ChildNodes()) {
            const int i = IndexFromId(atom->GetAttribute("ID"), count);
            if (i >= 0) model.m_Atoms[i] = ReadAtom(*atom);
        }
    }
    // A bond to an atom that is not there would be followed by every later use.
    if (const TZVXMLNode* bonds = node.ChildNodes().FindNode("Bonds")) {
        for (const auto& child : bonds->ChildNodes()) {
            const int a1 = IndexFromId(child->GetAttribute("Atom1"), model.GetAtomCount());
            const int a2 = IndexFromId(child->GetAttribute("Atom2"), model.GetAtomCount());
            if (a1 < 0 || a2 < 0) continue;
            const auto type = static_cast<EBondType>(IndexOfName(kBondTypeNames, child->GetAttribute("Type")));
            model.m_Bonds.Add(RBond::Create(a1, a2, type, ToInt(child->GetAttribute("PBC_X")),
                                            ToInt(child->GetAttribute("PBC_Y")), ToInt(child->GetAttribute("PBC_Z"))));
        }
    }
    if (const TZVXMLNode* cell = node.ChildNodes().FindNode("Cell")) ReadCell(*cell, model.m_Cell);
    if (const TZVXMLNode* ff = node.ChildNodes().FindNode("MDFF")) ReadMDFF(*ff, model.m_MDFF);
}

// ---- TMainModel part ----

// A per-atom value kept under a flag: a charge set, a density or the ONIOM layer.
template <class T>
struct RAtomValueSet {
    std::string_view name;
    bool TMainModel::*flag;
    T RAtom::*value;
};

constexpr std::array<RAtomValueSet<double>, 5> kChargeSets{{
    {"Mulliken", &TMainModel::m_bHasChargeMulliken, &RAtom::m_dChargeMulliken},
    {"ESP", &TMainModel::m_bHasChargeESP, &RAtom::m_dChargeESP},
    {"Lowdin", &TMainModel::m_bHasChargeLowdin, &RAtom::m_dChargeLowdin},
    {"NBO", &TMainModel::m_bHasChargeNBO, &RAtom::m_dChargeNBO},
    {"User", &TMainModel::m_bHasChargeUser, &RAtom::m_dChargeUser},
}};
constexpr std::array<RAtomValueSet<double>, 2> kDensities{{
    {"SpinDensity", &TMainModel::m_bHasSpinDensity, &RAtom::m_dSpinDensity},
    {"DiffDensity", &TMainModel::m_bHasDiffDensity, &RAtom::m_dDiffDensity},
}};
constexpr RAtomValueSet<std::string> kOniom{"Oniom", &TMainModel::m_bHasOniom, &RAtom::m_oniom};

// Under parent, when the model has the set.
template <class T>
void SaveValueSet(TZVXMLNode& parent, const TMainModel& model, const RAtomValueSet<T>& set)
{
    if (!(model.*set.flag)) return;
    TZVXMLNode& node = parent.AddChild(std::string(set.name));
    for (int i = 0; i < model.GetAtomCount(); ++i) {
        TZVXMLNode& atom = node.AddChild("Atom");
        atom.SetAttribute("ID", i + 1);
        atom.SetText(model.m_Atoms[i].*set.value);
    }
}

void ReadValue(const std::string& text, double& value) { value = XmlToDouble(text); }
void ReadValue(const std::string& text, std::string& value) { value = text; }

// From parent, when the file has the set.
template <class T>
void ReadValueSet(const TZVXMLNode& parent, TMainModel& model, const RAtomValueSet<T>& set)
{
    const TZVXMLNode* node = parent.ChildNodes().FindNode(set.name);
    if (!node) return;
    model.*set.flag = true;
    for (const auto& atom : node->ChildNodes()) {
        if (atom->NodeName() != "Atom") continue;
        const int i = IndexFromId(atom->GetAttribute("ID"), model.GetAtomCount());
        if (i >= 0) ReadValue(atom->Text(), model.m_Atoms[i].*set.value);
    }
}

void SaveZMatrix(TZVXMLNode& node, const TGroup<RZMatrixItem>& zmatrix)
{
    for (int i = 0; i < zmatrix.GetCount(); ++i) {
        const RZMatrixItem& item = zmatrix[i];
        TZVXMLNode& atom = node.AddChild("Atom");
        atom.SetAttribute("ID", i + 1);
        atom.SetAttribute("Distance", item.m_geod[0]);
        atom.SetAttribute("Angle", item.m_geod[1]);
        atom.SetAttribute("Dihedral", item.m_geod[2]);
        atom.SetAttribute("NA", int{item.m_na});
        atom.SetAttribute("NB", int{item.m_nb});
        atom.SetAttribute("NC", int{item.m_nc});
        atom.SetAttribute("OptimizeFlag1", item.m_lopt[0]);
        atom.SetAttribute("OptimizeFlag2", item.m_lopt[1]);
        atom.SetAttribute("OptimizeFlag3", item.m_lopt[2]);
    }
}

// One row per atom; a row beyond them lengthens the list, by no more than
// the number of rows the file holds (an ID alone must not claim memory).
void ReadZMatrix(const TZVXMLNode& node, TGroup<RZMatrixItem>& zmatrix, int atomCount)
{
    zmatrix.SetCount(atomCount);
    const int limit = atomCount + node.ChildNodes().GetCount();
    for (const auto& atom : node.ChildNodes()) {
        if (atom->NodeName() != "Atom") continue;
        const int i = IndexFromId(atom->GetAttribute("ID"), limit);
        if (i < 0) continue;
        if (i >= zmatrix.GetCount()) zmatrix.SetCount(i + 1);
        RZMatrixItem& item = zmatrix[i];
        item.m_geod = {XmlToDouble(atom->GetAttribute("Distance")), XmlToDouble(atom->GetAttribute("Angle")),
                       XmlToDouble(atom->GetAttribute("Dihedral"))};
        item.m_na = ToInt(atom->GetAttribute("NA"));
        item.m_nb = ToInt(atom->GetAttribute("NB"));
        item.m_nc = ToInt(atom->GetAttribute("NC"));
        item.m_lopt = {atom->GetAttribute("OptimizeFlag1"), atom->GetAttribute("OptimizeFlag2"),
                       atom->GetAttribute("OptimizeFlag3")};
    }
}

// Lines split at CR LF, CR or LF; a final line break adds no empty line.
void AppendLines(std::string_view text, std::vector<std::string>& lines)
{
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = text.size();
        lines.emplace_back(text.substr(start, end - start));
        start = end + (text.substr(end, 2) == "\r\n" ? 2 : 1);
    }
}

// Older files keep the text after the coordinates apart, in "Keywords2".
std::vector<std::string> ReadKeywords(const TZVXMLNode& node)
{
    std::vector<std::string> lines;
    AppendLines(ChildText(node, "Keywords1"), lines);
    const std::string& after = ChildText(node, "Keywords2");
    if (after.find_first_not_of(" \t\r\n") == std::string::npos) return lines;
    lines.emplace_back("%ZV_COORD%");
    AppendLines(after, lines);
    return lines;
}

} // namespace

void TMainModel::SaveToXML(TZVXMLNode& node) const
{
    SaveModelPart(node, *this);
    node.SetAttribute("Sample", m_sample);
    TZVXMLNode& charges = node.AddChild("Charges");
    for (const auto& set : kChargeSets) SaveValueSet(charges, *this, set);
    for (const auto& set : kDensities) SaveValueSet(node, *this, set);
    SaveValueSet(node, *this, kOniom);
    if (m_bHasDipole) SetXYZ(node.AddChild("Dipole"), m_vDipole);
    if (!m_vTDM.Empty()) {
        TZVXMLNode& moments = node.AddChild("TransitionDipoleMoments");
        for (const RVector3& v : m_vTDM) SetXYZ(moments.AddChild("TransitionDipoleMoment"), v);
    }
    if (HasCompleteZMatrix()) SaveZMatrix(node.AddChild("ZMatrix"), m_ZMatrix);
    std::string keywords;
    for (const std::string& line : m_strList1) keywords += line + "\r\n";
    node.AddChild("Keywords1").SetText(keywords);
    node.SetAttribute("PDB", m_bPDB);
    if (!m_iPolymerBackbone.Empty()) {
        TZVXMLNode& backbone = node.AddChild("PolymerBackbone");
        for (const int i : m_iPolymerBackbone) backbone.AddChild("AtomID").SetText(i);
    }
}

void TMainModel::ReadFromXML(const TZVXMLNode& node)
{
    Init();
    ReadModelPart(node, *this);
    if (node.HasAttribute("Sample")) m_sample = node.GetAttribute("Sample");
    if (const TZVXMLNode* charges = node.ChildNodes().FindNode("Charges"))
        for (const auto& set : kChargeSets) ReadValueSet(*charges, *this, set);
    for (const auto& set : kDensities) ReadValueSet(node, *this, set);
    ReadValueSet(node, *this, kOniom);
    if (const TZVXMLNode* dipole = node.ChildNodes().FindNode("Dipole")) SetDipole(GetXYZ(dipole));
    if (const TZVXMLNode* moments = node.ChildNodes().FindNode("TransitionDipoleMoments"))
        for (const auto& moment : moments->ChildNodes()) m_vTDM.Add(GetXYZ(moment.get()));
    if (const TZVXMLNode* zmatrix = node.ChildNodes().FindNode("ZMatrix"))
        ReadZMatrix(*zmatrix, m_ZMatrix, GetAtomCount());
    m_strList1 = ReadKeywords(node);
    if (node.HasAttribute("PDB")) m_bPDB = XmlToBool(node.GetAttribute("PDB"));
    if (const TZVXMLNode* backbone = node.ChildNodes().FindNode("PolymerBackbone"))
        for (const auto& id : backbone->ChildNodes())
            if (id->NodeName() == "AtomID") m_iPolymerBackbone.Add(ToInt(id->Text()));
}
