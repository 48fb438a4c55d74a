// The window program, started by zelvane for every run that is not silent.
#include "app/FormMain.h"
#include "app/SettingsImport.h"
#include "app/Startup.h"
#include "jobs/Env.h"
#include "jobs/ProcessRunner.h"
#include "model/Allocator.h"

#include <QApplication>
#include <string>
#include <vector>

int main(int argc, char* argv[])
{
    RestartWithHugePageHeap(argv);
    const std::vector<std::string> args(argv + 1, argv + argc);
    QApplication app(argc, argv);
    QApplication::setApplicationName("Zelvane");
    if (!InitializeCore(false)) return 1;
    SetProcessWaitHook([] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); });
    TFormMain window;
    OfferSettingsImport();
    window.show();
    if (!args.empty()) window.RunCommandLine(args);
    const int status = QApplication::exec();
    TEnv::SaveSettings();
    TEnv::RemoveInstanceFolders();
    return status;
}
