#pragma once
#include <string>

class QWidget;
class TAnimationModel;
class TMainModel;

// LoadStructure with frames, a long read showing a progress dialog whose
// Cancel stops it (the current structure then stays).
bool OpenWithProgress(const std::string& path, TMainModel& model, TAnimationModel& anim, QWidget* parent = nullptr);
