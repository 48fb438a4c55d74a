#pragma once
#include "model/CalcResult.h"
#include "model/Group.h"

#include <string>

class TMainModel;
class TQEPwout;
struct RQEStructure;

// Whether a file is the standard output of a Quantum ESPRESSO program.
bool IsQEOutput(const std::string& file);

// The element symbol of a species label ("Fe1", "O_up", "Si"); empty when
// the label starts with no element.
std::string QEElementOfLabel(const std::string& label);
// Atoms and cell of a structure into model (its atoms replaced), species
// labels that differ from the element kept as atom names. False, model
// untouched, when a label names no element.
bool QEStructureToModel(const RQEStructure& structure, TMainModel& model, std::string& error);

// What "-json" and the summary report of a run.
RCalcResult QECalcResult(const TQEPwout& out);

// The dispatcher's entries: the last geometry with the results, alone or
// with one model per ionic step (its energy as the frame's text), from one
// reading of the file.
bool ReadQEOutputFile(const std::string& file, TMainModel& model, std::string& error);
bool ReadQEOutputSteps(const std::string& file, TMainModel& model, TGroup<TMainModel>& steps, std::string& error);
