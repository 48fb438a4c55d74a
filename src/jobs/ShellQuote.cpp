/*
 * Quotes text as one shell word; each ' becomes '\'' inside.
 */
#include "jobs/ShellQuote.h"

std::string ShellQuote(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'') quoted += "'\\''";
        else quoted += c;
    }
    return quoted + "'";
}
