#pragma once
#include <QColor>
#include <QString>

// The tint of a row in the project lists for a status as shown ("RUN(2)",
// "ABORT(1/3)", "END(Rem)", "ALL END"); invalid for the states that need no
// attention (new, waiting, pending).
QColor StatusRowColor(const QString& shownStatus);
