#pragma once

class QWidget;

// On the first start of this version, offers to take over the settings of an
// earlier installation; afterwards the settings carry this version.
void OfferSettingsImport(QWidget* parent);
