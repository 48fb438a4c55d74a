/*
 * Reads the standard output of Quantum ESPRESSO runs into models. Each reading goes through Load,
 * which parses the file with TQEPwout and requires a last structure. FinalModel then converts that
 * structure with QEStructureToModel and attaches the run's results from QECalcResult.
 * ReadQEOutputSteps also converts every ionic frame, labels each one with its energy text, and
 * lets all of them share the final result object. IsQEOutput only scans the opening lines for a
 * program banner.
 */
#include "solvers/QEOutputFile.h"
#include "model/AtomParam.h"
#include "model/MainModel.h"
#include "model/Message.h"
#include "model/PhysConst.h"
#include "solvers/QEPwout.h"

#include <cctype>
#include <fstream>
#include <memory>

namespace {

// Number of leading lines IsQEOutput examines before it gives up.
constexpr int kHeaderLines = 60;

// The reading failed as a whole (error set) or kept going past a damaged
// block, which is reported as a warning.
bool Load(const std::string& file, TQEPwout& out, std::string& error)
{
    out.Create(file);
    if (!out.bValid) {
        error = out.m_errors.empty() ? "ERROR: " + file + " is not an output of Quantum ESPRESSO."
                                     : out.m_errors.front() + " in " + file;
        return false;
    }
    if (!out.GetLast()) {
        error = (out.m_errors.empty() ? std::string("Coordinates not found.") : out.m_errors.front()) + " in " + file;
        return false;
    }
    if (!out.m_errors.empty()) ShowMessage(out.m_errors.front() + " in " + file, EMsgType::Warning);
    return true;
}

// Falls back to the 1-based frame number when fewer energy texts than frames were read. For
// example, index 3 of a file with three energies gives "4".
std::string FrameText(const TQEPwout& out, int frame)
{
    if (frame < static_cast<int>(out.slEnergy.size())) return out.slEnergy[static_cast<size_t>(frame)];
    return std::to_string(frame + 1);
}

// The last geometry with the results of the run.
bool FinalModel(const TQEPwout& out, TMainModel& model, std::string& error)
{
    // Conversion goes into a local model, so the caller's model is left unchanged when a label
    // fails.
    TMainModel read;
    if (!QEStructureToModel(*out.GetLast(), read, error)) return false;
    read.m_pCalcResult = std::make_shared<RCalcResult>(QECalcResult(out));
    model = std::move(read);
    return true;
}

} // namespace

bool IsQEOutput(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    std::string line;
    for (int i = 0; i < kHeaderLines && std::getline(in, line); ++i)
        if (line.find("Quantum ESPRESSO") != std::string::npos || line.find("Program PWSCF") != std::string::npos ||
            line.find("Program CP ") != std::string::npos || line.find("Program RISM1D") != std::string::npos)
            return true;
    return false;
}

std::string QEElementOfLabel(const std::string& label)
{
    // A two-letter symbol is tried before a one-letter one, with the case normalised. "FE2" gives
    // "Fe"; "O_up" stops at '_' and gives "O"; "Ox" is no element, so it gives "O".
    if (label.empty() || !std::isalpha(static_cast<unsigned char>(label[0]))) return {};
    std::string one(1, static_cast<char>(std::toupper(static_cast<unsigned char>(label[0]))));
    if (label.size() > 1 && std::isalpha(static_cast<unsigned char>(label[1]))) {
        const std::string two = one + static_cast<char>(std::tolower(static_cast<unsigned char>(label[1])));
        if (TAtomParam::IsRealElement(two)) return two;
    }
    return TAtomParam::IsRealElement(one) ? one : std::string{};
}

bool QEStructureToModel(const RQEStructure& structure, TMainModel& model, std::string& error)
{
    TMainModel read;
    // labels must have at least as many entries as positions. optFlags may be shorter, and atoms
    // past its end keep their default flags.
    for (size_t i = 0; i < structure.positions.size(); ++i) {
        const std::string& label = structure.labels[i];
        const std::string element = QEElementOfLabel(label);
        if (element.empty()) {
            error = "ERROR: Failed to read elements of each atoms (" + label + ")";
            return false;
        }
        RAtom atom = RAtom::Create(element, structure.positions[i]);
        // A label such as "Fe1" is kept as the atom's name; a plain "Fe" is not.
        if (label != element) atom.m_name = label;
        if (i < structure.optFlags.size())
            for (int k = 0; k < 3; ++k) atom.SetLopt(k + 1, structure.optFlags[i][static_cast<size_t>(k)]);
        read.m_Atoms.Add(atom);
    }
    read.m_Cell.m_bExist = true;
    read.m_Cell.m_vector = structure.cell;
    read.m_Cell.m_origin = {0, 0, 0};
    model = std::move(read);
    return true;
}

RCalcResult QECalcResult(const TQEPwout& out)
{
    RCalcResult result;
    result.program = "quantumespresso";
    for (const std::string& text : out.slEnergy) result.energies.push_back(TQEPwout::EnergyOf(text) / 2.0); // Ry to hartree
    if (!out.slEnergy.empty()) result.finalEnergy = out.GetEnergyFinal() / 2.0;
    result.frames = out.GetNumFrame();
    result.converged = out.IsConverged();
    result.status = out.sStatusAnim;
    if (!out.m_totalForce.empty()) result.totalForce = out.m_totalForce.back();
    if (!out.m_fermiEnergy.empty()) result.fermiEnergyEv = out.m_fermiEnergy.back();
    if (!out.m_highestOccupied.empty()) result.highestOccupiedEv = out.m_highestOccupied.back();
    result.pressureKbar = out.GetPressKbar();
    result.stepTotalForces = out.m_totalForce;
    result.stepPressuresKbar = out.m_pressureKbar;
    // Forces belong to the last step only when that step printed them.
    if (!out.m_forces.empty() && static_cast<int>(out.m_forces.size()) >= out.GetNumFrame() - 1 &&
        static_cast<int>(out.m_forces.size()) >= static_cast<int>(out.slEnergy.size())) {
        const double scale = PhysConst::kHartreeEV / 2.0 / TQEPwout::GetCellCoef(); // Ry/bohr to eV/angstrom
        for (const RVector3& f : out.m_forces.back()) result.forces.push_back(f * scale);
    }
    return result;
}

bool ReadQEOutputFile(const std::string& file, TMainModel& model, std::string& error)
{
    TQEPwout out;
    return Load(file, out, error) && FinalModel(out, model, error);
}

bool ReadQEOutputSteps(const std::string& file, TMainModel& model, TGroup<TMainModel>& steps, std::string& error)
{
    TQEPwout out;
    TMainModel final;
    // The final model is converted first, so a failing file leaves both model and steps untouched.
    if (!Load(file, out, error) || !FinalModel(out, final, error)) return false;
    TGroup<TMainModel> read;
    for (int i = 0; i < out.GetNumFrame(); ++i) {
        const RQEStructure* step = out.GetFrame(i);
        // Frames that TQEPwout cannot return are skipped, so steps may hold fewer models than
        // GetNumFrame.
        if (!step) continue;
        TMainModel frame;
        if (!QEStructureToModel(*step, frame, error)) return false;
        frame.m_sample = FrameText(out, i);
        // Every step points to the same result object as the final model.
        frame.m_pCalcResult = final.m_pCalcResult;
        read.Add(std::move(frame));
    }
    // Results are assigned only after every frame has converted.
    model = std::move(final);
    steps = std::move(read);
    return true;
}
