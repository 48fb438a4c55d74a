#pragma once
#include <string>
#include <vector>

// A GROMACS index file: named groups of 1-based atom numbers. A file that
// cannot be opened, or whose first number comes before any "[ name ]" header,
// leaves the object invalid; a header seen twice adds to the first group.
class TGroNdx {
public:
    struct RGroup {
        std::string name;
        std::vector<int> numbers; // 1-based, as in the file
    };

    bool Read(const std::string& fileName);
    // Fifteen numbers a line; false, after a message, when it cannot be written.
    bool Save(const std::string& fileName) const;

    bool IsValid() const { return m_bValid; }
    const std::vector<RGroup>& Groups() const { return m_groups; }
    void AddGroup(const std::string& name, std::vector<int> numbers);

private:
    // Index of the group named name, or -1.
    int Find(const std::string& name) const;

    std::vector<RGroup> m_groups;
    bool m_bValid = false;
};
