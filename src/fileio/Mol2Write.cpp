// Writing MOL2: SYBYL atom and bond types from the elements and bonds, and
// the program's own comment records for the cell and the polymer backbone.
#include "fileio/Mol2.h"
#include "fileio/TextRecords.h"
#include "model/AtomicFile.h"
#include "model/Message.h"

#include <algorithm>
#include <filesystem>

namespace {

constexpr double kPlanarNitrogenAngle = 112.0; // degrees: mean angle above which an amine N counts as planar

// Neighbours and bond-order sums of every atom, and the types derived from them.
class TSybylTyping {
public:
    TSybylTyping(const TMainModel& model, bool bForForceField) : m_model(model), m_forFF(bForForceField)
    {
        const int n = model.GetAtomCount();
        m_neighbours.resize(static_cast<size_t>(n));
        m_orderSum.assign(static_cast<size_t>(n), 0);
        for (const RBond& b : model.m_Bonds) {
            m_neighbours[Index(b.m_iAtom1)].push_back(b.m_iAtom2);
            m_neighbours[Index(b.m_iAtom2)].push_back(b.m_iAtom1);
            m_orderSum[Index(b.m_iAtom1)] += b.m_type;
            m_orderSum[Index(b.m_iAtom2)] += b.m_type;
        }
        m_carbonyl.assign(static_cast<size_t>(n), false);
        m_suffix.resize(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) m_suffix[Index(i)] = FirstSuffix(i);
        for (int i = 0; i < n; ++i) RefineNitrogen(i);
    }

    const std::string& Suffix(int i) const { return m_suffix[Index(i)]; }
    bool IsCarbonyl(int i) const { return m_carbonyl[Index(i)]; }

private:
    static size_t Index(int i) { return static_cast<size_t>(i); }
    int Number(int i) const { return m_model.m_Atoms[i].GetNumber(); }
    size_t Count(int i) const { return m_neighbours[Index(i)].size(); }
    const std::vector<int>& Neighbours(int i) const { return m_neighbours[Index(i)]; }
    bool IsTerminalOxygen(int i) const { return Number(i) == 8 && Count(i) == 1; }
    bool IsTrigonalCarbon(int i) const { return Number(i) == 6 && Count(i) == 3; }
    bool Bonded(int i, int j) const
    {
        const std::vector<int>& n = Neighbours(i);
        return std::find(n.begin(), n.end(), j) != n.end();
    }

    std::string FirstSuffix(int i)
    {
        const size_t n = Count(i);
        const int s = m_orderSum[Index(i)];
        switch (Number(i)) {
        case 5: return m_forFF ? (n == 4 ? ".3" : ".2") : "";
        case 6:
            if (n == 3) {
                if (s == 4) {
                    const auto& nb = Neighbours(i);
                    m_carbonyl[Index(i)] =
                        std::any_of(nb.begin(), nb.end(), [&](int j) { return IsTerminalOxygen(j); });
                    return ".2";
                }
                return s == 9 || s == 12 ? ".ar" : ".2";
            }
            return n == 2 ? ".1" : ".3";
        case 7:
            if (n == 2) return s == 8 ? ".ar" : ".2";
            if (n == 4) return ".4"; // ammonium: read back as a cation
            return n == 1 ? ".1" : ".3";
        case 8: return OxygenSuffix(i);
        case 15:
        case 16: return ".3";
        case 24: return ".th";
        case 27: return ".oh";
        default: return "";
        }
    }

    std::string OxygenSuffix(int i) const
    {
        const std::vector<int>& nb = Neighbours(i);
        if (nb.size() == 1) {
            const int c = nb[0];
            if (IsTrigonalCarbon(c)) {
                const auto& cn = Neighbours(c);
                if (std::count_if(cn.begin(), cn.end(), [&](int j) { return IsTerminalOxygen(j); }) == 2) return ".co2";
            }
            return m_orderSum[Index(i)] == 2 ? ".2" : ".3";
        }
        if (m_forFF && nb.size() == 2 && IsTrigonalCarbon(nb[0]) && IsTrigonalCarbon(nb[1]) && InFiveRing(nb[0], nb[1]))
            return ".ar";
        return ".3";
    }

    // Two trigonal carbons c1, c2 bonded to each other, c1 to a and c2 to b.
    bool InFiveRing(int a, int b) const
    {
        for (const int c1 : Neighbours(a)) {
            if (!IsTrigonalCarbon(c1)) continue;
            for (const int c2 : Neighbours(c1))
                if (c2 != a && IsTrigonalCarbon(c2) && Bonded(c2, b)) return true;
        }
        return false;
    }

    void RefineNitrogen(int i)
    {
        if (Number(i) != 7 || m_suffix[Index(i)] != ".3" || Count(i) != 3) return;
        const std::vector<int>& nb = Neighbours(i);
        if (std::any_of(nb.begin(), nb.end(), [&](int j) { return IsCarbonyl(j); })) {
            m_suffix[Index(i)] = ".am";
            return;
        }
        const double mean = (m_model.GetAtomAngle(nb[0], i, nb[1]) + m_model.GetAtomAngle(nb[0], i, nb[2]) +
                             m_model.GetAtomAngle(nb[1], i, nb[2])) /
                            3.0;
        if (mean > kPlanarNitrogenAngle) m_suffix[Index(i)] = ".pl3";
    }

    const TMainModel& m_model;
    bool m_forFF;
    std::vector<std::vector<int>> m_neighbours;
    std::vector<int> m_orderSum;
    std::vector<bool> m_carbonyl;
    std::vector<std::string> m_suffix;
};

std::string BondTypeText(const RBond& b, const TSybylTyping& typing)
{
    if (b.m_type == BOND_CONJUGATE)
        return typing.Suffix(b.m_iAtom1) == ".2" && typing.Suffix(b.m_iAtom2) == ".2" ? "2" : "ar";
    const auto amide = [&](int n, int c) { return typing.Suffix(n) == ".am" && typing.IsCarbonyl(c); };
    if (b.m_type == BOND_SINGLE && (amide(b.m_iAtom1, b.m_iAtom2) || amide(b.m_iAtom2, b.m_iAtom1))) return "am";
    return std::to_string(static_cast<int>(b.m_type));
}

char BoundaryFlag(uint8_t boundary)
{
    return boundary == BOUNDARY_PERIODIC ? 'p' : boundary == BOUNDARY_FIXED ? 'f' : 'n';
}

} // namespace

std::vector<std::string> TMainModel::GetMol2String(const std::string& resname, bool bResetAtomName,
                                                   bool bForForceField) const
{
    const std::string residue = resname.empty() ? "UNK" : resname;
    const TSybylTyping typing(*this, bForForceField);
    int substructures = 1;
    if (m_bPDB)
        for (const RAtom& a : m_Atoms) substructures = std::max(substructures, a.m_residueSeq);

    std::vector<std::string> out{"@<TRIPOS>MOLECULE",
                                 OneLine(m_sample),
                                 RightJustify(std::to_string(GetAtomCount()), 10) +
                                     RightJustify(std::to_string(GetBondCount()), 10) +
                                     RightJustify(std::to_string(substructures), 10) + "         0         0",
                                 "SMALL",
                                 HasCharge() ? "USER_CHARGES" : "NO_CHARGES",
                                 "",
                                 "",
                                 "@<TRIPOS>ATOM"};
    for (int i = 0; i < GetAtomCount(); ++i) {
        const RAtom& a = m_Atoms[i];
        const bool typed = !a.GetType().empty() && !bResetAtomName;
        const std::string element = a.GetElement();
        const std::string base = typed ? a.GetType() : (element == "D" ? std::string("H") : element);
        std::string name = typed ? a.GetType() : element + std::to_string(i + 1);
        std::string substName = residue;
        int substId = 1;
        if (m_bPDB) {
            substName = a.m_residue.empty() ? "UNK" : a.m_residue;
            substId = std::max(0, a.m_residueSeq);
            if (!a.m_name.empty() && !bResetAtomName) name = a.m_name;
        }
        std::string line = RightJustify(std::to_string(i + 1), 9) + " " + LeftJustify(name, 5) + " ";
        for (int k = 0; k < 3; ++k)
            line += (k ? " " : "") + RightJustify(FormatDecimals(a.GetPosition().xyz(k), 9), 19);
        line += " " + LeftJustify(base + typing.Suffix(i), 5) + " " + RightJustify(std::to_string(substId), 5) + " " +
                LeftJustify(substName, 5) + " " + RightJustify(FormatDecimals(GetCharge(i), 9), 14);
        out.push_back(line);
    }
    out.emplace_back("@<TRIPOS>BOND");
    for (int j = 0; j < GetBondCount(); ++j) {
        const RBond& b = m_Bonds[j];
        out.push_back(RightJustify(std::to_string(j + 1), 9) + " " + RightJustify(std::to_string(b.m_iAtom1 + 1), 9) +
                      " " + RightJustify(std::to_string(b.m_iAtom2 + 1), 9) + " " +
                      LeftJustify(BondTypeText(b, typing), 6));
    }
    out.emplace_back("@<TRIPOS>SUBSTRUCTURE");
    if (m_bPDB) {
        int largest = -1;
        for (int i = 0; i < GetAtomCount(); ++i) {
            const RAtom& a = m_Atoms[i];
            const int seq = std::max(0, a.m_residueSeq);
            if (seq <= largest) continue;
            largest = seq;
            out.push_back(" " + LeftJustify(std::to_string(seq), 5) + " " +
                          LeftJustify(a.m_residue.empty() ? "UNK" : a.m_residue, 5) + " " +
                          LeftJustify(std::to_string(i + 1), 7));
        }
    } else {
        out.push_back(" 1 " + residue + " 1");
    }
    out.emplace_back("@<TRIPOS>COMMENT");
    if (m_Cell.m_bExist) {
        out.emplace_back(" ZV_BOX");
        for (size_t i = 0; i < 3; ++i) {
            std::string line = std::string("        ") + BoundaryFlag(m_Cell.m_boundary[i]);
            line += " " + RightJustify(FormatDecimals(m_Cell.m_origin.xyz(static_cast<int>(i)), 15), 25);
            for (int k = 0; k < 3; ++k) line += " " + RightJustify(FormatDecimals(m_Cell.m_vector[i].xyz(k), 15), 25);
            out.push_back(line);
        }
    }
    if (!m_iPolymerBackbone.Empty()) {
        out.push_back(" ZV_BACKBONE " + RightJustify(std::to_string(m_iPolymerBackbone.GetCount()), 9));
        for (const int atom : m_iPolymerBackbone) out.push_back(RightJustify(std::to_string(atom + 1), 9));
    }
    return out;
}

bool TMainModel::SaveMol2(const std::string& fName, const std::string& resname, bool bResetAtomName,
                          bool bForForceField) const
{
    std::string text;
    for (const std::string& line : GetMol2String(resname, bResetAtomName, bForForceField)) text += line + "\n";
    std::error_code ec;
    if (WriteFileAtomically(fName, text) && std::filesystem::exists(fName, ec)) return true;
    ShowMessage("ERROR: Failed to generate " + fName + " (mol2).", EMsgType::Error);
    return false;
}
