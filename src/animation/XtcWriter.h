#pragma once
#include "fileio/FileFormats.h"

#include <cstdint>
#include <string>

class TMainModel;

// One XTC frame appended to out: positions in nm packed at a precision of
// 1000 (frames of up to 9 atoms as plain floats, as the format has it), the
// cell as the box (zeros without one), the step and the time in ps. False
// with error set when a value does not fit the format.
bool AppendXtcFrame(const TMainModel& frame, int64_t step, double timePs, std::string& out, std::string& error);

// Every frame into an XTC file, one frame in memory at a time; nothing is
// left half-written.
bool SaveXtc(const std::string& file, const RFrameSequence& frames, std::string& error);

// The sequence writers of the trajectory formats.
void AddTrajectoryFormats(RFileFormats& formats);
