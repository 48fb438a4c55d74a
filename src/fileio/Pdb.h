#pragma once
#include "model/MainModel.h"

#include <string>

// Protein Data Bank files. The reader takes the first model of a file (up to
// the first CONECT, END or ENDMDL record) with residues and the cell; bonds
// are perceived afterwards, CONECT records are not read. The writer keeps
// residues when the model has them, else writes one hetero residue "MOL"
// with CONECT records.
class TPDB {
public:
    // RFormatError "Unknown atom <name>" for an atom whose element cannot be
    // told; the model is then unchanged.
    static bool ReadPDB(const std::string& fileN, TMainModel& model);
    static bool SavePDB(const std::string& fileN, const TMainModel& model);
    static std::string GetPDBString(const TMainModel& model);
    // 9 for atoms of other than the twenty standard residues, else 1 for N,
    // 2 for CA, 3 for C and 0 for the other atoms.
    static void CheckBackbone(TMainModel& model);
    // 1..20 for the standard amino acids (CYX as CYS, HIP as HIS), else 0.
    static int GetResidueIndex(const std::string& str);
    // More than one "ATOM" record with serial 1.
    static bool HasMultipleFrames(const std::string& sFile);
};
