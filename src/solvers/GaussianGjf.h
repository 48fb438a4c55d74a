#pragma once
#include <string>
#include <vector>

class TMainModel;

// Gaussian input files (".gjf", ".com"; ".in" for the GAMESS-style layout
// with "$end"): the structure's keyword text with its placeholder line
// replaced by Cartesian or Z-matrix coordinates, and back.
class TGaussianFileIO {
public:
    // False, after a message, when the keyword text is not Gaussian's or uses
    // "%ZV_COORD%"; the model is never changed. With autoCharge the charge
    // becomes the formal charge estimated from the structure.
    static bool SaveGJF(const std::string& fileName, const TMainModel& model, bool autoCharge);
    // The text SaveGJF writes; empty with error set on a refusal.
    static std::vector<std::string> GetGJFLines(const std::string& fileName, const TMainModel& model, bool autoCharge,
                                                std::string& error);
    // Structure and keyword text; false with error set when the file cannot
    // be read or holds no atoms.
    static bool ReadGJF(const std::string& fileName, TMainModel& model, std::string& error);
    // +1 per four-valent nitrogen, -1 per singly bonded terminal oxygen.
    static int EstimateFormalCharge(const TMainModel& model);
};
