#include "mdbuild/WaterModel.h"
#include "model/AtomParam.h"

#include <array>
#include <cmath>

namespace {

struct RWaterRow {
    const char* label;
    const char* groName;
    const char* groFile;
    int nSite;
};

constexpr std::array<RWaterRow, 5> kWater{{
    {"3-site (SPC/E)", "spce", "spc216.gro", 3},
    {"", "spc", "spc216.gro", 3},
    {"", "tip3p", "spc216.gro", 3},
    {"4-site (TIP4P)", "tip4p", "tip4p.gro", 4},
    {"5-site (TIP5P)", "tip5p", "tip5p.gro", 5},
}};

bool Known(EWaterModel model) { return model >= WATER_SPCE && model <= WATER_TIP5P; }

// The extra sites carry no element; they are dummies named as GROMACS names them.
int LonePairParam()
{
    const int idx = TAtomParam::GetIndexFromElement("Lp");
    return idx >= 0 ? idx : TAtomParam::AddDummyItem("Lp");
}

} // namespace

std::string TWaterModel::WaterModelToLabel(EWaterModel model) { return Known(model) ? kWater[model].label : ""; }

EWaterModel TWaterModel::LabelToWaterModel(const std::string& label)
{
    if (label.empty()) return WATER_UNKNOWN;
    EWaterModel found = WATER_UNKNOWN;
    for (int i = 0; i < static_cast<int>(kWater.size()); ++i)
        if (label == kWater[i].label) found = static_cast<EWaterModel>(i);
    return found;
}

std::string TWaterModel::WaterModelToGroWaterName(EWaterModel model) { return Known(model) ? kWater[model].groName : ""; }

EWaterModel TWaterModel::GroWaterNameToWaterModel(const std::string& name)
{
    for (int i = 0; i < static_cast<int>(kWater.size()); ++i)
        if (name == kWater[i].groName) return static_cast<EWaterModel>(i);
    return WATER_UNKNOWN;
}

std::string TWaterModel::GetWaterGroFile(EWaterModel model) { return Known(model) ? kWater[model].groFile : ""; }

int TWaterModel::GetNsiteWater(EWaterModel model) { return Known(model) ? kWater[model].nSite : 1; }

TMainModel TWaterModel::GetModelWaterNoPos(EWaterModel model)
{
    TMainModel water = GetModelWater(model);
    for (RAtom& atom : water.m_Atoms) atom.SetPosition(RVector3{});
    return water;
}

TMainModel TWaterModel::GetModelWater(EWaterModel model)
{
    if (!Known(model)) model = WATER_SPCE;
    const bool threeSite = GetNsiteWater(model) == 3;
    // SPC geometry for the three-site models, TIP4P/TIP5P geometry otherwise.
    const double rOH = threeSite ? 1.0 : 0.9572;
    const double half = (threeSite ? 109.47 : 104.52) / 2 * M_PI / 180;
    const double qH = model == WATER_TIP4P ? 0.52 : model == WATER_TIP5P ? 0.241 : 0.4238;
    TMainModel water;
    water.Init();
    auto add = [&](const char* element, const char* name, const RVector3& v, double q) {
        RAtom atom = RAtom::Create(element, v);
        atom.m_name = name;
        atom.m_residue = "SOL";
        atom.m_dChargeUser = q;
        water.m_Atoms.Add(atom);
    };
    add("O", "OW", {0, 0, 0}, threeSite ? -2 * qH : 0.0);
    add("H", "HW1", {rOH * std::sin(half), 0, rOH * std::cos(half)}, qH);
    add("H", "HW2", {-rOH * std::sin(half), 0, rOH * std::cos(half)}, qH);
    auto addSite = [&](const char* name, const RVector3& v, double q) {
        add("O", name, v, q);
        water.m_Atoms[water.GetAtomCount() - 1].m_iParam = LonePairParam();
    };
    if (model == WATER_TIP4P) addSite("MW", {0, 0, 0.15}, -1.04);
    if (model == WATER_TIP5P) {
        // Lone pairs 0.70 Å from O at 109.47° to each other, opposite the hydrogens.
        const double l = 0.70, t = 109.47 / 2 * M_PI / 180;
        addSite("LP1", {0, l * std::sin(t), -l * std::cos(t)}, -0.241);
        addSite("LP2", {0, -l * std::sin(t), -l * std::cos(t)}, -0.241);
    }
    for (int i = 1; i < water.GetAtomCount(); ++i) water.m_Bonds.Add(RBond::Create(0, i, BOND_SINGLE));
    water.m_bHasChargeUser = true;
    return water;
}

EWaterModel TWaterModel::GetWaterModel(int nSite, double chargeNeg, double chargeH)
{
    auto near = [](double a, double b) { return std::abs(a - b) <= 0.001; };
    if (nSite == 3 && near(chargeNeg, -0.8476) && near(chargeH, 0.4238)) return WATER_SPCE;
    if (nSite == 4 && near(chargeNeg, -1.04) && near(chargeH, 0.52)) return WATER_TIP4P;
    if (nSite == 5 && near(chargeNeg, -0.241) && near(chargeH, 0.241)) return WATER_TIP5P;
    return WATER_UNKNOWN;
}
