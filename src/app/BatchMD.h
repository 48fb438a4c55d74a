#pragma once
#include "fileio/Json.h"
#include "mdbuild/GroTop.h"

#include <optional>
#include <string>
#include <vector>

class TMainModel;

// What the MD options of one command-line run share: the water model and
// force field (from the settings unless "-watermodel" names one) and the
// topology of "-top".
struct RBatchMD {
    std::string waterModel;   // label the builder packs
    std::string gromacsWater; // GROMACS name the topology includes (SPC and TIP3P have no label)
    std::string forceField;
    std::optional<TGroTop> top;
};

// The run's defaults from the settings.
RBatchMD BatchMDFromSettings();

// "-pack SPECIES BOX", "-watermodel NAME", "-top FILE"; false after a console
// message. Other options: nullopt.
std::optional<bool> RunMDOption(const std::string& option, const std::vector<std::string>& args, TMainModel& model,
                                RBatchMD& md);

// "-outfile x.top": the system's GROMACS topology.
bool SaveSystemTopology(const std::string& path, const TMainModel& model, const RBatchMD& md);

// "topology": "molecules" as [name, count], "atoms", "total_charge", "bonds".
void AddTopologyJson(const TGroTop& top, RJson& doc);
