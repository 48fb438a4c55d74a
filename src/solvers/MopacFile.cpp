/*
 * Turns a structure's stored MOPAC keyword text into an input file. MopacInputText keeps the text
 * before and after the placeholder (GetStr1, GetStr2) and puts one coordinate line per atom
 * between them. The lines come from ZMatrixLine when the placeholder holds "%ZV_ZMAT%" and from
 * CartesianLine otherwise. SaveMopac writes the result.
 */
#include "solvers/MopacFile.h"
#include "fileio/TextRecords.h"
#include "model/AtomicFile.h"
#include "model/MainModel.h"
#include "model/Message.h"
#include "model/NumberText.h"
#include "solvers/MopacParam.h"

namespace {

// MOPAC reads "1" optimise, "0" fixed, "-1" as stored; a constraint label of
// ours keeps the value fixed.
std::string MopacFlag(const std::string& flag) { return flag == "1" || flag == "-1" ? flag : "0"; }

// Up to decimals places, trailing zeros and a trailing point removed.
std::string TrimmedDecimals(double d, int decimals)
{
    std::string text = FormatDecimals(d, decimals);
    // Example: "1.500000" becomes "1.5", "2.000000" becomes "2" and "-0.000000" becomes "0"; text
    // without a point is returned as it is.
    if (text.find('.') == std::string::npos) return text;
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
    return text == "-0" ? "0" : text;
}

std::string ZMatrixLine(const TMainModel& model, int i)
{
    const RZMatrixItem& item = model.m_ZMatrix[i];
    // A negative reference marks an unused coordinate: its value is written as 0 with flag "0",
    // and the reference itself as 0 after the +1 below.
    const std::array<int, 3> refs{item.m_na, item.m_nb, item.m_nc};
    std::string line = LeftJustify(model.m_Atoms[i].GetElement(), 3);
    for (int k = 0; k < 3; ++k) {
        const bool used = refs[static_cast<size_t>(k)] >= 0;
        const double value = used ? item.m_geod[static_cast<size_t>(k)] : 0.0;
        // The first coordinate gets six decimals and the other two five, each right-justified in
        // 11 columns.
        line += " " + RightJustify(TrimmedDecimals(value, k == 0 ? 6 : 5), 11) + " " +
                (used ? MopacFlag(item.m_lopt[static_cast<size_t>(k)]) : std::string("0"));
    }
    for (int ref : refs) line += " " + RightJustify(std::to_string(ref + 1), 4);
    return line;
}

std::string CartesianLine(const TMainModel& model, int i)
{
    const RAtom& atom = model.m_Atoms[i];
    std::string line = LeftJustify(atom.GetElement(), 3);
    const std::array<double, 3> xyz{atom.GetPosition().x, atom.GetPosition().y, atom.GetPosition().z};
    // GetLopt takes the axis as 1 to 3, hence k + 1.
    for (int k = 0; k < 3; ++k)
        line += " " + RightJustify(FormatDecimals(xyz[static_cast<size_t>(k)], 6), 14) + " " +
                MopacFlag(atom.GetLopt(k + 1));
    return line;
}

} // namespace

std::optional<std::string> MopacInputText(const TMainModel& model)
{
    if (!IsMopacKeyword(model.m_strList1)) {
        ShowMessage("MOPAC keyword is not found. Configure MOPAC in advance.", EMsgType::Error);
        return std::nullopt;
    }
    const std::vector<std::string> before = model.GetStrList1();
    // The entry right after the lines GetStrList1 returns is read as the placeholder line; only
    // "%ZV_ZMAT%" there selects Z-matrix lines.
    const std::string& placeholder = model.m_strList1[before.size()];
    const bool zmat = placeholder.find("%ZV_ZMAT%") != std::string::npos;
    if (zmat && !model.HasCompleteZMatrix()) {
        ShowMessage("ERROR: Z-Matrix is required to save MOPAC file as Z-Matrix format.", EMsgType::Error);
        return std::nullopt;
    }
    std::string text = model.GetStr1();
    for (int i = 0; i < model.GetAtomCount(); ++i)
        text += (zmat ? ZMatrixLine(model, i) : CartesianLine(model, i)) + "\n";
    // The blank line closes the geometry block; the after text is appended only when there is
    // some.
    text += "\n";
    const std::string after = model.GetStr2();
    if (!after.empty()) text += after + "\n";
    return text;
}

bool SaveMopac(const std::string& fileName, const TMainModel& model)
{
    const std::optional<std::string> text = MopacInputText(model);
    if (!text) return false;
    if (WriteFileAtomically(fileName, *text)) return true;
    ShowMessage("ERROR: Cannot write " + fileName, EMsgType::Error);
    return false;
}
