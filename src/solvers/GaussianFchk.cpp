/*
 * Reads a Gaussian formatted checkpoint into the main model and a calculation result.
 * ReadFchkRecords parses the file into named number arrays and text entries; scalars are stored as
 * one-element arrays, so Find and Scalar treat both alike. FchkToModel then rebuilds atoms,
 * Mulliken charges and dipole in the model, and fills a TQMProp with orbitals, vibrations and
 * excited states. ReadGaussianFchkFile runs both, connects bonds, and copies the TQMProp values
 * into a new RCalcResult attached to the model.
 */
#include "solvers/GaussianFchk.h"
#include "fileio/TextRecords.h"
#include "model/CalcResult.h"
#include "model/MainModel.h"
#include "model/PhysConst.h"
#include "solvers/OutputText.h"

namespace {

// Fchk coordinates are in bohr and the dipole in atomic units; these factors convert to Å and
// Debye.
constexpr double kBohrToAngstrom = 0.529177210903;
constexpr double kAuToDebye = 2.54175;
const char* const kFailed = "ERROR: Failed to read the fchk file.";

// "Name<blanks>  T   N=  count" or "Name<blanks>  T   value", the type at column 44.
bool ParseHeader(const std::string& line, std::string& name, char& type, bool& isArray, std::string& value)
{
    // Header lines start in the first column, while data lines start with a blank, which is how
    // the two are told apart. At least 45 characters are needed to reach the type and value.
    if (line.size() < 45 || line[0] == ' ') return false;
    type = line[43];
    if (type != 'I' && type != 'R' && type != 'C' && type != 'L' && type != 'H') return false;
    name = Trimmed(std::string_view(line).substr(0, 40));
    const std::string rest = Trimmed(std::string_view(line).substr(44));
    // "N=" marks an array, and the text after it is the element count.
    isArray = rest.starts_with("N=");
    value = isArray ? Trimmed(rest.substr(2)) : rest;
    return true;
}

// "Vib-E2" holds per-mode rows: frequencies first, IR intensities fourth;
// "Vib-Modes" the displacements, 3 per atom per mode.
void ReadVibrations(const RFchkRecords& records, size_t atoms, TQMProp& prop)
{
    const auto* e2 = records.Find("Vib-E2");
    if (!e2) return;
    size_t modes = 0;
    // Example: three atoms give candidates 3 and 4. A 12-value Vib-E2 fits 3 modes with 4 rows
    // each, but 4 modes would have only 3 rows, so 3 is taken. When both fit, the later candidate,
    // 3N-5, wins.
    for (size_t candidate : {3 * atoms - 6, 3 * atoms - 5})
        if (candidate > 0 && e2->size() % candidate == 0 && e2->size() / candidate >= 4) modes = candidate;
    if (modes == 0) return;
    const auto* displacements = records.Find("Vib-Modes");
    // Displacements are used only when the count matches exactly; otherwise the modes get
    // frequencies and intensities only.
    const bool withDisplacements = displacements && displacements->size() == modes * 3 * atoms;
    prop.m_modes.resize(modes);
    for (size_t k = 0; k < modes; ++k) {
        prop.m_modes[k].freq = (*e2)[k];
        prop.m_modes[k].intensity[VIB_IR] = (*e2)[3 * modes + k];
        if (!withDisplacements) continue;
        for (size_t a = 0; a < atoms; ++a) {
            // Laid out mode by mode, then atom by atom, each with x, y, z.
            const size_t at = (k * atoms + a) * 3;
            prop.m_modes[k].displacement.push_back({(*displacements)[at], (*displacements)[at + 1], (*displacements)[at + 2]});
        }
    }
    prop.m_nIntensityModes[VIB_IR] = static_cast<int>(modes);
}

// "ETran scalars" gives the state count and the values per state;
// "ETran state values" per state the excited state's total energy and its
// transition dipole (au) first. The ground state is "SCF Energy".
void ReadTransitions(const RFchkRecords& records, TQMProp& prop)
{
    const auto* scalars = records.Find("ETran scalars");
    const auto* values = records.Find("ETran state values");
    const auto* ground = records.Find("SCF Energy");
    if (!scalars || !values || !ground || ground->empty() || scalars->size() < 2) return;
    const long long states = static_cast<long long>((*scalars)[0]), width = static_cast<long long>((*scalars)[1]);
    // Each state needs at least its energy and three dipole components, and the array must hold
    // values for every state.
    if (states < 1 || width < 4 || static_cast<double>(values->size()) < static_cast<double>(states) * width) return;
    const auto* spins = records.Find("ETran spin");
    for (size_t k = 0; k < static_cast<size_t>(states); ++k) {
        const double* state = values->data() + k * static_cast<size_t>(width);
        // Measured from the first SCF energy; a zero or negative gap is skipped.
        const double excitation = state[0] - ground->front(); // hartree
        if (excitation <= 0) continue;
        RExcitation e;
        e.ev = excitation * PhysConst::kHartreeEV;
        e.nm = PhysConst::kHcEVnm / e.ev;
        const double dipole2 = state[1] * state[1] + state[2] * state[2] + state[3] * state[3];
        // Oscillator strength in atomic units. Example: a gap of 0.1 hartree and a dipole of
        // (1,0,0) give f = 0.0667.
        e.f = 2.0 / 3.0 * excitation * dipole2;
        // Spin code 0 is a singlet and 1 a triplet; any other or missing code leaves the label as
        // initialised.
        if (spins && k < spins->size()) e.label = (*spins)[k] == 0 ? "Singlet" : (*spins)[k] == 1 ? "Triplet" : "";
        prop.m_excitations.push_back(std::move(e));
    }
}

} // namespace

const std::vector<double>* RFchkRecords::Find(const std::string& name) const
{
    const auto found = numbers.find(name);
    return found == numbers.end() ? nullptr : &found->second;
}

// Falls back when the record is absent or empty.
double RFchkRecords::Scalar(const std::string& name, double fallback) const
{
    const auto* values = Find(name);
    return values && !values->empty() ? values->front() : fallback;
}

bool ReadFchkRecords(const std::string& file, RFchkRecords& records, std::string& error)
{
    std::vector<std::string> lines;
    // Fewer than three lines cannot hold the title, the job line and any record.
    if (!ReadTextLines(file, lines) || lines.size() < 3) {
        error = kFailed;
        return false;
    }
    // Reset only after the file was read, so a failed read keeps earlier contents.
    records = {};
    records.title = Trimmed(lines[0]);
    records.jobLine = Trimmed(lines[1]);
    for (size_t i = 2; i < lines.size(); ++i) {
        std::string name, value;
        char type = 0;
        bool isArray = false;
        if (!ParseHeader(lines[i], name, type, isArray, value)) continue;
        if (!isArray) {
            // A scalar whose value is not a number is dropped.
            if (const auto v = ReadNumber(value)) records.numbers[name] = {*v};
            continue;
        }
        const auto count = ReadInteger(value);
        if (!count || *count < 0) continue;
        std::vector<double> values;
        std::string text;
        // Data lines are consumed while they start with a blank; number arrays also stop once
        // count values are read. Text arrays ignore the count and stop at the next header.
        for (; i + 1 < lines.size() && static_cast<int>(values.size()) < *count && lines[i + 1].starts_with(" "); ++i) {
            if (type == 'C' || type == 'H') {
                text += lines[i + 1];
                continue;
            }
            for (std::string_view word : SplitTokens(lines[i + 1]))
                if (const auto v = ReadNumber(word)) values.push_back(*v);
        }
        if (type == 'C' || type == 'H') records.texts[name] = Trimmed(text);
        else records.numbers[name] = std::move(values);
    }
    // Without atomic numbers there is no structure, so the read counts as failed.
    if (!records.Find("Atomic numbers")) {
        error = kFailed;
        return false;
    }
    return true;
}

bool FchkToModel(const RFchkRecords& records, TMainModel& model, TQMProp& prop)
{
    const auto* numbers = records.Find("Atomic numbers");
    const auto* coords = records.Find("Current cartesian coordinates");
    // Three coordinates per atom are required before the model is touched.
    if (!numbers || !coords || numbers->empty() || coords->size() < 3 * numbers->size()) return false;
    // The model is cleared only after the checks pass.
    model.Init();
    model.m_sample = records.title;
    for (size_t k = 0; k < numbers->size(); ++k)
        model.m_Atoms.Add(RAtom::Create(static_cast<int>((*numbers)[k]),
                                        RVector3{(*coords)[3 * k], (*coords)[3 * k + 1], (*coords)[3 * k + 2]} *
                                            kBohrToAngstrom));
    prop.Clear();
    prop.m_bHasChargeMulti = records.Find("Charge") && records.Find("Multiplicity");
    prop.m_iCharge = static_cast<int>(records.Scalar("Charge", 0));
    prop.m_iMultiplicity = static_cast<int>(records.Scalar("Multiplicity", 1));
    prop.m_nAlphaElectrons = static_cast<int>(records.Scalar("Number of alpha electrons", 0));
    prop.m_nBetaElectrons = static_cast<int>(records.Scalar("Number of beta electrons", 0));
    // The second record name is used when the first is absent.
    prop.m_nBasis = static_cast<int>(records.Scalar(
        "Number of independent functions", records.Scalar("Number of independant functions", 0)));
    if (const auto* alpha = records.Find("Alpha Orbital Energies")) {
        prop.m_alphaEnergies = *alpha;
        // The HOMO index is 0-based: five alpha electrons make orbital 4 the HOMO.
        prop.m_iHomoAlpha = prop.m_nAlphaElectrons - 1;
    }
    if (const auto* beta = records.Find("Beta Orbital Energies")) {
        prop.m_betaEnergies = *beta;
        prop.m_iHomoBeta = prop.m_nBetaElectrons - 1;
    }
    if (const auto* coefficients = records.Find("Alpha MO coefficients")) prop.m_alphaCoefficients = *coefficients;
    ReadVibrations(records, numbers->size(), prop);
    ReadTransitions(records, prop);
    // Mulliken charges are taken only when there is exactly one per atom.
    if (const auto* mulliken = records.Find("Mulliken Charges"); mulliken && mulliken->size() == numbers->size()) {
        model.m_bHasChargeMulliken = true;
        for (size_t k = 0; k < numbers->size(); ++k) model.m_Atoms[static_cast<int>(k)].m_dChargeMulliken = (*mulliken)[k];
    }
    if (const auto* dipole = records.Find("Dipole Moment"); dipole && dipole->size() == 3)
        model.SetDipole(RVector3{(*dipole)[0], (*dipole)[1], (*dipole)[2]} * kAuToDebye);
    return true;
}

bool ReadGaussianFchkFile(const std::string& file, TMainModel& model, std::string& error)
{
    RFchkRecords records;
    if (!ReadFchkRecords(file, records, error)) return false;
    TQMProp prop;
    // FchkToModel sets no error text itself, so the generic message is set here.
    if (!FchkToModel(records, model, prop)) {
        error = kFailed;
        return false;
    }
    // Bonds are derived from the positions just read.
    model.ConnectBondsAll();
    auto result = std::make_shared<RCalcResult>();
    result->program = "gaussian";
    if (prop.m_bHasChargeMulti) {
        result->charge = prop.m_iCharge;
        result->multiplicity = prop.m_iMultiplicity;
    }
    const auto* scf = records.Find("SCF Energy");
    const auto* mp2 = records.Find("MP2 Energy");
    // MP2 energies take precedence over SCF energies.
    if (mp2) result->energies = *mp2;
    else if (scf) result->energies = *scf;
    if (const auto* total = records.Find("Total Energy")) result->finalEnergy = total->front();
    for (const RExcitation& state : prop.m_excitations)
        result->excitedStates.push_back({state.label, state.ev, state.nm, state.f});
    for (const RVibMode& mode : prop.m_modes) {
        result->frequencies.push_back(mode.freq);
        result->irIntensities.push_back(mode.intensity[VIB_IR]);
    }
    if (model.m_bHasChargeMulliken)
        for (int k = 0; k < model.GetAtomCount(); ++k) result->charges["mulliken"].push_back(model.m_Atoms[k].m_dChargeMulliken);
    if (model.m_bHasDipole) result->dipole = model.m_vDipole;
    // An fchk holds a single structure, so the result has one frame.
    result->frames = 1;
    model.m_pCalcResult = std::move(result);
    return true;
}
