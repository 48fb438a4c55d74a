#pragma once
#include "model/CalcResult.h"
#include "model/Connect.h"
#include "model/Model.h"
#include "model/ZMatrixItem.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

class TZVXMLNode;
class TZVXMLWriter;
class TZvmAtomLists;

// What is written beside atoms in the view; also selects a charge kind.
enum EAnnotationType {
    ANNOTATION_NONE,
    ANNOTATION_NUM_ELEM,
    ANNOTATION_NUM_NAME,
    ANNOTATION_NUMBER,
    ANNOTATION_ELEMENT,
    ANNOTATION_NAME,
    ANNOTATION_CHARGE_MULLIKEN,
    ANNOTATION_CHARGE_ESP,
    ANNOTATION_CHARGE_LOWDIN,
    ANNOTATION_CHARGE_NBO,
    ANNOTATION_CHARGE_USER,
    ANNOTATION_SPIN_DENSITY,
    ANNOTATION_DIFF_DENSITY,
};

// The structure of the main window: a model plus computed per-atom values,
// dipole, Z-matrix and bookkeeping lists.
class TMainModel : public TModel {
public:
    std::string m_sample = "Zelvane";
    bool m_bHasChargeMulliken = false;
    bool m_bHasChargeESP = false;
    bool m_bHasChargeLowdin = false;
    bool m_bHasChargeNBO = false;
    bool m_bHasChargeUser = false;
    bool m_bHasSpinDensity = false;
    bool m_bHasDiffDensity = false;
    bool m_bHasOniom = false;
    bool m_bHasDipole = false;
    RVector3 m_vDipole;
    TGroup<RVector3> m_vTDM;
    TGroup<RZMatrixItem> m_ZMatrix;
    std::vector<std::string> m_strList1; // keyword lines kept with the structure
    TGroup<int> m_iPolymerBackbone;
    bool m_bPDB = false;
    TGroup<int> m_iActivated;
    // What the output this structure was read from reported; null otherwise.
    std::shared_ptr<const RCalcResult> m_pCalcResult;

    TMainModel() = default;

    void Init() override;
    void DeleteAllAtom() override;
    void DeleteAtom(int i) override;
    void Merge(const TModel& model) override;
    void SerializeTo(TByteWriter& w) const override;
    void Deserialize(const TGroup<uint8_t>& bytes, int& i) override;

    // The content of one "Model" element of a native structure file
    // (fileio/MainModelXml.cpp). Reading starts from a freshly initialised
    // model and never fails: what is missing keeps its default, malformed
    // numbers read as 0. The atoms and bonds come from lists filled while
    // the text was parsed.
    void SaveToXML(TZVXMLWriter& out) const;
    void ReadFromXML(const TZVXMLNode& node, TZvmAtomLists& lists);

    // The main-model fields and, with bCallParent, the structure.
    void AssignStruct(const TMainModel& model, bool bCallParent);
    // Everything; then the folder of the copied path, when it exists, becomes
    // the process's working folder.
    void Assign(const TMainModel& model);

    // Bonds. AddBond cycles an existing bond's type; DeleteBond steps it down
    // unless forced.
    void AddBond(int n1, int n2);
    void DeleteBond(int i, bool bForceDelete);
    int GetBondIndex(int n1, int n2) const;
    int GetBondCountOnAtom(int i) const;
    // Partners of i except iCon (-1: all).
    TGroup<int> GetBondedAtoms(int i, int iCon) const;
    // Atoms two bonds away from i, without i and its partners.
    TGroup<int> Get2ndBondedAtoms(int i) const;
    // Every bonded triple (i, centre, k) once, i < k.
    std::vector<std::array<int, 3>> GetAngleList() const;
    // Every bonded quadruple (i, j, k, l) once per central bond, optionally
    // without hydrogen ends.
    std::vector<std::array<int, 4>> GetDihedralList(bool bNoHydrogen) const;
    int GetHydrogenAtomCount() const;
    int GetMoleculeCount() const;

    // Per-atom values.
    EAnnotationType GetChargeType() const;
    double GetCharge(int idx) const { return GetCharge(idx, GetChargeType()); }
    double GetCharge(int idx, EAnnotationType type) const;
    TGroup<double> GetChargeArray() const;
    double GetChargeTotal() const;
    double GetChargeRMS() const;
    bool HasCharge() const { return GetChargeType() != ANNOTATION_NONE; }
    // A charge kind is present and some atom's value of it is non-zero.
    bool HasChargeStrict() const;
    bool HasSpinDensity() const { return m_bHasSpinDensity; }
    void SetToUserCharge();
    void ClearCharge();
    void ClearDipole(bool bResetFF);
    void ClearOniom(bool bResetFF);
    void ClearBackBone();
    void ClearOnEdit();
    void SetDipole(const RVector3& v);

    // Positions; angles in degrees.
    void SetAtomPosition(int i, const RVector3& v) { m_Atoms[i].SetPosition(v); }
    void SetAtomPositions(const TGroup<RVector3>& v);
    double GetAtomDistance(int i, int j) const;
    double GetAtomAngle(int i, int j, int k) const;
    double GetAtomAnglePBC(int i, int j, int k) const;
    double GetAtomDihedral(int i, int j, int k, int l) const;

    // Activated atoms (an editing-time atom set).
    void ToggleActivated(int i);
    void SetActivated(int i, bool b);
    void ClearActivated() { m_iActivated.DeleteAll(); }
    bool IsActivated(int i) const { return m_iActivated.IndexOf(i) >= 0; }

    // ---- geometry edits (EditGeometry.cpp); angles in degrees ----
    // Atoms reachable from nX0 over bonds other than BOND_RED without entering
    // nX1, nX0 included, into grp; returns how many.
    int SplitAtoms(int nX0, int nX1, TGroup<int>& grp) const;
    // The atoms a geometry edit moves become the activated atoms: the
    // multi-selection when there is one (then true), else the side of marked
    // atom 0 cut at marked atom 1 (none when either is missing).
    bool ActivateAtoms();
    // ActivateAtoms, then the hydrogens bonded to an activated atom too.
    bool ActivateAtomsWithH();
    // Move the side of iAtom0 (cut at iAtom1) so that the distance becomes
    // dLengthAng. Marks, multi-selection and activated atoms are kept; the
    // Z-matrix values follow. False after a message with too few atoms.
    bool SetIntraLength(int iAtom0, int iAtom1, double dLengthAng);
    // Rotate the side of iAtom0 (cut at iAtom1) about iAtom1 so that the
    // angle iAtom0-iAtom1-iAtom2 becomes dAngleDegree.
    bool SetIntraAngle(int iAtom0, int iAtom1, int iAtom2, double dAngleDegree);
    // Rotate the side of iAtom1 (cut at iAtom2) about the iAtom1-iAtom2 bond so
    // that the dihedral becomes dDihedralDegree.
    bool SetIntraDihedral(int iAtom0, int iAtom1, int iAtom2, int iAtom3, double dDihedralDegree);
    // New element (unknown symbols become dummy entries); a terminal atom's
    // bond is re-seated to the new covalent-radius sum when it was near the old one.
    void ChangeAtomElement(int i, const std::string& atomtext);

    bool HasCompleteZMatrix() const { return !m_ZMatrix.Empty() && m_ZMatrix.GetCount() == GetAtomCount(); }

    // Keyword lines before and after the first line holding a coordinate
    // placeholder ("%ZV_COORD%", "%ZV_XYZ%", "%ZV_ZMAT%"); without one, all
    // lines come first. The Str forms end every line with a line break.
    std::vector<std::string> GetStrList1() const;
    std::vector<std::string> GetStrList2() const;
    std::string GetStr1() const;
    std::string GetStr2() const;

    // ---- Molfile and MOL2 (fileio/Mol.cpp, fileio/Mol2.cpp) ----
    // Malformed input raises RFormatError (fileio/TextRecords.h) and leaves
    // the model as it was. ReadMol and ReadMolString return false for a text
    // of fewer than four lines.
    bool ReadMol(const std::string& fName);
    bool ReadMolString(const std::string& str);
    bool SaveMol(const std::string& fName) const;
    bool ReadMol2(const std::string& fName);
    void ReadMol2String(const std::string& str);
    std::vector<std::string> GetMol2String(const std::string& resname, bool bResetAtomName, bool bForForceField) const;
    bool SaveMol2(const std::string& fName, const std::string& resname, bool bResetAtomName,
                  bool bForForceField) const;

    // Bond perception (MainModelBonds.cpp). The tolerance and the excluded
    // element pairs default to the user's settings.
    void ConnectBondsAll(const RConnectOptions& options = RConnectOptions::FromSettings());
    // All pairs inside iFrom..iTo; bonds already there are kept and not repeated.
    void ConnectBondsPart(int iFrom, int iTo, const RConnectOptions& options = RConnectOptions::FromSettings());
    // Drops every bond of atom i, then connects it with all other atoms.
    void ConnectBondsOneAtom(int i, const RConnectOptions& options = RConnectOptions::FromSettings());
    // Connects atom i with iFrom..iTo; bonds already there are not repeated.
    void ConnectBondsOneAtom(int i, int iFrom, int iTo,
                             const RConnectOptions& options = RConnectOptions::FromSettings());
    // After atoms were appended: connects each atom from iFirst on with the
    // atoms before it, without repeating bonds that came with them.
    void ConnectBondsForAdditionalAtoms(int iFirst, const RConnectOptions& options = RConnectOptions::FromSettings());
    void DeleteUnnecessaryHHBondAll();
    // Minimum-image offsets for every bond when the cell has a periodic axis.
    void SetPBCIndexOfBonds();
    // Residue by residue, then disulfide bridges; no periodic images.
    void ConnectBondsPDB(const RConnectOptions& options = RConnectOptions::FromSettings());
    // SetPBCIndexOfBonds as a command: without a cell it warns and changes nothing.
    void UpdateBondPBCFlag();
    // Bonds every two multi-selected atoms closer than dCutoff that are not
    // bonded yet (single bonds, periodic images included); returns how many.
    int ConnectBondsAdjacentSelected(double dCutoff);
    // The closest two atoms of every two molecules that come within the cutoff,
    // nearest first. The molecules are those holding a multi-selected atom, or
    // all. The cutoff starts at dCutoffGuess and doubles until some contact is
    // found or it spans the structure. With bAllowReversed each contact is
    // followed by the same contact seen from its other atom.
    std::vector<RContact> GetContactList(bool bAllowReversed, double dCutoffGuess) const;

    // ---- Z-matrix (MainModelZMatrix.cpp) ----
    // Deriving a Z-matrix costs O(N^2); above this many atoms a limited
    // XYZToZMatrixAll leaves it alone.
    static constexpr int kZMatrixAtomLimit = 1000;
    // Chooses the references of row i (earlier atoms only, bonded partners
    // first), keeps its flags and computes its values. Needs rows 0..i.
    void XYZToZMatrix(int i);
    void XYZToZMatrixTail(int i);
    // Makes one row per atom and derives them all, unless bLimit and the
    // model is larger than kZMatrixAtomLimit.
    void XYZToZMatrixAll(bool bLimit);
    // Moves atom i to where row i puts it relative to its references.
    void ZMatrixToXYZ(int i);
    void ZMatrixToXYZTail(int i);
    void ZMatrixToXYZAll();
    // The values of row i from the current positions; a value whose
    // reference is unused or past the last atom is left as it is.
    void ResetGeod(int i);
    void ResetGeodTail(int i);
    void ResetGeodAll();
    // The Tail and All forms above (except XYZToZMatrixAll) act only on a
    // complete Z-matrix.
    std::string GetStrZmatrix() const;
    bool MatchZmatrix(const TMainModel& model) const;
    bool HasConstrainedZMatrix() const;
    int GetNumConstrainedDegreeZMatrix() const;

private:
    void ClearMainFields();
};
