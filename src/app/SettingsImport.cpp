#include "app/SettingsImport.h"
#include "app/Startup.h"
#include "jobs/Env.h"
#include "model/Message.h"

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

fs::path ConfigRoot()
{
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) return xdg;
    if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home) / ".config";
    return {};
}

} // namespace

std::string FindEarlierSettingsFile()
{
    const fs::path root = ConfigRoot();
    if (root.empty()) return {};
    std::error_code ec;
    const fs::path ours = fs::weakly_canonical(TEnv::GetUserPrefPath() + TSettingsFile::kFileName, ec);
    fs::path newest;
    fs::file_time_type newestTime;
    for (const fs::directory_entry& entry : fs::directory_iterator(root, ec)) {
        if (!entry.is_directory(ec) || !entry.path().filename().string().starts_with("zelvane")) continue;
        const fs::path file = entry.path() / TSettingsFile::kFileName;
        if (!fs::is_regular_file(file, ec) || fs::weakly_canonical(file, ec) == ours) continue;
        const fs::file_time_type time = fs::last_write_time(file, ec);
        if (newest.empty() || time > newestTime) {
            newest = file;
            newestTime = time;
        }
    }
    return newest.string();
}

void OfferSettingsImport()
{
    if (!IsFirstStartOfThisVersion()) return;
    const std::string earlier = FindEarlierSettingsFile();
    if (!earlier.empty() &&
        TMessage::Show("This is the first start of Zelvane " ZELVANE_VERSION
                       ".\nDo you want to import the settings of an earlier installation?\n" + earlier,
                       EMsgType::Confirmation, EMsgButtons::YesNo) == EMsgResult::Yes)
        ImportSettings(earlier);
    StampSettingsVersion();
    TEnv::SaveSettings();
}
