#pragma once
#include <string>
#include <vector>

// One Hermann-Mauguin symbol of a group in a setting.
struct RHMRow {
    int iCS = 0;
    int iSG = 0;
    int iSt = 0;
    int extra = 1;       // 1 the short symbol, 2 the full one, 3 with the setting suffix (":2", ":H")
    std::string axis;    // unique axis "b", "c" (or "a"); "n" for none
    std::string symbol;  // parts separated by one blank: "P 21/c", "F d -3 m"
};

// The symbol table, in group and setting order; the first match wins.
class THM {
public:
    THM();
    const std::vector<RHMRow>& Rows() const { return m_rows; }

    // The short symbol of the group in the setting, or "none".
    std::string SearchNum(int iCS, int iSG, int iSt) const;
    // 0 when unknown.
    int SearchCS(const std::string& sHM) const;
    // Group and setting of the symbol with the unique axis ("b", "c" or "n";
    // a symbol found under no such axis is taken under any); false, 1 and 1
    // when not found.
    bool SearchSGSt(const std::string& sHM, const std::string& sAx, int& iSG, int& iSt) const;
    // The same, comparing symbols without blanks or underscores ("P21/c", "P 2_1/c").
    bool SearchSGStLoose(const std::string& sHM, const std::string& sAx, int& iSG, int& iSt) const;
    // Group and setting of a Hall symbol.
    bool SearchHall(const std::string& sHall, int& iSG, int& iSt) const;

    static const THM& Instance();

private:
    std::vector<RHMRow> m_rows;
};
