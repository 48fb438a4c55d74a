#include "app/DialogFilters.h"
#include "fileio/FileFormats.h"
#include "fileio/OpenDialogFilters.h"

#include <QObject>
#include <QStringList>

namespace {

QStringList Patterns(const RExtGroup& group)
{
    QStringList patterns;
    for (const RExtElement& e : group.elements.Items())
        if (!e.bNoFilter && e.ext != "*")
            patterns << "*." + QString::fromStdString(e.ext) + (e.bThreeChar ? "*" : "");
    return patterns;
}

template <class Handles>
QStringList Entries(Handles handles, QStringList& everyPattern)
{
    QStringList entries;
    const TSaveOpenDialogHelper kinds = MakeOpenDialogHelper(AllSolverFamilies());
    for (const RExtGroup& group : kinds.ExtGrps().Items()) {
        const QStringList patterns = Patterns(group);
        if (patterns.isEmpty() || !handles(group.type)) continue;
        entries << QString::fromStdString(group.description) + " (" + patterns.join(' ') + ")";
        everyPattern << patterns;
    }
    return entries;
}

} // namespace

QString OpenDialogFilter()
{
    const RFileFormats& formats = FileFormats();
    QStringList every{"*.zvb"}; // undo snapshots open too
    const QStringList entries = Entries(
        [&](EFtype t) { return formats.readers.count(t) > 0 || formats.frameReaders.count(t) > 0; }, every);
    every.removeDuplicates();
    return QObject::tr("All supported files") + " (" + every.join(' ') + ");;" + entries.join(";;") + ";;" +
           QObject::tr("All files (*)");
}

QString SaveDialogFilter()
{
    const RFileFormats& formats = FileFormats();
    QStringList unused;
    return Entries([&](EFtype t) { return formats.writers.count(t) > 0; }, unused).join(";;");
}
