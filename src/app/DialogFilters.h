#pragma once
#include <QString>

// Filters of the file dialogs, one entry per kind that has a reader (open) or
// a writer (save) now; opening also offers all supported files together.
QString OpenDialogFilter();
QString SaveDialogFilter();
