#include "model/EditCrystal.h"
#include "crystal/CrystalMaker.h"
#include "crystal/SpaceGroupAnalysis.h"
#include "model/EditCommandPattern.h"
#include "model/Message.h"

namespace {

bool MakeStandardCell(bool bPrimitive)
{
    TMainModel trial = EditCommand::Current();
    std::string error;
    if (!TSpglib::MakeStandardCell(trial, bPrimitive, error)) {
        ShowMessage(error, EMsgType::Error);
        return false;
    }
    return EditCommand::Apply([&](TMainModel& m) {
        m.DeleteAllAtom();
        m.m_Cell = trial.m_Cell;
        m.m_Atoms = trial.m_Atoms;
        m.ConnectBondsAll();
    });
}

} // namespace

bool TEditCrystal::BuildCrystalC(const TCrystal& input)
{
    TCrystal cryst = input;
    TCrystalMaker::Execute(cryst);
    if (cryst.m_CartSymm.Empty()) {
        ShowMessage("The crystal has no atoms.", EMsgType::Error);
        return false;
    }
    return EditCommand::Apply([&](TMainModel& m) {
        m.DeleteAllAtom();
        m.m_Cell.m_bExist = true;
        m.m_Cell.m_origin = {0, 0, 0};
        m.m_Cell.m_vector = {cryst.m_vA * std::max(1, cryst.m_nA), cryst.m_vB * std::max(1, cryst.m_nB),
                             cryst.m_vC * std::max(1, cryst.m_nC)};
        m.m_Atoms = cryst.m_CartSymm;
        m.ConnectBondsAll();
    });
}

bool TEditCrystal::ReplaceCrystalC(const TModel& crystal)
{
    return EditCommand::Apply([&](TMainModel& m) {
        m.DeleteAllAtom();
        m.m_Atoms = crystal.m_Atoms;
        m.m_Bonds = crystal.m_Bonds;
        m.m_Cell = crystal.m_Cell;
        m.XYZToZMatrixAll(true);
    });
}

bool TEditCrystal::MakePrimitiveC() { return MakeStandardCell(true); }

bool TEditCrystal::MakeConventionalC() { return MakeStandardCell(false); }

std::string TEditCrystal::SpaceGroupC()
{
    std::string error;
    const std::optional<RSpaceGroupResult> group = TSpglib::AnalyseAsking(EditCommand::Current(), error);
    if (!group) {
        if (!error.empty()) ShowMessage(error, EMsgType::Error);
        return {};
    }
    const std::string text = "Space group " + std::to_string(group->number) + " (" + group->symbol + ")";
    ShowMessage(text, EMsgType::Information);
    return text;
}
