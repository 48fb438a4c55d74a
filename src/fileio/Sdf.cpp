#include "fileio/Sdf.h"
#include "fileio/Mol.h"
#include "fileio/TextRecords.h"
#include "model/AtomicFile.h"
#include "model/Message.h"
#include "model/NumberText.h"

#include <span>

namespace {

constexpr size_t kLabelLength = 100;

bool IsSeparator(std::string_view line) { return TrimBlanks(line) == "$$$$"; }

bool IsBlank(std::span<const std::string> lines)
{
    for (const std::string& line : lines)
        if (!TrimBlanks(line).empty()) return false;
    return true;
}

// Calls onRecord with the lines of every record, separator included. The
// line buffers are reused from record to record.
void ForEachRecord(const std::string& file, const std::function<void(std::span<const std::string>)>& onRecord)
{
    std::vector<std::string> record;
    size_t used = 0;
    const bool opened = ForEachLine(file, "Reading " + file, [&](std::string& line) {
        const bool last = IsSeparator(line);
        if (used < record.size()) record[used].swap(line);
        else record.push_back(std::move(line));
        ++used;
        if (last) {
            onRecord(std::span<const std::string>(record.data(), used));
            used = 0;
        }
        return true;
    });
    if (!opened) throw RFormatError("ERROR: Cannot read " + file);
    const std::span<const std::string> rest(record.data(), used);
    if (!IsBlank(rest)) onRecord(rest);
}

// "<number> <header line 1> <header line 3> <data name>;<value> ..."
template <class It>
std::vector<std::string> LabelsOf(It first, It last)
{
    std::vector<std::string> labels;
    for (It it = first; it != last; ++it) {
        const std::vector<std::string>& lines = it->m_strList1;
        std::string label = std::to_string(labels.size() + 1);
        if (lines.size() == 1) {
            label += " " + std::string(TrimBlanks(lines[0]));
        } else if (lines.size() > 1) {
            label += " " + std::string(TrimBlanks(lines[0]));
            if (lines.size() > 2) label += " " + std::string(TrimBlanks(lines[2]));
            const std::vector<std::string> after = it->GetStrList2();
            for (size_t k = 0; k < after.size(); ++k) {
                if (!after[k].starts_with(">")) continue;
                label += " " + std::string(TrimBlanks(std::string_view(after[k]).substr(1))) + ";" +
                         (k + 1 < after.size() ? after[k + 1] : std::string());
            }
        }
        labels.push_back(label.substr(0, kLabelLength));
    }
    if (labels.empty()) labels.emplace_back("1");
    return labels;
}

} // namespace

bool TSDF::ReadModels(const std::string& fileN, TGroup<TMainModel>& models)
{
    TMolRecordReader reader;
    TGroup<TMainModel> read;
    bool failed = false;
    int recordNumber = 0;
    ForEachRecord(fileN, [&](std::span<const std::string> record) {
        if (failed) return;
        ++recordNumber;
        TMainModel model;
        try {
            failed = !reader.Read(record, model);
        } catch (const RFormatError& e) {
            throw RFormatError(std::string(e.what()) + "\n(" + fileN + ", record " + std::to_string(recordNumber) +
                               ")");
        }
        if (failed) return;
        model.SetFilePath(fileN);
        read.Items().push_back(std::move(model));
    });
    if (failed) return false;
    // Moving 10^4 models costs as much memory again as reading them.
    if (models.Empty()) {
        models.Items().swap(read.Items());
        return true;
    }
    models.Items().reserve(models.Items().size() + read.Items().size());
    for (TMainModel& model : read) models.Items().push_back(std::move(model));
    return true;
}

std::vector<std::string> TSDF::GetLabels(const TGroup<TMainModel>& models)
{
    return LabelsOf(models.begin(), models.end());
}

bool TSDF::Import(const std::string& fileN, TGroup<TMainModel>& models, RFrameAnimation& animSetting)
{
    const int first = models.GetCount();
    if (!ReadModels(fileN, models)) return false;
    if (models.GetCount() == first) return true;
    RFrameAnimation setting;
    setting.m_bLoaded = true;
    setting.m_sourceKind = "SDF";
    setting.m_labels = LabelsOf(models.begin() + first, models.end());
    const std::vector<std::string>& header = models[first].m_strList1;
    setting.m_iLabelColumn = header.size() > 2 && header[2].find(" ,E = ") != std::string::npos ? 6 : 4;
    animSetting = std::move(setting);
    return true;
}

std::string TSDF::GetMolStringWithProperty(const TMainModel& model, bool bIncludeDummy)
{
    return model.GetStr1() + model.GetMOLString(bIncludeDummy) + model.GetStr2();
}

int TSDF::GetNumModel(const std::string& sFile)
{
    int count = 0;
    bool pending = false; // a non-blank line since the last separator
    ForEachLine(sFile, "Counting records of " + sFile, [&](std::string& line) {
        if (IsSeparator(line)) {
            ++count;
            pending = false;
        } else if (!TrimBlanks(line).empty()) {
            pending = true;
        }
        return true;
    });
    return count + (pending ? 1 : 0);
}

bool TSDF::SaveSDF(const std::string& fileN, const TMainModel& model)
{
    if (WriteFileAtomically(fileN, MolFileText(model) + "$$$$\n")) return true;
    ShowMessage("ERROR: Failed to write " + fileN, EMsgType::Error);
    return false;
}
