// Value texts and escaping of the XML documents.
#include "fileio/ZvXml.h"
#include "model/NumberText.h"

#include <array>
#include <cctype>
#include <charconv>
#include <cstring>

std::string_view FormatXmlFloat(double value, RXmlFloatBuffer& buf)
{
    constexpr size_t kExponentDigits = 3;
    char* const end = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 17).ptr;
    const std::string_view text(buf, static_cast<size_t>(end - buf));
    const size_t e = text.find('e');
    if (e == std::string_view::npos) return text; // inf, nan
    buf[e] = 'E';
    const size_t digits = text.size() - (e + 2);
    if (digits >= kExponentDigits) return text;
    const size_t pad = kExponentDigits - digits;
    std::memmove(buf + e + 2 + pad, buf + e + 2, digits);
    std::memset(buf + e + 2, '0', pad);
    return {buf, text.size() + pad};
}

std::string FormatXmlFloat(double value)
{
    RXmlFloatBuffer buf;
    return std::string(FormatXmlFloat(value, buf));
}

const char* FormatXmlBool(bool value) { return value ? "True" : "False"; }

double XmlToDouble(std::string_view text) { return ParseDouble(text).value_or(0.0); }

long long XmlToInt(std::string_view text) { return ParseInt(text).value_or(0); }

bool XmlToBool(std::string_view text)
{
    constexpr std::string_view kTrue = "true";
    if (text.size() != kTrue.size()) return false;
    for (size_t i = 0; i < text.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != kTrue[i]) return false;
    return true;
}

namespace {

struct REntity {
    char c;
    std::string_view text;
};

// TAB, CR and LF keep the entity texts files have always carried.
constexpr std::array<REntity, 9> kEntities{{
    {'&', "&amp;"},
    {' ', "&#x20;"},
    {'\t', "&#x08;"},
    {'\r', "&#x0A;"},
    {'\n', "&#x0D;"},
    {'<', "&lt;"},
    {'>', "&gt;"},
    {'"', "&quot;"},
    {'\'', "&apos;"},
}};

} // namespace

void AppendXmlEscaped(std::string& out, std::string_view text)
{
    for (const char c : text) {
        const REntity* entity = nullptr;
        for (const REntity& e : kEntities)
            if (e.c == c) entity = &e;
        if (entity) out += entity->text;
        else out += c;
    }
}

// One pass: every entity starts with "&" and no replacement yields one, so
// this equals replacing them one kind at a time with "&amp;" last.
std::string XmlUnescape(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const REntity* entity = nullptr;
        if (text[i] == '&')
            for (const REntity& e : kEntities)
                if (text.substr(i, e.text.size()) == e.text) entity = &e;
        if (!entity) {
            out += text[i];
            continue;
        }
        out += entity->c;
        i += entity->text.size() - 1;
    }
    return out;
}
