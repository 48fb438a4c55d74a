#include "app/BatchJson.h"
#include "animation/AnimationJson.h"
#include "fileio/SpaceGroupJson.h"
#include "jobs/Env.h"
#include "model/AtomicFile.h"
#include "model/MainModel.h"
#include "solvers/QMProp.h"

namespace {

RJson Vector(const RVector3& v) { return RJson::Array{v.x, v.y, v.z}; }

RJson Atoms(const TMainModel& model)
{
    RJson atoms = RJson::MakeArray();
    for (int i = 0; i < model.GetAtomCount(); ++i) {
        const RAtom& atom = model.m_Atoms[i];
        atoms.Append(RJson::Array{atom.GetElement(), atom.m_position.x, atom.m_position.y, atom.m_position.z});
    }
    return atoms;
}

RJson Numbers(const std::vector<double>& values)
{
    RJson array = RJson::MakeArray();
    for (double v : values) array.Append(v);
    return array;
}

void AddResults(RJson& doc, const TQMProp& r)
{
    doc.Set("program", r.m_program);
    doc.Set("normal_termination", r.m_bNormalTermination);
    // MOPAC's final energy is the heat of formation it optimises.
    if (r.m_heatOfFormation) {
        doc.Set("final_energy", *r.m_heatOfFormation);
        doc.Set("heat_of_formation", *r.m_heatOfFormation);
    }
    if (r.m_totalEnergy) doc.Set("total_energy_ev", *r.m_totalEnergy);
    if (!r.m_chargesMulliken.empty()) {
        RJson charges = RJson::MakeObject();
        charges.Set("mulliken", Numbers(r.m_chargesMulliken));
        doc.Set("charges", charges);
    }
    if (r.m_dipole) doc.Set("dipole", Vector(*r.m_dipole));
    if (!r.m_vibrations.empty()) {
        std::vector<double> freqs;
        for (const RQMVibration& v : r.m_vibrations) freqs.push_back(v.m_freq);
        doc.Set("frequencies", Numbers(freqs));
    }
}

} // namespace

RJson BatchJson(const TMainModel& model, const TQMProp* results, const TAnimationModel* anim)
{
    RJson doc = RJson::MakeObject();
    doc.Set("atoms", Atoms(model));
    if (model.m_Cell.m_bExist) {
        const auto& v = model.m_Cell.m_vector;
        doc.Set("cell", RJson::Array{Vector(v[0]), Vector(v[1]), Vector(v[2])});
        AddSpaceGroupJson(model, doc);
    }
    if (results) AddResults(doc, *results);
    if (anim) AddAnimationJson(doc, *anim, model);
    return doc;
}

bool WriteBatchJson(const std::string& path, const TMainModel& model, const TQMProp* results,
                    const TAnimationModel* anim)
{
    if (WriteFileAtomically(path, BatchJson(model, results, anim).Dump())) return true;
    TEnv::WritelnConsole("Cannot write " + path);
    return false;
}
