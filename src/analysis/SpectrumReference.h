#pragma once
#include <string>
#include <utility>
#include <vector>

// The user-editable reference files of the spectrum windows, in the
// preference folder: frequency scaling factors and NMR reference shieldings.

inline constexpr const char* kIrScaleFile = "zv_irscale.ref";
inline constexpr const char* kNmrRefFile = "zv_nmr.ref";

struct RIrScale {
    double factor = 1;
    std::string label;
};
struct RNmrReference {
    std::string element;
    double shielding = 0;
    std::string description;
};

// Creates the file with its shipped entries when it is missing; false when
// it cannot be written.
bool EnsureIrScaleFile(const std::string& folder);
std::vector<RIrScale> ReadIrScales(const std::string& folder);
// The references for element; the file is rewritten with the shipped entries
// when it is missing or offers fewer than two for that element.
std::vector<RNmrReference> ReadNmrReferences(const std::string& folder, const std::string& element);
std::vector<RNmrReference> DefaultNmrReferences();
