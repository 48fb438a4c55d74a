#pragma once
#include "model/Group.h"

#include <string>
#include <vector>

// A section the reader keeps without looking into it (virtual sites,
// exclusions, pair types...), so that a written topology stays complete.
struct RGroTopSection {
    std::string m_name;
    std::vector<std::string> m_lines;
};

// One [ moleculetype ] with the data lines of its sections.
class TGroTopDefined {
public:
    std::string MoleculetypeLine; // "name nrexcl"
    std::vector<std::string> Atoms, Bonds, Pairs, Angles, Dihedrals, PositionRestraints, Settles;
    std::vector<RGroTopSection> OtherSections;

    // The first word of the moleculetype line.
    std::string GetName() const;
    double GetTotalCharge() const;
};

// A GROMACS topology (.top with its .itp includes) held as section lines. The
// lines are normalised: no comment, trimmed, single blanks between fields.
class TGroTop {
public:
    std::string FileName;
    std::string ForceFieldName;
    std::string Defaults;
    TGroup<std::string> MoleculeNamesUsed;
    TGroup<int> MoleculeCountsUsed;
    std::vector<TGroTopDefined> Moleculetypes;
    std::vector<std::string> AtomtypeLines, BondtypeLines, AngletypeLines, DihedraltypeLines;
    std::vector<RGroTopSection> OtherTypeSections;
    bool Loaded = false;

    TGroTop() = default;
    explicit TGroTop(const std::string& fileName) { ReadTop(fileName); }

    // Preprocesses the file into the temporary folder and reads that copy
    // (the file itself when preprocessing fails). False after the message.
    bool ReadTop(const std::string& fileName, const std::vector<std::string>& predefined = {});
    // Reads lines already preprocessed; fileName only names them in messages.
    bool ReadLines(const std::vector<std::string>& lines, const std::string& fileName);
    // One self-contained topology.
    std::string GetTopText() const;
    bool WriteTop(const std::string& fileName) const;
    // The topology as an Amber prmtop, converted by ParmEd with the Python of
    // the settings.
    bool WritePrmtop(const std::string& prmtopFileName) const;

    // The [ defaults ] line of a force field the program assigns; empty for others.
    static std::string GetStrDefaults(const std::string& forceFieldName);

    int GetNumSpeciesDefined() const { return static_cast<int>(Moleculetypes.size()); }
    int GetNumSpeciesUsed() const { return MoleculeNamesUsed.GetCount(); }
    // The molecule type a [ molecules ] name refers to; null when none.
    const TGroTopDefined* FindMoleculetype(const std::string& name) const;
    long long GetNumAtomUsedTotal() const;
    long long GetNumBondUsedTotal() const;
    double GetTotalChargeUsed() const;

    // Global atom index: over the [ molecules ] rows in order, each repeated
    // by its count, then over the [ atoms ] lines. Empty / 0 when out of range.
    std::string IdxAtomGlobalToMoleName(long long idx) const;
    std::string IdxAtomGlobalToAtomName(long long idx) const;
    double IdxAtomGlobalToCharge(long long idx) const;
    std::string IdxAtomGlobalToAtomType(long long idx) const;
    // Lennard-Jones parameters of an [ atomtypes ] line (0 when missing).
    double IdxAtomTypeToSig(int idx) const;
    double IdxAtomTypeToEps(int idx) const;
    // Per global atom: the mass of its atom line, else of its atom type.
    std::vector<double> GetMassList() const;
    std::vector<double> GetListCharge() const;

private:
    // The atom line of a global index; empty when out of range.
    std::vector<std::string> AtomFieldsOf(long long idx) const;
    double AtomTypeField(int idx, int fromEnd) const;
};
