#pragma once

struct RFileFormats;

// Connects the solver files (Gaussian input, output and formatted
// checkpoint) to the open and save dispatchers; a second call changes nothing.
void AddSolverFormats(RFileFormats& formats);
