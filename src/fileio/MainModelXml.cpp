// A model as the content of one "Model" element of a native structure file.
#include "fileio/ZvXml.h"
#include "fileio/ZvXmlWriter.h"
#include "fileio/ZvmAtomLists.h"
#include "fileio/ZvmFields.h"
#include "model/MainModel.h"

#include <array>
#include <string_view>

namespace {

// Indexed by the boundary value: SaveCell writes the name at that index, and ReadCell maps a name
// back to its index through IndexOfName.
constexpr std::array<std::string_view, 3> kBoundaryNames{"Periodic", "Fix", "None"}; // EBoundary order

// Writes attributes on whichever element is open, so the caller opens the element before this call
// and closes it after, as PutXYZElement and SaveCell do.
void PutXYZ(TZVXMLWriter& out, const RVector3& v)
{
    out.Attribute("x", v.x);
    out.Attribute("y", v.y);
    out.Attribute("z", v.z);
}

// An element of that name with the vector as its attributes.
void PutXYZElement(TZVXMLWriter& out, std::string_view name, const RVector3& v)
{
    out.Open(name);
    PutXYZ(out, v);
    out.Close();
}

// A null node gives a default-constructed vector, so a file that lacks Origin, BoxVectors or one
// BoxVector still reads.
RVector3 GetXYZ(const TZVXMLNode* node)
{
    if (!node) return {};
    return {XmlToDouble(node->GetAttribute("x")), XmlToDouble(node->GetAttribute("y")),
            XmlToDouble(node->GetAttribute("z"))};
}

// ---- TModel part ----

// Only what differs from a fresh atom is written.
void SaveAtom(TZVXMLWriter& out, const RAtom& atom, int index)
{
    // Every field is compared with a default-constructed atom. ID, ParameterIndex and Position are
    // written for every atom. ID is the index plus one, so atom 0 is written as ID 1.
    static const RAtom kFresh;
    out.Open("Atom");
    out.Attribute("ID", index + 1);
    out.Attribute("ParameterIndex", atom.m_iParam);
    if (atom.m_visible != kFresh.m_visible) out.Attribute("Visible", atom.m_visible);
    if (atom.m_replicated != kFresh.m_replicated) out.Attribute("Replicated", atom.m_replicated);
    if (atom.m_occupancy != kFresh.m_occupancy) out.Attribute("Occupancy", atom.m_occupancy);
    // The int{} conversions make these fields use the int overload of Attribute.
    if (atom.m_iBackBone != kFresh.m_iBackBone) out.Attribute("BackBone", int{atom.m_iBackBone});
    if (atom.m_iFormalCharge != kFresh.m_iFormalCharge) out.Attribute("FormalCharge", int{atom.m_iFormalCharge});
    if (atom.m_name != kFresh.m_name) out.Attribute("Name", atom.m_name);
    if (atom.m_residue != kFresh.m_residue) out.Attribute("Residue", atom.m_residue);
    if (atom.m_residueSeq != kFresh.m_residueSeq) out.Attribute("ResidueSeq", int{atom.m_residueSeq});
    if (atom.m_altLoc != kFresh.m_altLoc) out.Attribute("AlternateLocation", atom.m_altLoc);
    if (atom.m_chain != kFresh.m_chain) out.Attribute("Chain", atom.m_chain);
    if (atom.m_lopt1 != kFresh.m_lopt1) out.Attribute("OptimizeFlagX", atom.m_lopt1);
    if (atom.m_lopt2 != kFresh.m_lopt2) out.Attribute("OptimizeFlagY", atom.m_lopt2);
    if (atom.m_lopt3 != kFresh.m_lopt3) out.Attribute("OptimizeFlagZ", atom.m_lopt3);
    PutXYZElement(out, "Position", atom.GetPosition());
    out.Close();
}

void SaveBond(TZVXMLWriter& out, const RBond& bond, bool bWithImages)
{
    out.Open("Bond");
    // Bond ends are written as 1-based atom IDs, the same numbering SaveAtom uses.
    out.Attribute("Atom1", bond.m_iAtom1 + 1);
    out.Attribute("Atom2", bond.m_iAtom2 + 1);
    // A type outside the name table is written under the BOND_UNKNOWN name, so indexing the table
    // cannot go out of range.
    const size_t type = bond.m_type < kZvmBondTypeNames.size() ? bond.m_type : BOND_UNKNOWN;
    out.Attribute("Type", kZvmBondTypeNames[type]);
    // SaveModelPart passes the cell's m_bExist here, so the periodic image offsets are written
    // only for models that have a cell.
    if (bWithImages) {
        out.Attribute("PBC_X", bond.m_iPBCX);
        out.Attribute("PBC_Y", bond.m_iPBCY);
        out.Attribute("PBC_Z", bond.m_iPBCZ);
    }
    out.Close();
}

void SaveCell(TZVXMLWriter& out, const TCell& cell)
{
    // Writes Cell, then Origin, then BoxVectors with BoxVector1 to BoxVector3. The two closes at
    // the end close BoxVectors and then Cell.
    out.Open("Cell");
    PutXYZElement(out, "Origin", cell.m_origin);
    out.Open("BoxVectors");
    for (size_t axis = 0; axis < 3; ++axis) {
        out.Open("BoxVector" + std::to_string(axis + 1));
        PutXYZ(out, cell.m_vector[axis]);
        // A boundary value beyond the table falls back to index 0 ("Periodic").
        const uint8_t boundary = cell.m_boundary[axis] < kBoundaryNames.size() ? cell.m_boundary[axis] : 0;
        out.Attribute("BoundaryCondition", kBoundaryNames[boundary]);
        out.Close();
    }
    out.Close();
    out.Close();
}

void ReadCell(const TZVXMLNode& node, TCell& cell)
{
    // A Cell element marks the cell as present even when it is empty. Any part that is missing
    // reads as a default vector, and a missing BoxVector gets boundary 0.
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
    // Reports true if any of the seven strings is non-empty. SaveModelPart writes MDFF only then,
    // so a model whose strings are all empty writes no MDFF element.
    for (const std::string* s : {&ff.m_sCoor, &ff.m_sTop, &ff.m_sUnits, &ff.m_sFF, &ff.m_sPotFile, &ff.m_sAtomStyle,
                                 &ff.m_sPairStyle})
        if (!s->empty()) return true;
    return false;
}

void SaveMDFF(TZVXMLWriter& out, const TMDFF& ff)
{
    // The five short strings are written as attributes even when they are empty. Coor and Top are
    // written as child text, which can hold many lines.
    out.Open("MDFF");
    out.Attribute("FF", ff.m_sFF);
    out.Attribute("Units", ff.m_sUnits);
    out.Attribute("PotFile", ff.m_sPotFile);
    out.Attribute("AtomStyle", ff.m_sAtomStyle);
    out.Attribute("PairStyle", ff.m_sPairStyle);
    out.Leaf("Coor", ff.m_sCoor);
    out.Leaf("Top", ff.m_sTop);
    out.Close();
}

const std::string& ChildText(const TZVXMLNode& node, std::string_view name)
{
    // A missing child yields a reference to this static empty string, so the returned reference is
    // always valid. Callers copy the text at once.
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

void SaveModelPart(TZVXMLWriter& out, const TModel& model)
{
    // Atoms is written even when there are none. Bonds is written only if there is at least one
    // bond. Cell and MDFF follow only when present.
    out.Open("Atoms");
    for (int i = 0; i < model.GetAtomCount(); ++i) SaveAtom(out, model.m_Atoms[i], i);
    out.Close();
    if (model.GetBondCount() > 0) {
        out.Open("Bonds");
        for (const RBond& bond : model.m_Bonds) SaveBond(out, bond, model.m_Cell.m_bExist);
        out.Close();
    }
    if (model.m_Cell.m_bExist) SaveCell(out, model.m_Cell);
    if (HasMDFF(model.m_MDFF)) SaveMDFF(out, model.m_MDFF);
}

void ReadModelPart(const TZVXMLNode& node, TModel& model, TZvmAtomLists& lists)
{
    // Atoms and bonds are not read from node. They were collected while the file was parsed and
    // are moved into the model here, before Cell and MDFF are read from the node's children.
    lists.MoveInto(model);
    if (const TZVXMLNode* cell = node.ChildNodes().FindNode("Cell")) ReadCell(*cell, model.m_Cell);
    if (const TZVXMLNode* ff = node.ChildNodes().FindNode("MDFF")) ReadMDFF(*ff, model.m_MDFF);
}

// ---- TMainModel part ----

// A per-atom value kept under a flag: a charge set, a density or the ONIOM layer.
template <class T>
struct RAtomValueSet {
    // The element name of the set. flag and value are pointers to members, so one template saves
    // and reads every set.
    std::string_view name;
    // Whether the model has the set. SaveValueSet writes nothing when it is false, and
    // ReadValueSet sets it true when the element exists.
    bool TMainModel::*flag;
    T RAtom::*value;
};

// Charge sets are kept under a "Charges" element. Densities and Oniom sit directly under Model.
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
void PutText(TZVXMLWriter& out, double value)
{
    // A double is formatted by FormatXmlFloat into a local buffer. The string overload below
    // writes the text unchanged. SaveValueSet picks the overload from T.
    RXmlFloatBuffer buf;
    out.Text(FormatXmlFloat(value, buf));
}
void PutText(TZVXMLWriter& out, const std::string& value) { out.Text(value); }

template <class T>
void SaveValueSet(TZVXMLWriter& out, const TMainModel& model, const RAtomValueSet<T>& set)
{
    if (!(model.*set.flag)) return;
    out.Open(set.name);
    // Writes one Atom per model atom, with a 1-based ID and the value as text.
    for (int i = 0; i < model.GetAtomCount(); ++i) {
        out.Open("Atom");
        out.Attribute("ID", i + 1);
        PutText(out, model.m_Atoms[i].*set.value);
        out.Close();
    }
    out.Close();
}

// These overloads pair with PutText and are chosen by the type of the member.
void ReadValue(const std::string& text, double& value) { value = XmlToDouble(text); }
void ReadValue(const std::string& text, std::string& value) { value = text; }

// From parent, when the file has the set.
template <class T>
void ReadValueSet(const TZVXMLNode& parent, TMainModel& model, const RAtomValueSet<T>& set)
{
    const TZVXMLNode* node = parent.ChildNodes().FindNode(set.name);
    if (!node) return;
    // The flag is set whenever the element exists, even with no Atom children. Atoms that are not
    // listed keep the values Init gave them.
    model.*set.flag = true;
    for (const auto& atom : node->ChildNodes()) {
        if (atom->NodeName() != "Atom") continue;
        // IDs that IndexFromId rejects give a negative index and are skipped, so a value never
        // lands outside m_Atoms. When an ID repeats, the later element wins.
        const int i = IndexFromId(atom->GetAttribute("ID"), model.GetAtomCount());
        if (i >= 0) ReadValue(atom->Text(), model.m_Atoms[i].*set.value);
    }
}

void SaveZMatrix(TZVXMLWriter& out, const TGroup<RZMatrixItem>& zmatrix)
{
    out.Open("ZMatrix");
    // Writes every row with all its fields, whether or not they differ from a fresh item.
    for (int i = 0; i < zmatrix.GetCount(); ++i) {
        const RZMatrixItem& item = zmatrix[i];
        out.Open("Atom");
        out.Attribute("ID", i + 1);
        out.Attribute("Distance", item.m_geod[0]);
        out.Attribute("Angle", item.m_geod[1]);
        out.Attribute("Dihedral", item.m_geod[2]);
        out.Attribute("NA", int{item.m_na});
        out.Attribute("NB", int{item.m_nb});
        out.Attribute("NC", int{item.m_nc});
        out.Attribute("OptimizeFlag1", item.m_lopt[0]);
        out.Attribute("OptimizeFlag2", item.m_lopt[1]);
        out.Attribute("OptimizeFlag3", item.m_lopt[2]);
        out.Close();
    }
    out.Close();
}

// One row per atom; a row beyond them lengthens the list, by no more than
// the number of rows the file holds (an ID alone must not claim memory).
void ReadZMatrix(const TZVXMLNode& node, TGroup<RZMatrixItem>& zmatrix, int atomCount)
{
    zmatrix.SetCount(atomCount);
    // For example, with 3 atoms and 5 child nodes the limit is 8. An ID such as 1000000 is then
    // rejected instead of resizing the list.
    const int limit = atomCount + node.ChildNodes().GetCount();
    for (const auto& atom : node.ChildNodes()) {
        if (atom->NodeName() != "Atom") continue;
        const int i = IndexFromId(atom->GetAttribute("ID"), limit);
        if (i < 0) continue;
        // Rows skipped over by a larger ID keep whatever SetCount gives them.
        if (i >= zmatrix.GetCount()) zmatrix.SetCount(i + 1);
        RZMatrixItem& item = zmatrix[i];
        item.m_geod = {XmlToDouble(atom->GetAttribute("Distance")), XmlToDouble(atom->GetAttribute("Angle")),
                       XmlToDouble(atom->GetAttribute("Dihedral"))};
        item.m_na = XmlToInt32(atom->GetAttribute("NA"));
        item.m_nb = XmlToInt32(atom->GetAttribute("NB"));
        item.m_nc = XmlToInt32(atom->GetAttribute("NC"));
        // The flags are kept as the raw attribute strings.
        item.m_lopt = {atom->GetAttribute("OptimizeFlag1"), atom->GetAttribute("OptimizeFlag2"),
                       atom->GetAttribute("OptimizeFlag3")};
    }
}

// Lines split at CR LF, CR or LF; a final line break adds no empty line.
void AppendLines(std::string_view text, std::vector<std::string>& lines)
{
    // For example, "a\r\nb\n" gives "a" and "b", "a\n\nb" gives "a", "" and "b", and empty text
    // adds nothing.
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = text.size();
        lines.emplace_back(text.substr(start, end - start));
        // When end equals the size, substr returns an empty view, start moves past the end and the
        // loop stops. A lone CR at the very end is handled the same way.
        start = end + (text.substr(end, 2) == "\r\n" ? 2 : 1);
    }
}

// Older files keep the text after the coordinates apart, in "Keywords2".
std::vector<std::string> ReadKeywords(const TZVXMLNode& node)
{
    std::vector<std::string> lines;
    AppendLines(ChildText(node, "Keywords1"), lines);
    const std::string& after = ChildText(node, "Keywords2");
    // A Keywords2 that is empty or only whitespace adds nothing. Otherwise its lines follow a
    // "%ZV_COORD%" marker line.
    if (after.find_first_not_of(" \t\r\n") == std::string::npos) return lines;
    lines.emplace_back("%ZV_COORD%");
    AppendLines(after, lines);
    return lines;
}

} // namespace

void TMainModel::SaveToXML(TZVXMLWriter& out) const
{
    // Sample and PDB are always written. Keywords2 is never written, so the marker path in
    // ReadKeywords applies only to files that contain it.
    out.Open("Model");
    out.Attribute("Sample", m_sample);
    out.Attribute("PDB", m_bPDB);
    SaveModelPart(out, *this);
    out.Open("Charges");
    for (const auto& set : kChargeSets) SaveValueSet(out, *this, set);
    out.Close();
    for (const auto& set : kDensities) SaveValueSet(out, *this, set);
    SaveValueSet(out, *this, kOniom);
    if (m_bHasDipole) PutXYZElement(out, "Dipole", m_vDipole);
    if (!m_vTDM.Empty()) {
        out.Open("TransitionDipoleMoments");
        for (const RVector3& v : m_vTDM) PutXYZElement(out, "TransitionDipoleMoment", v);
        out.Close();
    }
    // The Z-matrix is written only when HasCompleteZMatrix holds.
    if (HasCompleteZMatrix()) SaveZMatrix(out, m_ZMatrix);
    std::string keywords;
    // Every line ends in CR LF. AppendLines ignores the final break, so the same lines are read
    // back, unless a line itself contains a break.
    for (const std::string& line : m_strList1) keywords += line + "\r\n";
    out.Leaf("Keywords1", keywords);
    if (!m_iPolymerBackbone.Empty()) {
        out.Open("PolymerBackbone");
        for (const int i : m_iPolymerBackbone) out.Leaf("AtomID", std::to_string(i));
        out.Close();
    }
    out.Close();
}

void TMainModel::ReadFromXML(const TZVXMLNode& node, TZvmAtomLists& lists)
{
    // Init comes first so that anything missing from the file keeps its default. ReadModelPart
    // must run before the value sets and the Z-matrix, because they are sized and bounded by
    // GetAtomCount.
    Init();
    ReadModelPart(node, *this, lists);
    // Sample and PDB replace the defaults only when the attribute is present.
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
            if (id->NodeName() == "AtomID") m_iPolymerBackbone.Add(XmlToInt32(id->Text()));
}
