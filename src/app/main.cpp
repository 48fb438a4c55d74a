#include "app/Batch.h"
#include "app/CommandLine.h"
#include "app/FormMain.h"
#include "app/SettingsImport.h"
#include "app/Startup.h"
#include "jobs/Env.h"
#include "jobs/ProcessRunner.h"
#include "model/Message.h"

#include <QApplication>
#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

int main(int argc, char* argv[])
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    const auto given = [&](const char* flag) { return std::find(args.begin(), args.end(), flag) != args.end(); };
    if (given("--help")) {
        std::cout << TCommandLine::HelpText();
        return 0;
    }
    if (given("--version")) {
        std::cout << "zelvane " ZELVANE_VERSION "\n";
        return 0;
    }
    // A silent run touches no display.
    if (TCommandLine::IsSilent(args)) {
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
    OfferSettingsImport();
    window.show();
    if (!args.empty()) window.RunCommandLine(args);
    const int status = QApplication::exec();
    TEnv::SaveSettings();
    TEnv::RemoveInstanceFolders();
    return status;
}
