#include "app/Batch.h"
#include "app/FormMain.h"
#include "app/Startup.h"
#include "jobs/Env.h"
#include "jobs/ProcessRunner.h"
#include "model/Message.h"

#include <QApplication>
#include <algorithm>
#include <string>
#include <vector>

int main(int argc, char* argv[])
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    // "-s" anywhere makes the run silent: no display is touched.
    if (std::find(args.begin(), args.end(), "-s") != args.end()) {
        TMessage::SetMode(EMsgMode::Silent);
        if (!InitializeCore(true)) return 1;
        const int status = RunBatch(args);
        TEnv::RemoveInstanceFolders();
        return status;
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName("Zelvane");
    if (!InitializeCore(false)) return 1;
    SetProcessWaitHook([] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); });
    TFormMain window;
    window.show();
    if (!args.empty()) window.OpenFile(QString::fromStdString(args.front()));
    const int status = QApplication::exec();
    TEnv::SaveSettings();
    TEnv::RemoveInstanceFolders();
    return status;
}
