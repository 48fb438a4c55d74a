#pragma once
#include <string>

// Runs the configured Gaussian installation's "formchk" on a checkpoint file,
// writing the ".fch" beside it. Returns the ".fch" path, or "" with error set
// when no Gaussian program is configured, formchk is missing or it fails.
std::string RunFormChk(const std::string& chkFile, std::string& error);
