#pragma once
#include <string>

class TMainModel;

// LAMMPS data files ("read_data"/"write_data"): header counts and box,
// then Masses, Atoms (atom_style atomic, charge or full) and Bonds. One atom
// type per element; the element of a type comes from a "# El" comment in
// Masses or from its mass.
class TLammpsData {
public:
    // Atoms (image flags applied), charges as user charges, bonds and the
    // box as the cell. Other sections are skipped. False with error naming
    // the line when the file is malformed.
    static bool Read(const std::string& file, TMainModel& model, std::string& error);
    // The text of a data file: style "full" when the structure has bonds,
    // "charge" when it has charges, else "atomic". A triclinic cell is turned
    // into LAMMPS's orientation (a along x, b in the xy plane); a structure
    // without a cell gets a box around its atoms.
    static std::string Text(const TMainModel& model);
    // "full", "charge" or "atomic": the style Text writes the structure in.
    static std::string AtomStyle(const TMainModel& model);
    static bool Save(const std::string& file, const TMainModel& model, std::string& error);
};
