#include "crystal/HermannMauguin.h"
#include "crystal/InternationalTable.h"

#include <cctype>

namespace {

std::string Compact(const std::string& s)
{
    std::string out;
    for (const char c : s)
        if (!std::isspace(static_cast<unsigned char>(c)) && c != '_') out += c;
    return out;
}

// Runs of blanks as one, none at the ends: the blanks of a Hall symbol matter.
std::string Blanked(const std::string& s)
{
    std::string out;
    for (const char c : s) {
        if (std::isspace(static_cast<unsigned char>(c))) {
            if (!out.empty() && out.back() != ' ') out += ' ';
        } else {
            out += c;
        }
    }
    if (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

std::string AxisOf(const RSpaceGroupEntry& e)
{
    if (e.number < 3 || e.number > 15) return "n";
    for (const char c : e.choice)
        if (c == 'a' || c == 'b' || c == 'c') return std::string(1, c);
    return "n";
}

bool HasSuffix(const RSpaceGroupEntry& e)
{
    return e.choice == "1" || e.choice == "2" || e.choice == "H" || e.choice == "R";
}

template <class Same>
bool Search(const std::vector<RHMRow>& rows, const std::string& sAx, int& iSG, int& iSt, Same same)
{
    iSG = iSt = 1;
    for (const bool anyAxis : {false, true}) {
        for (const RHMRow& row : rows) {
            if (!same(row.symbol) || (!anyAxis && row.axis != sAx)) continue;
            iSG = row.iSG;
            iSt = row.iSt;
            return true;
        }
    }
    return false;
}

} // namespace

THM::THM()
{
    for (int sg = 1; sg <= 230; ++sg) {
        for (int st = 1; st <= TInternationalTable::SettingCount(sg); ++st) {
            const RSpaceGroupEntry& e = *TInternationalTable::Entry(TInternationalTable::HallNumber(sg, st));
            const RHMRow base{TInternationalTable::CrystalSystem(sg), sg, st, 1, AxisOf(e), e.shortHM};
            m_rows.push_back(base);
            if (e.fullHM != e.shortHM) {
                RHMRow full = base;
                full.extra = 2;
                full.symbol = e.fullHM;
                m_rows.push_back(full);
            }
            if (HasSuffix(e)) {
                RHMRow suffixed = base;
                suffixed.extra = 3;
                suffixed.symbol = e.shortHM + " :" + e.choice;
                m_rows.push_back(suffixed);
            }
        }
    }
}

const THM& THM::Instance()
{
    static const THM table;
    return table;
}

std::string THM::SearchNum(int iCS, int iSG, int iSt) const
{
    for (const RHMRow& row : m_rows)
        if (row.iCS == iCS && row.iSG == iSG && row.iSt == iSt) return row.symbol;
    return "none";
}

int THM::SearchCS(const std::string& sHM) const
{
    for (const RHMRow& row : m_rows)
        if (row.symbol == sHM) return row.iCS;
    const std::string compact = Compact(sHM);
    for (const RHMRow& row : m_rows)
        if (Compact(row.symbol) == compact) return row.iCS;
    return 0;
}

bool THM::SearchSGSt(const std::string& sHM, const std::string& sAx, int& iSG, int& iSt) const
{
    return Search(m_rows, sAx, iSG, iSt, [&](const std::string& s) { return s == sHM; });
}

bool THM::SearchSGStLoose(const std::string& sHM, const std::string& sAx, int& iSG, int& iSt) const
{
    const std::string compact = Compact(sHM);
    return Search(m_rows, sAx, iSG, iSt, [&](const std::string& s) { return Compact(s) == compact; });
}

bool THM::SearchHall(const std::string& sHall, int& iSG, int& iSt) const
{
    const std::string wanted = Blanked(sHall);
    for (int sg = 1; sg <= 230; ++sg) {
        for (int st = 1; st <= TInternationalTable::SettingCount(sg); ++st) {
            if (Blanked(TInternationalTable::Entry(TInternationalTable::HallNumber(sg, st))->hallSymbol) != wanted)
                continue;
            iSG = sg;
            iSt = st;
            return true;
        }
    }
    return false;
}
