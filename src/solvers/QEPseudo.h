#pragma once
#include <optional>
#include <string>
#include <vector>

class TMainModel;
class TQEParams;

// What the header of a UPF pseudopotential file tells.
struct RQEPseudoInfo {
    std::string file;   // name inside its folder
    std::string folder;
    std::string element;
    std::string functional; // as written, blanks squeezed
    std::string type;       // "NC", "US", "PAW" or empty
    double wfcCutoff = 0;   // suggested, Ry; 0 when not given
    double rhoCutoff = 0;
};

class TQEPseudo {
public:
    static constexpr const char* kPriorityFile = "qe_pseudo_priority_list.txt";

    // The folders searched, in order: $ESPRESSO_PSEUDO, the user's "pseudo"
    // folder beside the settings, Debian's /usr/share/espresso/pseudo.
    static std::vector<std::string> Folders();
    // Reads the header of one file; nothing when it is not a UPF file.
    static std::optional<RQEPseudoInfo> ReadHeader(const std::string& path);
    // Every UPF file of the folders (a name found twice: the first folder's).
    static std::vector<RQEPseudoInfo> FindAll(const std::vector<std::string>& folders);
    // The file names of the priority list, most preferred first.
    static std::vector<std::string> ReadPriorityList();
    static bool SavePriorityList(const std::vector<std::string>& names);
    // The files of an element, best first: those on the priority list in its
    // order, then norm-conserving before ultrasoft before PAW, then by name.
    static std::vector<RQEPseudoInfo> Ranked(const std::vector<RQEPseudoInfo>& all, const std::string& element,
                                             const std::vector<std::string>& priority);
    // Gives every species of the structure without a pseudopotential the best
    // one of its element, with the pseudopotential folder; false after
    // "Some elements have not been configured..." naming those without any.
    static bool Configure(const TMainModel& model, TQEParams& param);
};
