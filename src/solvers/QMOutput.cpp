/*
 * Turns the output of a molecular quantum-chemistry program into a model and a result record. A
 * parser, given by the caller or picked by content in QMOutputParserOf, maps the file's lines to
 * an RQMOutput in ParseQMOutputFile; ApplyQMOutput then rebuilds the model from the final
 * geometry, adds Mulliken charges and the dipole, connects bonds and attaches the RCalcResult from
 * QMCalcResult. Parsers call the frame helpers while they read, so a geometry replaced before it
 * got an energy is dropped and ReadQMOutputSteps gets one frame per computed step.
 */
#include "solvers/QMOutput.h"
#include "model/CalcResult.h"
#include "model/MainModel.h"
#include "model/Message.h"
#include "solvers/CndosOutput.h"
#include "solvers/GamessOutput.h"
#include "solvers/NWChemOutput.h"
#include "solvers/FrameModels.h"
#include "solvers/OutputText.h"

const std::vector<double>& RQMOutput::Energies() const
{
    // A higher method wins only when it has at least as many values as SCF: with 3 SCF and 2 MP2
    // energies, MP2 is skipped and the SCF list is returned.
    for (const std::vector<double>* list : {&ccsdtEnergies, &mp2Energies})
        if (!list->empty() && list->size() >= scfEnergies.size()) return *list;
    return scfEnergies;
}

std::optional<double> RQMOutput::FinalEnergy() const
{
    // Unlike Energies there is no coverage check: with 3 SCF and 1 MP2 energy this returns that
    // MP2 value; nullopt only when all three lists are empty.
    for (const std::vector<double>* list : {&ccsdtEnergies, &mp2Energies, &scfEnergies})
        if (!list->empty()) return list->back();
    return std::nullopt;
}

void StartFrame(std::vector<RQMFrame>& frames, RQMFrame frame)
{
    // Because of this replacement, at most the last frame of the list can lack an energy.
    if (!frames.empty() && !frames.back().energy) frames.pop_back();
    frames.push_back(std::move(frame));
}

void SetFrameEnergy(std::vector<RQMFrame>& frames, double energy)
{
    // An energy met before any frame is dropped; a second energy for the same frame overwrites the
    // first.
    if (!frames.empty()) frames.back().energy = energy;
}

void DropTrailingFrameWithoutEnergy(std::vector<RQMFrame>& frames)
{
    // A lone frame is kept even without an energy, so a run stopped before its first energy still
    // yields one geometry.
    if (frames.size() > 1 && !frames.back().energy) frames.pop_back();
}

namespace {

void AddAtoms(const RQMFrame& frame, TMainModel& model)
{
    for (size_t k = 0; k < frame.numbers.size(); ++k) {
        RAtom atom = RAtom::Create(frame.numbers[k], frame.positions[k]);
        // The fallback keeps every atom in place, so atom k of the model stays paired with
        // mulliken[k] in ApplyQMOutput.
        if (atom.m_iParam < 0) atom = RAtom::Create(0, frame.positions[k]);
        model.m_Atoms.Add(atom);
    }
}

// The final geometry and results into model, the parsed output kept.
bool ReadQMOutput(const std::string& file, TQMOutputParser parse, TMainModel& model, RQMOutput& output,
                  std::string& error)
{
    if (!ParseQMOutputFile(file, parse, output, error)) return false;
    if (!ApplyQMOutput(output, model, error)) {
        // A read failure already named the file in its message; only an apply failure gets the
        // file appended here.
        error += "\n" + file;
        return false;
    }
    // The warning is shown only after the model has been replaced.
    if (!output.warning.empty()) ShowMessage(output.warning + "\n" + file, EMsgType::Warning);
    return true;
}

} // namespace

RCalcResult QMCalcResult(const TMainModel& model, const RQMOutput& output)
{
    RCalcResult result;
    const TQMProp& prop = output.prop;
    result.program = output.program;
    result.normalTermination = output.normalTermination;
    if (prop.m_bHasChargeMulti) {
        result.charge = prop.m_iCharge;
        result.multiplicity = prop.m_iMultiplicity;
    }
    result.energies = output.Energies();
    result.finalEnergy = output.FinalEnergy();
    result.optimizationCompleted = output.optimizationCompleted;
    for (const RVibMode& mode : prop.m_modes) {
        result.frequencies.push_back(mode.freq);
        // A kind's list is filled only when some mode carried it, and then holds one value per
        // mode, zero for modes without it.
        if (prop.HasIntensity(VIB_IR)) result.irIntensities.push_back(mode.intensity[VIB_IR]);
        if (prop.HasIntensity(VIB_RAMAN)) result.ramanActivities.push_back(mode.intensity[VIB_RAMAN]);
    }
    for (const RExcitation& state : prop.m_excitations) result.excitedStates.push_back({state.label, state.ev, state.nm, state.f});
    if (model.m_bHasChargeMulliken) {
        // Charges come from the model, not the output, so this must run after ApplyQMOutput has
        // set them.
        std::vector<double>& values = result.charges["mulliken"];
        for (int k = 0; k < model.GetAtomCount(); ++k) values.push_back(model.m_Atoms[k].m_dChargeMulliken);
    }
    if (output.dipole) result.dipole = output.dipole;
    // frames counts every frame, frameEnergies only those with an energy; they differ by one when
    // a lone frame without energy was kept.
    result.frames = static_cast<int>(output.frames.size());
    for (const RQMFrame& frame : output.frames)
        if (frame.energy) result.frameEnergies.push_back(*frame.energy);
    if (!output.warning.empty()) result.status = output.warning;
    return result;
}

bool ApplyQMOutput(const RQMOutput& output, TMainModel& model, std::string& error)
{
    // The check comes before Init, so a failed apply leaves the model as it was.
    if (!output.finalGeometry || output.finalGeometry->numbers.empty()) {
        error = "Coordinates not found.";
        return false;
    }
    // The title is kept across Init and put back on the reset model.
    const std::string title = model.m_sample;
    model.Init();
    model.m_sample = title;
    AddAtoms(*output.finalGeometry, model);
    // Charges are taken only when their count matches the atom count; otherwise
    // m_bHasChargeMulliken stays as Init left it.
    if (output.mulliken.size() == output.finalGeometry->numbers.size()) {
        model.m_bHasChargeMulliken = true;
        for (size_t k = 0; k < output.mulliken.size(); ++k)
            model.m_Atoms[static_cast<int>(k)].m_dChargeMulliken = output.mulliken[k];
    }
    if (output.dipole) model.SetDipole(*output.dipole);
    model.ConnectBondsAll();
    // Built last, because QMCalcResult reads the charges just set on the model.
    model.m_pCalcResult = std::make_shared<const RCalcResult>(QMCalcResult(model, output));
    return true;
}

bool ParseQMOutputFile(const std::string& file, TQMOutputParser parse, RQMOutput& output, std::string& error)
{
    std::vector<std::string> lines;
    if (!ReadTextLines(file, lines)) {
        error = "ERROR: Cannot open " + file;
        return false;
    }
    // Parsing itself cannot fail here; only opening the file can. parse must not be null.
    output = parse(lines);
    return true;
}

bool ReadQMOutputFile(const std::string& file, TQMOutputParser parse, TMainModel& model, std::string& error)
{
    RQMOutput output;
    return ReadQMOutput(file, parse, model, output, error);
}

bool ReadQMOutputSteps(const std::string& file, TQMOutputParser parse, TMainModel& model, TGroup<TMainModel>& steps,
                       std::string& error)
{
    // Read into a separate model so that model and steps change only after a successful read.
    TMainModel final;
    RQMOutput output;
    if (!ReadQMOutput(file, parse, final, output, error)) return false;
    steps = BondedFrameModels(output.frames, AddAtoms);
    model = std::move(final);
    return true;
}

TQMOutputParser QMOutputParserOf(const std::string& file)
{
    // The first test that matches wins, so the order decides for a file more than one test
    // accepts.
    if (IsGamessOutput(file)) return ParseGamessOutput;
    if (IsNWChemOutput(file)) return ParseNWChemOutput;
    if (IsCndosOutput(file)) return ParseCndosOutput;
    return nullptr;
}

bool ReadQMOutputProp(const std::string& file, TQMProp& prop, std::string& error)
{
    const TQMOutputParser parse = QMOutputParserOf(file);
    if (!parse) {
        error = "Not a GAMESS, NWChem or CNDO/S output: " + file;
        return false;
    }
    RQMOutput output;
    if (!ParseQMOutputFile(file, parse, output, error)) return false;
    // Only the properties are kept; no model is changed and the warning is not shown.
    prop = std::move(output.prop);
    return true;
}
