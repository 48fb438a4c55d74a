#pragma once
#include "crystal/Cell.h"
#include "model/Atom.h"
#include "model/Bond.h"
#include "model/Group.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

// What bond perception may join: the tolerance applied to covalent-radius
// sums and the element pairs that are never bonded (either order, any case).
struct RConnectOptions {
    double m_bondFactor = 1.15;
    std::vector<std::pair<std::string, std::string>> m_exceptions;

    // From the user's settings. The settings live in a higher layer, which
    // installs the source; built-in values until it does.
    static RConnectOptions FromSettings();
    static void SetSettingsSource(RConnectOptions (*source)());
    // Excluded pairs given as "Na-Cl" texts; malformed ones are left out.
    static RConnectOptions Create(double bondFactor, const std::vector<std::string>& exceptionPairs);
};

// Two atoms closer than a cutoff: atom 2's image displaced by the offsets
// (multiples of the cell vectors) lies m_dDistance from atom 1.
struct RContact {
    int32_t m_iAtom1 = -1;
    int32_t m_iAtom2 = -1;
    double m_dDistance = 0.0;
    std::array<int32_t, 3> m_iPBC{};
};

// The same bond with the lower atom index first; a bond to the atom's own
// image is written with the image whose first non-zero offset is positive.
RBond CanonicalBond(const RBond& bond);

// Bond perception from geometry. Every search judges candidate pairs with
// IsConnected; bonds are appended with the lower atom index first.
class TConnect {
public:
    // The bond type of two atoms at their positions as given, BOND_UNKNOWN when not bonded.
    static EBondType IsConnected(const RAtom& ai, const RAtom& aj,
                                 const RConnectOptions& options = RConnectOptions::FromSettings());
    // The order of a bond between two elements at distance dist.
    static EBondType GetBondTypeByDistance(const std::string& sI, const std::string& sJ, double dist);

    // Replaces the bond list by the bonds of all atoms, periodic images
    // included, within the valence limits of CapValence.
    static void ConnectAll(const TGroup<RAtom>& atoms, TGroup<RBond>& bonds, const TCell& cell,
                           const RConnectOptions& options = RConnectOptions::FromSettings());
    // Appends the bonds between atom i and the atoms iFrom..iTo, without images.
    static void ConnectOneAtom(const TGroup<RAtom>& atoms, TGroup<RBond>& bonds, int i, int iFrom, int iTo,
                               const RConnectOptions& options = RConnectOptions::FromSettings());
    // Appends the bonds of a structure with residues, without images: every run
    // of consecutive atoms with the same residue number is connected together
    // with the atom that ends it (the first atom of the next residue), so that
    // the link between neighbouring residues is found.
    static void ConnectResidues(const TGroup<RAtom>& atoms, TGroup<RBond>& bonds,
                                const RConnectOptions& options = RConnectOptions::FromSettings());
    // Appends the bonds between sulfur atoms.
    static void ConnectAllSS(const TGroup<RAtom>& atoms, TGroup<RBond>& bonds, const TCell& cell,
                             const RConnectOptions& options = RConnectOptions::FromSettings());
    // Removes hydrogen-hydrogen bonds except that of an isolated H2.
    static void DeleteUnnecessaryHHBond(const TGroup<RAtom>& atoms, TGroup<RBond>& bonds);

    // The two searches behind ConnectAll; both append. The pairwise one tests
    // every pair against the 27 neighbouring images; the cell-list one is
    // linear in the atom count and returns false, appending nothing, when the
    // box is flat or a periodic axis is thinner than the longest cutoff.
    static void ConnectPairwise(const TGroup<RAtom>& atoms, TGroup<RBond>& bonds, const TCell& cell,
                                const RConnectOptions& options);
    static bool ConnectCellList(const TGroup<RAtom>& atoms, TGroup<RBond>& bonds, const TCell& cell,
                                const RConnectOptions& options);

    // Every pair of member atoms closer than dCutoff (periodic images in the
    // cell) that `accept` lets through, atom 1 the lower index.
    static std::vector<RContact> FindContacts(const TGroup<RAtom>& atoms, const TCell& cell,
                                              const std::vector<int>& members, double dCutoff,
                                              const std::function<bool(const RContact&)>& accept);
};
