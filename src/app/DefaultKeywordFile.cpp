#include "app/DefaultKeywordFile.h"
#include "jobs/Env.h"
#include "model/AtomicFile.h"
#include "model/Message.h"

#include <filesystem>

std::string DefaultKeywordPath(const std::string& fileName) { return TEnv::GetUserPrefPath() + fileName; }

void SaveDefaultKeywordFile(const std::string& fileName, const std::vector<std::string>& keyword)
{
    std::string text;
    for (const std::string& line : keyword) text += line + "\n";
    if (WriteFileAtomically(DefaultKeywordPath(fileName), text))
        ShowMessage(fileName + " has been successfully saved.");
    else
        ShowMessage("ERROR: Failed to save " + DefaultKeywordPath(fileName), EMsgType::Error);
}

bool ClearDefaultKeywordFile(const std::string& fileName)
{
    const std::string path = DefaultKeywordPath(fileName);
    if (TMessage::Show("Are you sure you want to delete " + path + "?", EMsgType::Confirmation, EMsgButtons::YesNo,
                       EMsgResult::No) != EMsgResult::Yes)
        return false;
    std::error_code ec;
    std::filesystem::remove(path, ec);
    return true;
}
