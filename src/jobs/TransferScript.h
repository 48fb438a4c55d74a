#pragma once
#include <string>
#include <vector>

// A script of file transfers over a server profile's session, one command a
// line: "cd DIR", "lcd DIR", "put LOCAL [REMOTE]", "get REMOTE [LOCAL]",
// "mget PATTERN...", "chmod MODE FILE" and "quit". Quotes group blanks into
// one word and are removed.
enum class ETransferOp { Cd, Lcd, Put, Get, MGet, Chmod, Quit };

struct RTransferCommand {
    ETransferOp m_op;
    std::vector<std::string> m_args;
    int m_line = 0; // 1-based, for messages
};

struct RTransferScript {
    std::vector<RTransferCommand> m_commands;
    std::string m_error; // empty when the whole script was understood
};

// The words of one line with their quotes removed; false on an unclosed quote.
bool SplitTransferWords(const std::string& line, std::vector<std::string>& words);
// "ERROR: Line N of the transfer script: " what, for a line not understood
// and for one that failed when it ran.
std::string TransferLineError(int line, const std::string& what);
// Nothing runs unless every line is understood, so a typo cannot leave a
// transfer half done.
RTransferScript ParseTransferScript(const std::string& text);
