#pragma once
// The steps every edit command shares (used by the TEditMenu sources only).
#include "model/MainModel.h"

#include <functional>
#include <optional>
#include <string>

namespace EditCommand {

TMainModel& Current();
void StructureChanged();
void MarksChanged();
// Snapshot, change, activated atoms cleared, marked modified, refreshed.
// False, the structure untouched, while another command waits for a value or
// when the snapshot cannot be written.
bool Apply(const std::function<void(TMainModel&)>& change);
// Asks for a number in an input box prefilled with current (at most
// decimals digits); empty on Cancel, or after invalidMessage for a non-number.
std::optional<double> AskNumber(const std::string& caption, const std::string& prompt, double current,
                                int decimals, const std::string& invalidMessage);
// A Yes/No question; true for Yes.
bool Confirm(const std::string& text);

} // namespace EditCommand
