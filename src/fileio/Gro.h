#pragma once
#include "crystal/Cell.h"
#include "model/MainModel.h"
#include "model/Vector3f.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// One frame of a GRO file, lengths already in Å.
struct RGroFrame {
    std::string title;
    std::vector<RVector3f> positions;
    TCell cell; // absent when the box line is all zero
    bool bHasTime = false;
    double timePs = 0.0;
    int64_t step = 0;
};

// Called with the bytes read and the file size; false cancels the reading.
using TReadProgress = std::function<bool(long long done, long long total)>;

// What a streaming read ended with besides the frames it passed on.
struct RGroReadEnd {
    std::string error;       // the file is not a GRO file: no frame at all
    int nDroppedFrames = 0;  // an incomplete frame at the end of the file
    bool bCancelled = false;
};

// GROMACS coordinate files: title, atom count, fixed-column atom lines in nm
// (the precision read from the spacing of the decimal points) and a box line
// of 3 or 9 numbers. Several frames follow each other in one file.
class TGro {
public:
    // The first frame with residues, atom names and the box as the cell.
    static bool ReadGro(const std::string& file, TMainModel& model, std::string& error);
    // Every frame in turn to onFrame (false stops); the frame object is
    // reused, so take what you keep. A damaged end drops that frame only.
    static RGroReadEnd ForEachFrame(const std::string& file, const std::function<bool(RGroFrame&)>& onFrame,
                                    const TReadProgress& progress = {});
    // One frame, with the title line given (a time stays readable as "t= ").
    static std::string FrameText(const TMainModel& model, const std::string& title);
    static bool SaveGro(const std::string& file, const TMainModel& model, std::string& error);
    // The element an atom of this name in this residue is.
    static std::string ElementOf(const std::string& atomName, const std::string& residue);
};
