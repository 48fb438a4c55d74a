#pragma once
#include "model/MainModel.h"

#include <functional>
#include <string>

// Undo and redo of whole-structure snapshots kept as files in this
// instance's stack folder: "undo_stack<n>.zvb" and "redo_stack<n>.zvb",
// n = 1 the most recent, at most kMaxDepth of each. Keeping them on disk
// rather than in memory keeps 50 levels affordable for large models.
// In test mode (messages to the debug log) no snapshot is written.
class TEditHistory {
public:
    static constexpr int kMaxDepth = 50;

    // Uses folder (with or without a trailing slash) from now on, with empty
    // stacks, and logs it. The environment creates the folder.
    static void Initialize(const std::string& folder, int number);
    static const std::string& GetStackPath();

    // The snapshot of every edit command: pushes model onto the undo stack and
    // empties the redo stack. False, after a message and with both stacks as
    // they were, when the snapshot cannot be written: the caller must then
    // leave the structure alone.
    static bool SaveUndoStackAndClearRedo(const TMainModel& model);
    // Push a snapshot; SaveUndoStack does nothing while the stack is off.
    static bool SaveUndoStack(const TMainModel& model);
    static bool SaveRedoStack(const TMainModel& model);

    // Put the last snapshot back, the current state going to the other stack.
    // False, model unchanged, when the stack is empty or a file fails.
    static bool UndoC(TMainModel& model);
    static bool RedoC(TMainModel& model);

    static void ClearStack();
    static void ClearUndoStack();
    static void ClearRedoStack();

    // Bracket composite operations whose inner steps must not take snapshots.
    static void StackOff();
    static void StackOn();
    static bool IsEnabled();

    // One level of undo for the keyword text.
    static void StackText(const std::string& sText);
    // Exchanges the stored text with the model's keyword lines.
    static void UndoText(TMainModel& model);

    static int GetUndoCount();
    static int GetRedoCount();
    // Called whenever a count changes (the window enables its undo/redo items).
    static void SetOnChanged(std::function<void()> onChanged);
};
