/*
 * Checks that TCndosParam turns a four-line keyword text into named values and back: the title
 * comes from the first line, keywords may arrive in any order, unknown words such as PRINT=3 go to
 * OTHERS, and output is written in a fixed order with OTHERS last, so a second round trip returns
 * the same text.
 */
#include "solvers/CndosParam.h"

#include <gtest/gtest.h>

TEST(CndosParam, KeywordTextRoundTripsAndKeepsUnknownControlWords)
{
    TCndosParam param;
    EXPECT_EQ(param.GetKeyword(), (std::vector<std::string>{"CNDO/S Zelvane",
                                                            "CHARGE=0 MULT=1 SPIN=BOTH NCI=10 NSTATES=10",
                                                            "%ZV_XYZ%", "END"}));
    param.SetFromKeyword({"CNDO/S benzene cation", "MULT=2 CHARGE=1 SPIN=SINGLET PRINT=3 NCI=12", "%ZV_XYZ%", "END"});
    EXPECT_EQ(param.GetValStr("TITLE"), "benzene cation");
    EXPECT_EQ(param.GetValStr("CHARGE"), "1");
    EXPECT_EQ(param.GetValStr("MULT"), "2");
    EXPECT_EQ(param.GetValStr("SPIN"), "SINGLET");
    EXPECT_EQ(param.GetValStr("NCI"), "12");
    EXPECT_EQ(param.GetValStr("NSTATES"), "10"); // not given: the default
    EXPECT_EQ(param.GetValStr("OTHERS"), "PRINT=3");
    const std::vector<std::string> text = param.GetKeyword();
    EXPECT_EQ(text[1], "CHARGE=1 MULT=2 SPIN=SINGLET NCI=12 NSTATES=10 PRINT=3");
    TCndosParam again;
    again.SetFromKeyword(text);
    EXPECT_EQ(again.GetKeyword(), text);
}
