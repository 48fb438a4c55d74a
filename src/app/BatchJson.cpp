/*
 * Assembles the report of a "-json" run as one JSON object and writes it out. BatchJson adds its
 * pieces in a fixed order: the calculation result's head, the atoms, the cell and space group when
 * a cell exists, the animation frames, the result's values, then the topology. Each piece is
 * skipped when its source is absent.
 */
#include "app/BatchJson.h"
#include "app/BatchMD.h"
#include "animation/AnimationJson.h"
#include "fileio/CalcResultJson.h"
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
        // Each atom becomes [element, x, y, z], in index order up to GetAtomCount.
        atoms.Append(RJson::Array{atom.GetElement(), atom.GetPosition().x, atom.GetPosition().y, atom.GetPosition().z});
    }
    return atoms;
}

} // namespace

RJson BatchJson(const TMainModel& model, const TAnimationModel* anim, const TGroTop* top)
{
    RJson doc = RJson::MakeObject();
    const RCalcResult* result = model.m_pCalcResult.get();
    // The result's head goes in before the atoms and its values only after the animation, so the
    // keys AddCalcResultValues sets are set last.
    if (result) AddCalcResultHead(*result, doc);
    doc.Set("atoms", Atoms(model));
    if (model.m_Cell.m_bExist) {
        const auto& v = model.m_Cell.m_vector;
        doc.Set("cell", RJson::Array{Vector(v[0]), Vector(v[1]), Vector(v[2])});
        AddSpaceGroupJson(model, doc);
    }
    // A solver output's own count of geometries outranks the frames shown.
    if (anim) AddAnimationJson(doc, *anim, model);
    if (result) AddCalcResultValues(*result, doc);
    if (top) AddTopologyJson(*top, doc);
    return doc;
}

bool WriteJsonDocument(const std::string& path, const RJson& doc)
{
    if (WriteFileAtomically(path, doc.Dump())) return true;
    TEnv::WritelnConsole("Cannot write " + path);
    return false;
}
