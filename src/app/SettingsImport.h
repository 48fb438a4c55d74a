#pragma once
#include <string>

// The newest settings file of another installation in the usual places: the
// "zelvane*" folders of the user's configuration folder other than our own
// preference folder. Empty when there is none.
std::string FindEarlierSettingsFile();

// On the first start of this version, offers to take over the settings of an
// earlier installation when one is found; the answer is saved at once, so
// the question never comes twice.
void OfferSettingsImport();
