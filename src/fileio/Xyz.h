#pragma once
#include "fileio/FrameAnimation.h"
#include "model/Group.h"
#include "model/MainModel.h"

#include <string>
#include <vector>

// How the writer lays out a file; the preferences give the defaults.
struct RXyzWriteOptions {
    bool m_bUseLegacyXyz = false;  // no count and title lines (a ".txy" file keeps them)
    bool m_bWriteLattice = true;   // a Lattice="..." line instead of the title when there is a cell
    bool m_bWriteResSeq = false;   // the residue number as a fifth column

    static RXyzWriteOptions FromSettings();
};

using RXyzAnimation = RFrameAnimation;

// Cartesian coordinate files in angstrom (bohr for $coord). Four layouts are
// read: the usual count line, title and atom lines, repeated for several
// frames; the same with a Lattice="..." or Cell_Vectors= second line; a bare
// list of atom lines; a "$coord" block. Readers that fail show one message
// naming the file and line and leave their outputs as they were.
class TXYZ {
public:
    // The first frame: atoms are appended to the model, the title and cell
    // set when the file gives them.
    static bool ReadXYZ(const std::string& fileName, TMainModel& model);
    // False, after a message, when the file cannot be written.
    static bool SaveXYZ(const std::string& fileName, const TMainModel& model);
    static bool SaveXYZ(const std::string& fileName, const TMainModel& model, const RXyzWriteOptions& options);
    // One frame as the writer lays it out, count and title lines always
    // included (frames of a multi-frame file follow each other).
    static std::string FrameText(const TMainModel& model);
    // Number of frames; 0, after a message, when the file cannot be split
    // into frames.
    static int CountXYZModel(const std::string& fileName);
    // A file of exactly one frame, with bonds and a Z-matrix.
    static bool ImportOne(const std::string& fileName, TMainModel& model);
    // Every frame as its own model, appended to models, with bonds and a
    // Z-matrix; all or nothing.
    static bool ImportAnim(const std::string& fileName, TGroup<TMainModel>& models, RXyzAnimation& animation);
};
