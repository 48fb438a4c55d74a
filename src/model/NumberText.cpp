#include "model/NumberText.h"
#include "model/TextToken.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <string>

std::string FormatShortest(double d)
{
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, d);
    return std::string(buf, res.ptr);
}

std::string FormatFixed(double d, int decimals)
{
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::fixed, decimals);
    return std::string(buf, res.ptr);
}

std::string_view TrimBlanks(std::string_view s)
{
    while (!s.empty() && IsTokenBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsTokenBlank(s.back())) s.remove_suffix(1);
    return s;
}

std::optional<double> ParseDouble(std::string_view text)
{
    std::string_view s = TrimBlanks(text);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return std::nullopt;
    std::string fortran; // only a 'd' exponent needs a changed copy
    if (const auto d = std::find_if(s.begin(), s.end(), [](char c) { return c == 'd' || c == 'D'; }); d != s.end()) {
        fortran = s;
        fortran[static_cast<size_t>(d - s.begin())] = 'e';
        s = fortran;
    }
    double d = 0.0;
    const auto res = std::from_chars(s.data(), s.data() + s.size(), d);
    if (res.ec != std::errc() || res.ptr != s.data() + s.size()) return std::nullopt;
    return d;
}

std::optional<long long> ParseInt(std::string_view text)
{
    std::string_view s = TrimBlanks(text);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    long long n = 0;
    const auto res = std::from_chars(s.data(), s.data() + s.size(), n);
    if (s.empty() || res.ec != std::errc() || res.ptr != s.data() + s.size()) return std::nullopt;
    return n;
}
