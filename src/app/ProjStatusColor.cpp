#include "app/ProjStatusColor.h"

QColor StatusRowColor(const QString& shownStatus)
{
    // Light tints, so that the default dark text stays readable on them.
    if (shownStatus.startsWith("RUN")) return QColor(0xc6, 0xef, 0xc6);   // green: working
    if (shownStatus.startsWith("ABORT")) return QColor(0xf7, 0xc4, 0xc4); // red: needs a look
    if (shownStatus.startsWith("ALL END")) return QColor(0xdd, 0xdd, 0xdd); // grey: nothing left to do
    if (shownStatus.startsWith("END")) return QColor(0xcc, 0xdd, 0xf5);   // blue: finished
    return {};
}
