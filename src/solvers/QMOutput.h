#pragma once
#include "model/Group.h"
#include "model/Vector3.h"
#include "solvers/QMProp.h"

#include <optional>
#include <string>
#include <vector>

class TMainModel;
struct RCalcResult;

// One geometry of a run with the energy (hartree) computed on it.
struct RQMFrame {
    std::vector<int> numbers; // atomic numbers; 0 for dummy atoms
    std::vector<RVector3> positions; // angstrom
    std::optional<double> energy;
};

// What the output readers of the molecular quantum-chemistry programs other
// than Gaussian report, in one shape the model, the spectrum windows and
// "-json" take from.
struct RQMOutput {
    std::string program; // as "gamess"
    TQMProp prop;
    std::vector<RQMFrame> frames; // every geometry that got an energy, in order
    std::optional<RQMFrame> finalGeometry;
    // Energies (hartree) per method, one per calculation in file order.
    std::vector<double> scfEnergies, mp2Energies, ccsdtEnergies;
    std::vector<double> mulliken; // atom order of the final geometry
    std::optional<RVector3> dipole; // Debye
    bool normalTermination = false;
    std::optional<bool> optimizationCompleted;
    std::string warning; // why the output looks incomplete; empty when it does not

    // The energies of the highest method that covers every calculation; SCF otherwise.
    const std::vector<double>& Energies() const;
    // The last energy of the highest method reported at all.
    std::optional<double> FinalEnergy() const;
};

// The frames start a new geometry when a reader meets one; a frame that got
// no energy before the next geometry was the same one printed again.
void StartFrame(std::vector<RQMFrame>& frames, RQMFrame frame);
void SetFrameEnergy(std::vector<RQMFrame>& frames, double energy);
void DropTrailingFrameWithoutEnergy(std::vector<RQMFrame>& frames);

RCalcResult QMCalcResult(const TMainModel& model, const RQMOutput& output);

using TQMOutputParser = RQMOutput (*)(const std::vector<std::string>& lines);

// The final geometry with charges and results into model (atoms replaced);
// false with error set when the output holds no geometry, model untouched.
bool ApplyQMOutput(const RQMOutput& output, TMainModel& model, std::string& error);
// Dispatcher entries: the final geometry of a file with its results, alone
// or with every frame as a model, from one reading of the file.
bool ReadQMOutputFile(const std::string& file, TQMOutputParser parse, TMainModel& model, std::string& error);
bool ReadQMOutputSteps(const std::string& file, TQMOutputParser parse, TMainModel& model, TGroup<TMainModel>& steps,
                       std::string& error);
// The parser of a GAMESS, NWChem or CNDO/S output by its content; nullptr for any other file.
TQMOutputParser QMOutputParserOf(const std::string& file);
// The properties of a GAMESS, NWChem or CNDO/S output (by its content); false with
// error set when the file is neither or cannot be read.
bool ReadQMOutputProp(const std::string& file, TQMProp& prop, std::string& error);
// The parsed output of a file; false with error set when it cannot be read.
bool ParseQMOutputFile(const std::string& file, TQMOutputParser parse, RQMOutput& output, std::string& error);
