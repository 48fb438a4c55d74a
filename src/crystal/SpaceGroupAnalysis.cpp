/*
 * Finds a periodic model's space group, or replaces its cell with a standardised one, through
 * spglib. MakeCell converts the model into spglib's input. Atoms are merged into sites by
 * fractional position rounded to kSiteTolerance, and each distinct sorted site content gets one
 * integer type, so a mixed-occupancy site gets a type of its own. Analyse and MakeStandardCell
 * both run Refusal and then MakeCell. MakeStandardCell maps each returned position back to the
 * atoms of a representative site of its type. AnalyseAsking only adds a confirmation for large
 * models.
 */
#include "crystal/SpaceGroupAnalysis.h"
#include "crystal/CrystalMaker.h"
#include "model/AtomParam.h"
#include "model/Message.h"

#include <spglib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <tuple>
#include <vector>

namespace {

constexpr double kSiteTolerance = 1e-4; // fractional: atoms closer are one site
constexpr int kMaxElementNumber = 118;

// The cell as spglib takes it: the vectors as columns, positions fractional
// and one type per distinct site content.
struct RSpglibCell {
    // lattice[r][i] holds component r of cell vector i, the column layout spglib reads.
    double lattice[3][3];
    std::vector<std::array<double, 3>> positions;
    std::vector<int> types;
    // Indexed by type minus one, this holds the model atom indices of the first site found with
    // that type.
    std::vector<std::vector<int>> representative; // the atoms of one site of each type
};

// Gives the reason the structure cannot be analysed, or nothing. Deuterium is reported before the
// element-number check, and dummy atoms skip that check.
std::optional<std::string> Refusal(const TModel& model)
{
    if (!model.m_Cell.m_bExist) return "The structure has no cell.";
    for (const RAtom& atom : model.m_Atoms) {
        if (atom.GetElement() == "D") return "Deuterium (heavy hydrogen) must be replaced with hydrogen.";
        if (!atom.IsDummy() && (atom.GetNumber() < 1 || atom.GetNumber() > kMaxElementNumber))
            return "Element " + atom.GetElement() + " is not currently supported.";
    }
    if (model.GetAtomCount() == 0) return "The structure has no atoms.";
    return std::nullopt;
}

RSpglibCell MakeCell(const TModel& model)
{
    RSpglibCell cell;
    const auto& v = model.m_Cell.m_vector;
    for (int i = 0; i < 3; ++i) {
        cell.lattice[0][i] = v[static_cast<size_t>(i)].x;
        cell.lattice[1][i] = v[static_cast<size_t>(i)].y;
        cell.lattice[2][i] = v[static_cast<size_t>(i)].z;
    }
    const RMatrix33 toFrac = model.m_Cell.GetMatrixAbsToFrac();
    // Sites by rounded position; the content of a site is its sorted atom kinds.
    using RKind = std::tuple<int, std::string, double>;
    std::map<std::tuple<long long, long long, long long>, int> siteOf;
    std::vector<std::vector<RKind>> contents;
    std::vector<std::vector<int>> siteAtoms;
    for (int i = 0; i < model.GetAtomCount(); ++i) {
        const RAtom& atom = model.m_Atoms[i];
        RVector3 f = toFrac * (atom.GetPosition() - model.m_Cell.m_origin);
        f = {TCrystalMaker::Wrap(f.x), TCrystalMaker::Wrap(f.y), TCrystalMaker::Wrap(f.z)};
        // Coordinates are counted in steps of kSiteTolerance modulo 10000, so 0.99996 rounds to
        // 10000 and folds onto 0, the same key as 0.00001. Two atoms whose rounding falls on
        // either side of a step get different keys.
        const auto key = std::make_tuple(std::llround(f.x / kSiteTolerance) % std::llround(1 / kSiteTolerance),
                                         std::llround(f.y / kSiteTolerance) % std::llround(1 / kSiteTolerance),
                                         std::llround(f.z / kSiteTolerance) % std::llround(1 / kSiteTolerance));
        // The first atom at a new key fixes the site's position and index; later atoms at that key
        // only join its lists.
        const auto [it, added] = siteOf.emplace(key, static_cast<int>(cell.positions.size()));
        if (added) {
            cell.positions.push_back({f.x, f.y, f.z});
            contents.emplace_back();
            siteAtoms.emplace_back();
        }
        siteAtoms[static_cast<size_t>(it->second)].push_back(i);
        // Dummy atoms keep their species apart by name.
        contents[static_cast<size_t>(it->second)].emplace_back(atom.m_iParam, atom.IsDummy() ? atom.m_name : "",
                                                               atom.m_occupancy);
    }
    // Types are numbered 1, 2, 3... in the order their content is first met. Sorting makes the
    // order of the atoms within a site irrelevant, so Fe 0.5 + Ni 0.5 and Ni 0.5 + Fe 0.5 share a
    // type.
    std::map<std::vector<RKind>, int> typeOf;
    for (size_t s = 0; s < contents.size(); ++s) {
        std::sort(contents[s].begin(), contents[s].end());
        const auto [it, added] = typeOf.emplace(contents[s], static_cast<int>(typeOf.size()) + 1);
        if (added) cell.representative.push_back(siteAtoms[s]);
        cell.types.push_back(it->second);
    }
    return cell;
}

std::string SpglibFailure()
{
    return std::string("ERROR: spglib: ") + spg_get_error_message(spg_get_error_code());
}

} // namespace

std::optional<RSpaceGroupResult> TSpglib::Analyse(const TModel& model, std::string& error)
{
    if (const std::optional<std::string> refusal = Refusal(model)) {
        error = *refusal;
        return std::nullopt;
    }
    RSpglibCell cell = MakeCell(model);
    // The vector of 3-double arrays is contiguous, so its data is passed as the double[][3] that
    // spglib reads.
    SpglibDataset* dataset =
        spg_get_dataset(cell.lattice, reinterpret_cast<double(*)[3]>(cell.positions.data()), cell.types.data(),
                        static_cast<int>(cell.types.size()), kSymprec);
    if (!dataset) {
        error = SpglibFailure();
        return std::nullopt;
    }
    // The number and symbol are copied into the result before the dataset that holds them is
    // freed.
    RSpaceGroupResult result{dataset->spacegroup_number, dataset->international_symbol};
    spg_free_dataset(dataset);
    return result;
}

std::optional<RSpaceGroupResult> TSpglib::AnalyseAsking(const TModel& model, std::string& error)
{
    error.clear();
    // Answering Yes returns nothing with error cleared at the start, which is how callers tell a
    // skip from a failure.
    if (model.GetAtomCount() > kLargeAtomCount &&
        TMessage::Show("Do you want to skip space group analysis?", EMsgType::Confirmation, EMsgButtons::YesNo) ==
            EMsgResult::Yes)
        return std::nullopt;
    return Analyse(model, error);
}

bool TSpglib::MakeStandardCell(TModel& model, bool bPrimitive, std::string& error)
{
    if (const std::optional<std::string> refusal = Refusal(model)) {
        error = *refusal;
        return false;
    }
    RSpglibCell cell = MakeCell(model);
    // n counts sites, not atoms.
    const int n = static_cast<int>(cell.types.size());
    // A conventional cell holds at most four times the atoms of any cell.
    cell.positions.resize(static_cast<size_t>(4 * n));
    cell.types.resize(static_cast<size_t>(4 * n));
    // Arguments after n are the primitive flag and no_idealize = 0, so spglib may also idealise
    // the lattice and positions; it returns the atom count of the new cell, or 0 on failure.
    const int count = spg_standardize_cell(cell.lattice, reinterpret_cast<double(*)[3]>(cell.positions.data()),
                                           cell.types.data(), n, bPrimitive ? 1 : 0, 0, kSymprec);
    if (count <= 0) {
        error = SpglibFailure();
        return false;
    }
    std::array<RVector3, 3> vectors;
    for (int i = 0; i < 3; ++i)
        vectors[static_cast<size_t>(i)] = {cell.lattice[0][i], cell.lattice[1][i], cell.lattice[2][i]};
    TGroup<RAtom> atoms;
    for (int i = 0; i < count; ++i) {
        // Every atom of a mixed site comes back on the new position.
        const auto& f = cell.positions[static_cast<size_t>(i)];
        // The types that come back are the ones MakeCell assigned, so type - 1 indexes
        // representative; a site holding Fe 0.5 and Ni 0.5 gives two atoms here, each copied with
        // its own data.
        for (const int k : cell.representative[static_cast<size_t>(cell.types[static_cast<size_t>(i)] - 1)]) {
            RAtom atom = model.m_Atoms[k];
            // The position is made Cartesian with the new vectors, which matches the origin set to
            // zero below.
            atom.SetPosition(vectors[0] * f[0] + vectors[1] * f[1] + vectors[2] * f[2]);
            atoms.Add(atom);
        }
    }
    // The model is changed only after spglib has succeeded, so a failure leaves it as it was.
    model.DeleteAllAtom();
    model.m_Cell.m_vector = vectors;
    model.m_Cell.m_origin = {0, 0, 0};
    model.m_Atoms = atoms;
    return true;
}
