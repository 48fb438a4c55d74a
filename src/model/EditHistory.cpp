#include "model/EditHistory.h"
#include "model/DebugLog.h"
#include "model/Message.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace {

enum EStack { UNDO_STACK, REDO_STACK };

struct RHistoryState {
    std::string folder;
    int count[2] = {0, 0};
    bool enabled = true;
    std::string storedText;
    std::function<void()> onChanged;
};

RHistoryState& State()
{
    static RHistoryState state;
    return state;
}

const char* StackName(EStack stack) { return stack == UNDO_STACK ? "undo_stack" : "redo_stack"; }

std::string StackFile(EStack stack, int n) { return State().folder + StackName(stack) + std::to_string(n) + ".zvb"; }

void Changed()
{
    if (State().onChanged) State().onChanged();
}

bool IsTestMode() { return TMessage::GetMode() == EMsgMode::Test; }

// The snapshot is written beside the stack first, so a failed write leaves the
// stack as it was; only then do the files move up one place. A full stack
// gives its oldest file, which is dropped anyway, to the new snapshot to
// write over: taking fresh page-cache memory for every large snapshot cost
// far more than the copy itself. A failed write then loses that oldest one.
bool Push(EStack stack, const TMainModel& model)
{
    RHistoryState& s = State();
    int& count = s.count[stack];
    const std::string fresh = s.folder + StackName(stack) + "_new.zvb";
    std::error_code ec;
    bool bReuse = false;
    if (!s.folder.empty() && count >= TEditHistory::kMaxDepth) {
        fs::rename(StackFile(stack, count), fresh, ec);
        bReuse = !ec;
        if (bReuse) --count;
    }
    if (s.folder.empty() || !model.WriteSnapshot(fresh, bReuse)) {
        fs::remove(fresh, ec);
        ShowMessage("ERROR: Failed to write the undo file " + StackFile(stack, 1) +
                        " (disk full or folder not writable). The structure was not changed.",
                    EMsgType::Error);
        if (bReuse) Changed();
        return false;
    }
    if (count < TEditHistory::kMaxDepth) ++count;
    // Deleting before moving: a rename over an existing file makes the file
    // system flush the moved file's data at once.
    for (int k = count; k >= 2; --k) {
        fs::remove(StackFile(stack, k), ec);
        fs::rename(StackFile(stack, k - 1), StackFile(stack, k), ec);
    }
    fs::rename(fresh, StackFile(stack, 1), ec);
    Changed();
    return true;
}

// Drops file 1 and moves the others down one place.
void Pop(EStack stack)
{
    int& count = State().count[stack];
    std::error_code ec;
    fs::remove(StackFile(stack, 1), ec);
    for (int k = 2; k <= count; ++k) fs::rename(StackFile(stack, k), StackFile(stack, k - 1), ec);
    --count;
    Changed();
}

void Clear(EStack stack)
{
    RHistoryState& s = State();
    if (s.count[stack] <= 0) return;
    std::error_code ec;
    const std::string prefix = StackName(stack);
    for (const auto& entry : fs::directory_iterator(s.folder, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) == 0 && name.ends_with(".zvb")) fs::remove(entry.path(), ec);
    }
    s.count[stack] = 0;
    Changed();
}

// Moves the last snapshot of `from` into model, the current state going onto `to`.
bool Restore(EStack from, EStack to, TMainModel& model)
{
    if (State().count[from] <= 0) return false;
    const bool pushed = to == REDO_STACK ? TEditHistory::SaveRedoStack(model) : TEditHistory::SaveUndoStack(model);
    if (!pushed) return false;
    if (!model.DeserializeFromFIle(StackFile(from, 1))) {
        if (to == REDO_STACK || TEditHistory::IsEnabled()) Pop(to);
        return false;
    }
    // The multi-selection is not part of a snapshot; drop what no longer exists.
    std::erase_if(model.m_iMultiSelect.Items(), [&](int i) { return i >= model.GetAtomCount(); });
    Pop(from);
    return true;
}

std::string JoinLines(const std::vector<std::string>& lines)
{
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i) text += (i ? "\n" : "") + lines[i];
    return text;
}

std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    if (text.empty()) return lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    lines.push_back(text.substr(start));
    return lines;
}

} // namespace

void TEditHistory::Initialize(const std::string& folder, int number)
{
    RHistoryState& s = State();
    s.folder = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    s.count[UNDO_STACK] = s.count[REDO_STACK] = 0;
    s.enabled = true;
    TDebugLog::Write("StackPath   " + s.folder);
    TDebugLog::Write("StackPathNo " + std::to_string(number));
    Changed();
}

const std::string& TEditHistory::GetStackPath() { return State().folder; }

bool TEditHistory::SaveUndoStackAndClearRedo(const TMainModel& model)
{
    if (IsTestMode()) return true;
    if (!SaveUndoStack(model)) return false;
    ClearRedoStack();
    return true;
}

bool TEditHistory::SaveUndoStack(const TMainModel& model) { return !State().enabled || Push(UNDO_STACK, model); }

bool TEditHistory::SaveRedoStack(const TMainModel& model) { return Push(REDO_STACK, model); }

bool TEditHistory::UndoC(TMainModel& model) { return Restore(UNDO_STACK, REDO_STACK, model); }

bool TEditHistory::RedoC(TMainModel& model) { return Restore(REDO_STACK, UNDO_STACK, model); }

void TEditHistory::ClearStack()
{
    ClearUndoStack();
    ClearRedoStack();
}

void TEditHistory::ClearUndoStack() { Clear(UNDO_STACK); }

void TEditHistory::ClearRedoStack() { Clear(REDO_STACK); }

void TEditHistory::StackOff() { State().enabled = false; }
void TEditHistory::StackOn() { State().enabled = true; }
bool TEditHistory::IsEnabled() { return State().enabled; }

void TEditHistory::StackText(const std::string& sText)
{
    State().storedText = sText;
    TDebugLog::Write("undotextStack");
}

void TEditHistory::UndoText(TMainModel& model)
{
    const std::string previous = JoinLines(model.m_strList1);
    model.m_strList1 = SplitLines(State().storedText);
    State().storedText = previous;
    model.SetAsModified(true);
}

int TEditHistory::GetUndoCount() { return State().count[UNDO_STACK]; }
int TEditHistory::GetRedoCount() { return State().count[REDO_STACK]; }

void TEditHistory::SetOnChanged(std::function<void()> onChanged) { State().onChanged = std::move(onChanged); }
