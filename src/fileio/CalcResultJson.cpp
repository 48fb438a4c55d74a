#include "fileio/CalcResultJson.h"
#include "model/CalcResult.h"

#include <cmath>

namespace {

RJson Numbers(const std::vector<double>& values) { return RJson::Array(values.begin(), values.end()); }

void SetNumbers(RJson& doc, const char* key, const std::vector<double>& values)
{
    if (!values.empty()) doc.Set(key, Numbers(values));
}

} // namespace

void AddCalcResultHead(const RCalcResult& result, RJson& doc)
{
    if (!result.program.empty()) doc.Set("program", result.program);
    if (result.normalTermination) doc.Set("normal_termination", *result.normalTermination);
    if (result.charge) doc.Set("charge", *result.charge);
    if (result.multiplicity) doc.Set("multiplicity", *result.multiplicity);
}

void AddCalcResultValues(const RCalcResult& result, RJson& doc)
{
    SetNumbers(doc, "energies", result.energies);
    if (result.finalEnergy) doc.Set("final_energy", *result.finalEnergy);
    if (result.optimizationCompleted) doc.Set("optimization_completed", *result.optimizationCompleted);
    SetNumbers(doc, "frequencies", result.frequencies);
    SetNumbers(doc, "ir_intensities", result.irIntensities);
    SetNumbers(doc, "raman_activities", result.ramanActivities);
    if (!result.excitedStates.empty()) {
        RJson states = RJson::MakeArray();
        for (const auto& state : result.excitedStates)
            states.Append(RJson::Object{{"label", state.label}, {"ev", state.ev}, {"nm", state.nm}, {"f", state.f}});
        doc.Set("excited_states", std::move(states));
    }
    if (!result.charges.empty()) {
        RJson charges = RJson::MakeObject();
        for (const char* kind : {"mulliken", "esp", "natural"}) {
            const auto found = result.charges.find(kind);
            if (found != result.charges.end()) charges.Set(kind, Numbers(found->second));
        }
        doc.Set("charges", std::move(charges));
    }
    if (result.dipole) doc.Set("dipole", RJson::Array{result.dipole->x, result.dipole->y, result.dipole->z});
    SetNumbers(doc, "nmr_isotropic", result.nmrIsotropic);
    if (result.heatOfFormation) doc.Set("heat_of_formation", *result.heatOfFormation);
    if (result.frames > 0) doc.Set("frames", result.frames);
    SetNumbers(doc, "frame_energies", result.frameEnergies);
    if (result.converged) doc.Set("converged", *result.converged);
    if (!result.status.empty()) doc.Set("status", result.status);
    if (result.totalForce) doc.Set("total_force", *result.totalForce);
    if (result.fermiEnergyEv) doc.Set("fermi_energy_ev", *result.fermiEnergyEv);
    if (result.highestOccupiedEv) doc.Set("highest_occupied_ev", *result.highestOccupiedEv);
    if (result.pressureKbar) doc.Set("pressure_kbar", *result.pressureKbar);
    SetNumbers(doc, "step_total_forces", result.stepTotalForces);
    SetNumbers(doc, "step_pressures_kbar", result.stepPressuresKbar);
    if (!result.thermo.empty()) {
        RJson thermo = RJson::MakeObject();
        // JSON has no NaN or infinity: a blown-up run leaves those columns out.
        for (const auto& [column, value] : result.thermo)
            if (std::isfinite(value)) thermo.Set(column, value);
        doc.Set("thermo", std::move(thermo));
        doc.Set("thermo_energy_unit", result.thermoEnergyUnit);
    }
    if (!result.forces.empty()) {
        RJson forces = RJson::MakeArray();
        for (const RVector3& f : result.forces) forces.Append(RJson::Array{f.x, f.y, f.z});
        doc.Set("forces", std::move(forces));
    }
}
