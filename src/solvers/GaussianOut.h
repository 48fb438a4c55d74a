#pragma once
#include "model/Group.h"
#include "solvers/GaussianLog.h"
#include "solvers/QMProp.h"

#include <string>
#include <vector>

class TMainModel;
struct RCalcResult;

// One geometry of an optimisation, IRC or scan with its energy (hartree)
// and, on an IRC path, its reaction coordinate.
struct RGaussianFrame {
    TGroup<RVector3> positions;
    TGroup<int> numbers; // atomic numbers as printed: -1 point charge, -2 ghost
    double energy = 0;
    double coordinate = 0;
    bool hasEnergy = false;
};

// Everything read from one Gaussian output.
struct RGaussianOutput {
    TGaussianLog log;
    TQMProp prop;
    std::vector<RGaussianFrame> frames;
    std::vector<std::string> summary;
};

// Whether a file is the text output of a Gaussian run.
bool IsGaussianOutput(const std::string& file);

// The final geometry with charges, spin densities, dipole and transition
// dipoles into model (its atoms replaced); false when the lines hold no
// orientation block, then model keeps its atoms.
bool ReadGaussianStructure(const std::vector<std::string>& lines, TMainModel& model);
// The Link 0 lines, wrapped route, title and charge/multiplicity line the
// job was run with.
std::vector<std::string> GaussianKeywordsFromOutput(const std::vector<std::string>& lines);
// Every orientation block as a frame with its energy.
std::vector<RGaussianFrame> ReadGaussianFrames(const std::vector<std::string>& lines);
// The lines worth a look: version, route, energies, convergence, failures.
std::vector<std::string> GaussianSummary(const std::vector<std::string>& lines);

// All passes over the lines; structure as ReadGaussianStructure, keyword
// lines rebuilt, and model.m_pCalcResult filled.
bool ReadGaussianOutputLines(const std::vector<std::string>& lines, const std::string& file, TMainModel& model,
                             RGaussianOutput& output);
// The dispatcher's entry: a file, its final geometry and results.
bool ReadGaussianOutputFile(const std::string& file, TMainModel& model, std::string& error);
// The same with the frames of an optimisation, IRC or scan as models, for
// animation, from one reading of the file.
bool ReadGaussianOutputSteps(const std::string& file, TMainModel& model, TGroup<TMainModel>& steps, std::string& error);

RCalcResult GaussianCalcResult(const TMainModel& model, const RGaussianOutput& output);
