/*
 * Opens a structure file. Regular files other than .zvb go through OpenWithFrames with a
 * window-modal progress dialog whose Cancel ends the read. Files with the .zvb extension, and
 * paths that are not regular files, go straight to LoadStructure with no dialog.
 */
#include "app/OpenWithProgress.h"
#include "animation/AnimationOpen.h"
#include "app/Startup.h"
#include "fileio/FileExtension.h"
#include "fileio/TextRecords.h"

#include <QApplication>
#include <QFileInfo>
#include <QProgressDialog>

#include <filesystem>

bool OpenWithProgress(const std::string& path, TMainModel& model, TAnimationModel& anim, QWidget* parent)
{
    std::error_code ec;
    if (LowerExtension(path) == "zvb" || !std::filesystem::is_regular_file(path, ec))
        return LoadStructure(path, model, anim);
    QProgressDialog dialog(QObject::tr("Reading %1").arg(QFileInfo(QString::fromStdString(path)).fileName()),
                           QObject::tr("Cancel"), 0, 1000, parent);
    dialog.setWindowModality(Qt::WindowModal);
    // The dialog appears only if the read is still running after 500 ms.
    dialog.setMinimumDuration(500);
    // Progress is scaled to 0..1000: 3 MB done of 12 MB gives 250. Files up to kProgressFileSize
    // neither move the bar nor process events. Returning false once Cancel is pressed tells the
    // reader to stop.
    const TReadProgress progress = [&dialog](long long done, long long total) {
        if (total > kProgressFileSize) {
            dialog.setValue(static_cast<int>(1000 * done / total));
            QApplication::processEvents();
        }
        return !dialog.wasCanceled();
    };
    return OpenWithFrames(std::filesystem::absolute(path).string(), model, anim, progress);
}
