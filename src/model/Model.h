#pragma once
#include "crystal/Cell.h"
#include "crystal/Symmetry.h"
#include "model/Atom.h"
#include "model/Bond.h"
#include "model/Group.h"
#include "model/MDFF.h"
#include "model/Matrix33.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class TByteWriter;

// A structure: atoms, bonds, the periodic cell, MD references, the four
// "marked" atoms (most recent first, -1 = empty) and the multi-selection.
class TModel {
public:
    TGroup<RAtom> m_Atoms;
    TGroup<RBond> m_Bonds;
    TCell m_Cell;
    TMDFF m_MDFF;
    std::array<int32_t, 4> m_iSelectedAtom{-1, -1, -1, -1};
    TGroup<int> m_iMultiSelect;
    TSymmetry m_Symmetry;
    std::string m_strFilePath;
    bool m_bModified = false;

    TModel() = default;
    TModel(const TModel&) = default;
    TModel& operator=(const TModel&) = default;
    // Lists of models grow by moving them, not by copying every atom.
    TModel(TModel&&) noexcept = default;
    TModel& operator=(TModel&&) noexcept = default;
    virtual ~TModel() = default;

    virtual void Init();
    virtual void DeleteAllAtom();
    virtual void DeleteAtom(int i);
    virtual void Merge(const TModel& model);
    virtual std::string GetFilePathNewExt(const std::string& newExt) const;
    // The snapshot encoding appended to bytes (through SerializeTo).
    void Serialize(TGroup<uint8_t>& bytes) const;
    virtual void SerializeTo(TByteWriter& w) const;
    // Reads from position i and advances it; throws std::out_of_range on truncated input.
    virtual void Deserialize(const TGroup<uint8_t>& bytes, int& i);

    // Copying.
    void Assign(const TModel& model);
    void AssignStruct(const TModel& model);
    void AssignPos(const TModel& model);
    bool AssignPosCell(const TModel& model);

    // Counts.
    int GetAtomCount() const { return m_Atoms.GetCount(); }
    int GetBondCount() const { return m_Bonds.GetCount(); }
    void SetAtomCount(int n) { m_Atoms.SetCount(n); }
    void SetBondCount(int n) { m_Bonds.SetCount(n); }
    int GetVisibleAtomCount() const;

    // Marked atoms.
    void SetSelectedAtom(int iSel);
    int GetSelectedAtom(int i) const;
    std::array<int32_t, 4> GetSelectedAtomAll() const { return m_iSelectedAtom; }
    void SetSelectedAtomAll(const std::array<int32_t, 4>& a);
    void ClearSelectedAtom() { m_iSelectedAtom = {-1, -1, -1, -1}; }
    bool HasNoSelectedAtom() const;
    void OrderSelectedAtom();
    void RemoveOverlapInSelectedAtom();

    // Multi-selection (selection order, no duplicates).
    void ToggleMultiSelect(int i);
    void SetMultiSelect(int i, bool b);
    void ClearMultiSelect() { m_iMultiSelect.DeleteAll(); }
    bool IsMultiSelect(int i) const { return m_iMultiSelect.IndexOf(i) >= 0; }

    // Bonds.
    bool IsBonded(int i, int j) const;
    TGroup<int> GetBondedIdx(int i) const;
    int GetBondOrderOnAtom(int i) const;
    TGroup<int> GetBondOrders() const;
    void CheckConjugateBond();
    std::vector<std::vector<int>> GetBondsOfAtoms() const;
    void SortBonds();
    std::string GetStrBonds() const;

    // Geometry.
    virtual RVector3 GetCenter() const;
    RVector3 GetMassCenter() const;
    RVector3 GetGeometryCenter() const;
    // Mean position of the listed atoms.
    RVector3 GetGeometricCenter(const TGroup<int>& atoms) const;
    // One geometric centre per molecule, in molecule order.
    TGroup<RVector3> GetCentersOfGeometries() const;
    double GetRadiusGyration() const;
    bool GetAtomsMinMax(RVector3& vmin, RVector3& vmax) const;
    RVector3 GetLowerBound() const;
    RVector3 GetUpperBound() const;
    int GetNearestAtom(const RVector3& v) const { return GetNearestAtom(v, 0, GetAtomCount() - 1); }
    int GetNearestAtom(const RVector3& v, int iStart, int iEnd) const;
    virtual void Shift(const RVector3& v);
    virtual void Rotate(const RVector3& vAxis, double angle);
    // Applies mat to the cell vectors and, when bChangeAtomPos, to the positions.
    virtual void Tranform(const RMatrix33& mat, bool bChangeAtomPos);
    // Principal axes of the listed atoms (mass weighted), ascending moments.
    TGroup<RVector3> GetPrincipalAxesOfGroup(const TGroup<int>& atoms) const;
    // Rotates about the mass centre so that the principal axes (ascending
    // moments) lie along x, y, z.
    void AlignToPrincipalAxes();
    // Root-mean-square positional deviation from a model with as many atoms.
    bool GetRMS(const TModel& model, double& dRMS) const;

    // Mass and composition.
    double GetMass() const;
    double GetVolume() const { return m_Cell.GetVolume(); }
    double GetDensity() const;
    std::string GetStrElem() const;
    std::string GetMolFormula() const;
    std::string GetMolFormulaSelected() const;
    std::string GetPartialMolFormula(const TGroup<int>& atoms) const { return FormulaOf(atoms.ToArray()); }

    // Repeats the model na x nb x nc times along the cell vectors: copy
    // (i, j, k) is block m = na*(k*nb + j) + i of the atoms and of the bonds
    // (block 0 is the model as it was), and the cell grows to na*a, nb*b,
    // nc*c. A bond that leaves the cell joins, in every copy, the copy that
    // holds its far end, with the offset recomputed in the new cell. Counts
    // below 1, or a result too large to index, show "Invalid supercell
    // parameters." and change nothing; so does a model without a cell.
    bool Supercell(int na, int nb, int nc);

    // Comparison.
    bool IsSameNoCareBond(const TModel& model) const;
    bool IsMatchElems(const TModel& model) const;
    bool IsSimilarTo(const TModel& model, double dTolerance) const;

    // Optimisation flags and occupancy.
    bool HasConstrainedDir() const;
    int GetNumAtomConstrained() const;
    void ClearOptFlag();
    bool HasPartialOccupancy() const;

    // Modified state; bResetFF drops the MD references, which no longer match.
    void SetAsModified(bool bResetFF = true);
    void SetAsUnmodified() { m_bModified = false; }
    bool IsModified() const { return m_bModified; }

    // File path.
    const std::string& GetFilePath() const { return m_strFilePath; }
    void SetFilePath(const std::string& path) { m_strFilePath = path; }
    std::string GetFolder() const;
    std::string GetFileName() const;
    std::string GetExt() const;
    std::string GetFileNameNoExt() const;
    std::string GetFilePathNoExt() const;

    // The counts line, atom block and bond block of a molfile; dummy atoms
    // are left out unless bIncludeDummy (fileio/Mol.cpp).
    std::string GetMOLString(bool bIncludeDummy) const;

    // Snapshot file: the whole encoding in one block. Both show a message and
    // return false on failure; a failed read leaves the model unchanged.
    bool SerializeToFile(const std::string& fileName) const;
    // SerializeToFile without the message, for callers that say more. With
    // bOverwrite the file's storage is written over in place (see OverwriteFile).
    bool WriteSnapshot(const std::string& fileName, bool bOverwrite = false) const;
    bool DeserializeFromFIle(const std::string& fileName);

private:
    std::string FormulaOf(const std::vector<int>& atoms) const;
};
