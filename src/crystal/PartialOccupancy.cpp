#include "crystal/PartialOccupancy.h"
#include "fileio/Cif.h"
#include "fileio/Poscar.h"
#include "model/AtomicFile.h"
#include "model/Message.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <numeric>
#include <random>
#include <set>

namespace {

// Per site, the species index of each copy (-1 empty), copies in block order.
using TFilling = std::vector<std::vector<int>>;

// Whole counts in the proportions of the occupancies (largest remainders), so
// that the site is never overfilled.
std::vector<int> InitialFilling(const RPartialSite& site, int copies)
{
    double sum = 0;
    std::vector<int> counts;
    std::vector<std::pair<double, size_t>> remainders;
    for (size_t k = 0; k < site.species.size(); ++k) {
        const double exact = site.species[k].occupancy * copies;
        sum += exact;
        counts.push_back(static_cast<int>(std::floor(exact)));
        remainders.emplace_back(exact - counts.back(), k);
    }
    int missing = static_cast<int>(std::lround(std::min(sum, double(copies)))) -
                  std::accumulate(counts.begin(), counts.end(), 0);
    std::stable_sort(remainders.begin(), remainders.end(), [](const auto& x, const auto& y) { return x.first > y.first; });
    for (size_t i = 0; missing > 0 && i < remainders.size(); ++i, --missing) ++counts[remainders[i].second];
    std::vector<int> filling;
    for (size_t k = 0; k < counts.size(); ++k) filling.insert(filling.end(), counts[k], static_cast<int>(k));
    filling.resize(static_cast<size_t>(copies), -1);
    std::sort(filling.begin(), filling.end());
    return filling;
}

double LogMultinomial(const std::vector<int>& filling)
{
    std::map<int, int> counts;
    for (const int s : filling) ++counts[s];
    double log = std::lgamma(filling.size() + 1.0);
    for (const auto& [species, n] : counts) log -= std::lgamma(n + 1.0);
    return log;
}

// The smallest of the filling's images under the supercell's whole-cell
// translations: one key for structures that differ only by such a shift.
std::vector<int> CanonicalKey(const TFilling& filling, int na, int nb, int nc)
{
    std::vector<int> best;
    for (int tc = 0; tc < nc; ++tc)
        for (int tb = 0; tb < nb; ++tb)
            for (int ta = 0; ta < na; ++ta) {
                std::vector<int> key;
                for (const std::vector<int>& site : filling) {
                    std::vector<int> moved(site.size());
                    for (int m = 0; m < static_cast<int>(site.size()); ++m) {
                        const int i = (m % na + ta) % na, j = (m / na % nb + tb) % nb, k = (m / (na * nb) + tc) % nc;
                        moved[static_cast<size_t>(na * (k * nb + j) + i)] = site[static_cast<size_t>(m)];
                    }
                    key.insert(key.end(), moved.begin(), moved.end());
                }
                if (best.empty() || key < best) best = std::move(key);
            }
    return best;
}

TMainModel StructureOf(const ROccupancyRequest& r, const TCell& cell, const TFilling& filling)
{
    TMainModel m;
    m.Init();
    m.m_Cell = cell;
    m.m_Cell.m_vector = {cell.m_vector[0] * r.na, cell.m_vector[1] * r.nb, cell.m_vector[2] * r.nc};
    const RMatrix33 toReal = cell.GetMatrixFracToAbs();
    for (size_t s = 0; s < r.sites.size(); ++s)
        for (int m2 = 0; m2 < static_cast<int>(filling[s].size()); ++m2) {
            const int species = filling[s][static_cast<size_t>(m2)];
            if (species < 0) continue;
            const RVector3 f = r.sites[s].frac + RVector3{double(m2 % r.na), double(m2 / r.na % r.nb),
                                                          double(m2 / (r.na * r.nb))};
            RAtom atom = RAtom::Create(r.sites[s].species[static_cast<size_t>(species)].element);
            atom.SetPosition(cell.m_origin + toReal * f);
            m.m_Atoms.Add(atom);
        }
    return m;
}

// Steps to the next filling in lexicographic order; false after the last.
bool NextFilling(TFilling& filling)
{
    for (auto site = filling.rbegin(); site != filling.rend(); ++site)
        if (std::next_permutation(site->begin(), site->end())) return true; // the rest wrapped to their first
    return false;
}

} // namespace

std::vector<RPartialSite> TPartialOccupancy::SitesOf(const TModel& model, double tolerance)
{
    std::vector<RPartialSite> sites;
    std::vector<RVector3> places;
    const RMatrix33 toFrac = model.m_Cell.GetMatrixAbsToFrac();
    for (const RAtom& atom : model.m_Atoms) {
        size_t s = 0;
        while (s < places.size() && (places[s] - atom.GetPosition()).Norm() > tolerance) ++s;
        if (s == places.size()) {
            places.push_back(atom.GetPosition());
            sites.push_back({toFrac * (atom.GetPosition() - model.m_Cell.m_origin), {}});
        }
        sites[s].species.push_back({atom.GetElement(), atom.m_occupancy});
    }
    return sites;
}

std::string TPartialOccupancy::CheckSites(const std::vector<RPartialSite>& sites)
{
    for (size_t s = 0; s < sites.size(); ++s) {
        double sum = 0;
        for (const RPartialSpecies& k : sites[s].species) sum += k.occupancy;
        if (sum > 1 + 1e-6) return "ERROR: Sum of occupancies for site " + std::to_string(s + 1) + " is larger than 1.";
    }
    return {};
}

double TPartialOccupancy::TotalValence(const ROccupancyRequest& r,
                                       const std::vector<std::pair<std::string, double>>& valences)
{
    const int copies = r.na * r.nb * r.nc;
    double total = 0;
    for (const RPartialSite& site : r.sites)
        for (const int species : InitialFilling(site, copies)) {
            if (species < 0) continue;
            for (const auto& [element, valence] : valences)
                if (element == site.species[static_cast<size_t>(species)].element) total += valence;
        }
    return total;
}

double TPartialOccupancy::EstimateCount(const ROccupancyRequest& r)
{
    double log = 0;
    for (const RPartialSite& site : r.sites) log += LogMultinomial(InitialFilling(site, r.na * r.nb * r.nc));
    return std::round(std::exp(log));
}

bool TPartialOccupancy::Generate(const ROccupancyRequest& r, const TCell& cell, std::vector<TMainModel>& structures,
                                 std::string& error)
{
    const int copies = r.na * r.nb * r.nc;
    TFilling filling;
    for (const RPartialSite& site : r.sites) filling.push_back(InitialFilling(site, copies));
    const double estimate = EstimateCount(r);
    std::mt19937 rng(r.seed);
    std::set<std::vector<int>> seen;
    std::vector<TFilling> chosen;
    if (estimate <= kExhaustiveLimit) {
        do {
            if (seen.insert(CanonicalKey(filling, r.na, r.nb, r.nc)).second) chosen.push_back(filling);
        } while (NextFilling(filling));
        if (r.limit > 0 && static_cast<long long>(chosen.size()) > r.limit) {
            std::shuffle(chosen.begin(), chosen.end(), rng);
            chosen.resize(static_cast<size_t>(r.limit));
        }
    } else {
        const long long wanted = r.limit > 0 ? r.limit : static_cast<long long>(kExhaustiveLimit);
        for (long long trial = 0; static_cast<long long>(chosen.size()) < wanted; ++trial) {
            if (trial >= wanted * kTrialsPerStructure) {
                error = "ERROR: Unabled to generate all files. Too many trials.";
                break;
            }
            for (std::vector<int>& site : filling) std::shuffle(site.begin(), site.end(), rng);
            if (seen.insert(CanonicalKey(filling, r.na, r.nb, r.nc)).second) chosen.push_back(filling);
        }
    }
    structures.clear();
    for (const TFilling& f : chosen) structures.push_back(StructureOf(r, cell, f));
    return error.empty();
}

bool TPartialOccupancy::WriteAll(const std::vector<TMainModel>& structures, const std::string& folder,
                                 const std::string& name, bool bPoscar, std::string& error)
{
    std::string descriptors = "file\tformula\tatoms\n";
    for (size_t i = 0; i < structures.size(); ++i) {
        const std::string file = name + "_" + std::to_string(i + 1) + (bPoscar ? "_POSCAR" : ".cif");
        const std::string path = (std::filesystem::path(folder) / file).string();
        const bool ok = bPoscar ? TPOSCAR::SavePOSCAR(path, structures[i]) : TCIF::SaveCIF(path, structures[i]);
        if (!ok) {
            error = "ERROR: Unabled to generate all files. Cannot write " + path;
            return false;
        }
        descriptors += file + "\t" + structures[i].GetMolFormula() + "\t" + std::to_string(structures[i].GetAtomCount()) + "\n";
    }
    if (WriteFileAtomically((std::filesystem::path(folder) / "descriptors.txt").string(), descriptors)) return true;
    error = "ERROR: Unabled to generate all files. Cannot write descriptors.txt";
    return false;
}

bool TPartialOccupancy::GenerateFiles(const ROccupancyRequest& request, const TCell& cell, const std::string& folder,
                                      const std::string& name, bool bPoscar)
{
    std::string error = CheckSites(request.sites);
    std::vector<TMainModel> structures;
    if (error.empty()) Generate(request, cell, structures, error);
    std::string written;
    if (!structures.empty() && !WriteAll(structures, folder, name, bPoscar, written) && error.empty()) error = written;
    if (!error.empty()) {
        ShowMessage(error, EMsgType::Error);
        return false;
    }
    ShowMessage("NOTE: Files are generated successfully.", EMsgType::Information);
    return true;
}
