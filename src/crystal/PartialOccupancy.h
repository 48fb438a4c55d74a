#pragma once
#include "model/MainModel.h"

#include <cstdint>
#include <string>
#include <vector>

// Ordered structures from a disordered crystal: every site of the cell,
// repeated na x nb x nc times, is filled with whole atoms in the proportions
// of its occupancies (the rest vacancies).
//
// Rule: site s with species occupancies o_k is copied n = na*nb*nc times and
// gets round(o_k * n) atoms of species k, the rest empty, so every structure
// has the same composition; the number of structures is the product over the
// sites of the multinomial n! / (prod n_k! * vacancies!). Up to
// kExhaustiveLimit of them are enumerated in full; above that they are drawn
// at random with a fixed seed. Either way, structures that differ only by a
// translation of the supercell by whole cells are one structure, and at most
// the limit are kept (a seeded random choice when there are more). Drawing
// stops after kTrialsPerStructure trials per structure wanted: "Too many
// trials" means that the distinct structures ran out before the limit did.
struct RPartialSpecies {
    std::string element;
    double occupancy = 1;
};

struct RPartialSite {
    RVector3 frac;
    std::vector<RPartialSpecies> species;
};

struct ROccupancyRequest {
    int na = 1, nb = 1, nc = 1;
    std::vector<RPartialSite> sites;
    long long limit = 0; // 0: all
    uint32_t seed = 1;
};

class TPartialOccupancy {
public:
    static constexpr double kExhaustiveLimit = 100000;
    static constexpr long long kTrialsPerStructure = 50;

    // The sites of the model: atoms at the same place (within tolerance, in
    // angstrom) are one site; their occupancies are its species.
    static std::vector<RPartialSite> SitesOf(const TModel& model, double tolerance = 1e-3);
    // "ERROR: Sum of occupancies for site N is larger than 1." (1-based), or empty.
    static std::string CheckSites(const std::vector<RPartialSite>& sites);
    // The sum of the valences (valences[element]) of one structure's atoms.
    static double TotalValence(const ROccupancyRequest& request, const std::vector<std::pair<std::string, double>>& valences);
    // How many distinct fillings there are before translations are removed.
    static double EstimateCount(const ROccupancyRequest& request);
    // The structures in the supercell of cell; false with error when not all
    // the wanted ones could be made (those made are kept).
    static bool Generate(const ROccupancyRequest& request, const TCell& cell, std::vector<TMainModel>& structures,
                         std::string& error);
    // Each structure as "<name>_<i>.cif" or "<name>_<i>_POSCAR" in folder, and
    // "descriptors.txt" listing file, formula, atoms and vacancies.
    static bool WriteAll(const std::vector<TMainModel>& structures, const std::string& folder, const std::string& name,
                         bool bPoscar, std::string& error);
    // CheckSites, Generate and WriteAll with their messages, ending with
    // "NOTE: Files are generated successfully." or the error.
    static bool GenerateFiles(const ROccupancyRequest& request, const TCell& cell, const std::string& folder,
                              const std::string& name, bool bPoscar);
};
