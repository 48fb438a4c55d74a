/*
 * Parses a transfer script into commands, checking each line against a table of command names,
 * argument counts and usage texts. SplitTransferWords breaks a line into words at blanks, with
 * quotes grouping. ParseTransferScript stops at the first line it cannot accept and then returns
 * only the error, with no commands.
 */
#include "jobs/TransferScript.h"

#include <regex>
#include <sstream>

namespace {

// One row per command: its name, its operation, the allowed range of argument counts and the usage
// text quoted in errors.
struct RCommandShape {
    const char* m_name;
    ETransferOp m_op;
    size_t m_minArgs, m_maxArgs;
    const char* m_usage;
};

// As a maximum, kAny means no upper limit on arguments.
constexpr size_t kAny = static_cast<size_t>(-1);

const RCommandShape kShapes[] = {
    {"cd", ETransferOp::Cd, 1, 1, "cd REMOTE_FOLDER"},
    {"lcd", ETransferOp::Lcd, 1, 1, "lcd LOCAL_FOLDER"},
    {"put", ETransferOp::Put, 1, 2, "put LOCAL_FILE [REMOTE_NAME]"},
    {"get", ETransferOp::Get, 1, 2, "get REMOTE_FILE [LOCAL_NAME]"},
    {"mget", ETransferOp::MGet, 1, kAny, "mget PATTERN..."},
    {"chmod", ETransferOp::Chmod, 2, 2, "chmod MODE FILE"},
    {"quit", ETransferOp::Quit, 0, 0, "quit"},
};

// Octal, or symbolic clauses such as "a+x" or "u=rw,go-w"; nothing else
// reaches the remote chmod.
bool IsChmodMode(const std::string& mode)
{
    // "755", "0644" and "u=rw,go-w" match; "u" alone does not, because each clause needs one of -,
    // + or =.
    static const std::regex kMode(R"(^([0-7]{3,4}|[ugoa]*[-+=][rwxXst]*(,[ugoa]*[-+=][rwxXst]*)*)$)");
    return std::regex_match(mode, kMode);
}

} // namespace

std::string TransferLineError(int line, const std::string& what)
{
    return "ERROR: Line " + std::to_string(line) + " of the transfer script: " + what;
}

bool SplitTransferWords(const std::string& line, std::vector<std::string>& words)
{
    words.clear();
    std::string word;
    bool inWord = false;
    // Holds the open quote character; the other kind of quote inside it is kept as text, so 'a"b'
    // gives a"b.
    char quote = 0;
    for (char c : line) {
        if (quote) {
            if (c == quote) quote = 0;
            else word += c;
        } else if (c == '"' || c == '\'') {
            // The word starts at the quote, so "" yields an empty word, which the parser refuses
            // as "an empty name".
            quote = c;
            inWord = true;
        } else if (c == ' ' || c == '\t') {
            if (inWord) words.push_back(word);
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord) words.push_back(word);
    // False when the line ends inside a quote.
    return quote == 0;
}

RTransferScript ParseTransferScript(const std::string& text)
{
    RTransferScript script;
    std::istringstream in(text);
    int number = 0;
    std::vector<std::string> words;
    for (std::string line; std::getline(in, line);) {
        ++number;
        // Drops the carriage return of CRLF line ends, which would otherwise end up in the last
        // word.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!SplitTransferWords(line, words)) {
            script.m_error = TransferLineError(number, "a quote is not closed.");
            break;
        }
        if (words.empty()) continue;
        const RCommandShape* shape = nullptr;
        // Command names in the table differ, so at most one row matches.
        for (const RCommandShape& s : kShapes)
            if (words[0] == s.m_name) shape = &s;
        if (!shape) {
            script.m_error = TransferLineError(number, "unknown command \"" + words[0] + "\".");
            break;
        }
        const size_t args = words.size() - 1;
        // For example, "put a b c" has 3 arguments against a maximum of 2 and gets the usage text.
        if (args < shape->m_minArgs || (shape->m_maxArgs != kAny && args > shape->m_maxArgs)) {
            script.m_error = TransferLineError(number, "expected \"" + std::string(shape->m_usage) + "\".");
            break;
        }
        if (shape->m_op == ETransferOp::Chmod && !IsChmodMode(words[1])) {
            script.m_error = TransferLineError(number, "\"" + words[1] + "\" is not a file mode.");
            break;
        }
        for (size_t i = 1; i < words.size(); ++i)
            if (words[i].empty()) {
                script.m_error = TransferLineError(number, "an empty name.");
                break;
            }
        // The break above leaves only the word loop; this one leaves the line loop.
        if (!script.m_error.empty()) break;
        script.m_commands.push_back({shape->m_op, {words.begin() + 1, words.end()}, number});
    }
    // A script with an error keeps no commands, so nothing before the bad line runs.
    if (!script.m_error.empty()) script.m_commands.clear();
    return script;
}
