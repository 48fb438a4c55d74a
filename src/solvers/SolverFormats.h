#pragma once

struct RFileFormats;

// Connects the solver output readers (Gaussian output and formatted
// checkpoint) to the open dispatcher; a second call changes nothing.
void AddSolverFormats(RFileFormats& formats);
