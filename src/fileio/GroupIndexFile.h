#pragma once
#include <string>

// Exchanges the registered groups with GROMACS index files (1-based atom
// numbers in the file, 0-based indices in memory).
class TGroupIndexFile {
public:
    // Without questions, the file's groups replace the registered ones. With
    // bInteractive the user chooses between replacing and merging (when
    // groups exist), is asked before a group of the same name is overwritten,
    // and is told of success. A file that cannot be read, or a Cancel,
    // changes nothing.
    static bool Load(const std::string& fileName, bool bInteractive);
    // False, after a message, when there is no registered group to save.
    static bool CheckHasGroups();
    // Writes every registered group and reports success.
    static bool Save(const std::string& fileName);
};
