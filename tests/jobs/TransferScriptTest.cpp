/*
 * Checks ParseTransferScript, which turns a text of file-transfer commands into an
 * RTransferScript: either a list of commands, each with its operation, arguments and source line,
 * or an error text and no commands at all. Arguments are split on blanks and unquoted the way a
 * shell would, but nothing in them is expanded or run.
 */
#include "jobs/TransferScript.h"

#include <gtest/gtest.h>

namespace {

TEST(TransferScript, LinesBecomeCommandsWithQuotesRemoved)
{
    struct Case {
        const char* m_line;
        ETransferOp m_op;
        std::vector<std::string> m_args;
    };
    // Adjacent quoted pieces join into one argument, so 'it''s here' gives its here, and a
    // double-quoted piece followed by a single-quoted one that holds double quotes gives say "hi";
    // a trailing CR is dropped, and semicolons, $( ) and wildcards stay literal text.
    const Case cases[] = {
        {"cd ~", ETransferOp::Cd, {"~"}},
        {"cd /abs/dir", ETransferOp::Cd, {"/abs/dir"}},
        {"  lcd\t'my files'  ", ETransferOp::Lcd, {"my files"}},
        {"put a.inp", ETransferOp::Put, {"a.inp"}},
        {"put zelvan_script.unix \"job script.sh\"", ETransferOp::Put, {"zelvan_script.unix", "job script.sh"}},
        {"get 'it''s here'\r", ETransferOp::Get, {"its here"}},
        {"get out.log \"say \"'\"hi\"'", ETransferOp::Get, {"out.log", "say \"hi\""}},
        {"get \"a;rm -rf x\" '$(touch y)'", ETransferOp::Get, {"a;rm -rf x", "$(touch y)"}},
        {"mget *.log *.fchk 'with blank*'", ETransferOp::MGet, {"*.log", "*.fchk", "with blank*"}},
        {"chmod a+x job.sh", ETransferOp::Chmod, {"a+x", "job.sh"}},
        {"chmod 0755 job.sh", ETransferOp::Chmod, {"0755", "job.sh"}},
        {"quit", ETransferOp::Quit, {}},
    };
    for (const Case& c : cases) {
        const RTransferScript script = ParseTransferScript(c.m_line);
        ASSERT_TRUE(script.m_error.empty()) << c.m_line << ": " << script.m_error;
        ASSERT_EQ(script.m_commands.size(), 1u) << c.m_line;
        EXPECT_EQ(script.m_commands[0].m_op, c.m_op) << c.m_line;
        EXPECT_EQ(script.m_commands[0].m_args, c.m_args) << c.m_line;
    }
}

TEST(TransferScript, BlankLinesAreSkippedAndLinesKeepTheirNumbers)
{
    const RTransferScript script = ParseTransferScript("cd work\n\n   \nput a.inp\r\nquit\n");
    ASSERT_TRUE(script.m_error.empty()) << script.m_error;
    ASSERT_EQ(script.m_commands.size(), 3u);
    EXPECT_EQ(script.m_commands[1].m_line, 4);
    EXPECT_EQ(script.m_commands[2].m_op, ETransferOp::Quit);
}

TEST(TransferScript, AnyBadLineRejectsTheWholeScriptWithItsNumber)
{
    // Command names are matched with their case, argument counts are checked per command, chmod
    // takes 0755 or a+x but not 999 or a mode with extra characters, and an unclosed quote or an
    // empty quoted name fails.
    const std::pair<const char*, const char*> cases[] = {
        {"rm *", "Line 2 of the transfer script: unknown command \"rm\"."},
        {"PUT a.inp", "unknown command \"PUT\"."},
        {"put", "expected \"put LOCAL_FILE [REMOTE_NAME]\"."},
        {"get a b c", "expected \"get REMOTE_FILE [LOCAL_NAME]\"."},
        {"cd", "expected \"cd REMOTE_FOLDER\"."},
        {"cd a b", "expected \"cd REMOTE_FOLDER\"."},
        {"mget", "expected \"mget PATTERN...\"."},
        {"chmod a+x", "expected \"chmod MODE FILE\"."},
        {"quit now", "expected \"quit\"."},
        {"chmod 'a+x;reboot' f", "\"a+x;reboot\" is not a file mode."},
        {"chmod 999 f", "\"999\" is not a file mode."},
        {"put 'a.inp", "a quote is not closed."},
        {"put '' b", "an empty name."},
    };
    for (const auto& [line, message] : cases) {
        const RTransferScript script = ParseTransferScript(std::string("cd work\n") + line + "\nput b.inp\n");
        EXPECT_TRUE(script.m_commands.empty()) << line;
        EXPECT_TRUE(script.m_error.starts_with("ERROR: Line 2 of the transfer script: ")) << script.m_error;
        EXPECT_NE(script.m_error.find(message), std::string::npos) << line << " gave " << script.m_error;
    }
}

} // namespace
