/*
 * Builds JSON values and turns them into text. Set and Find search an object's key list one by
 * one, so a key is stored once and keeps the position it had when first set. Set and Append throw
 * std::logic_error when called on the wrong kind of value. Dump writes recursively through DumpTo,
 * which carries the nesting depth. Helper functions escape strings, format numbers and start
 * indented lines.
 */
#include "fileio/Json.h"

#include <charconv>
#include <cmath>
#include <stdexcept>

namespace {

void AppendEscaped(std::string& out, const std::string& s)
{
    out += '"';
    for (const unsigned char c : s) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                static const char kHex[] = "0123456789abcdef";
                out += "\\u00";
                out += kHex[c >> 4];
                out += kHex[c & 15];
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    out += '"';
}

void AppendNumber(std::string& out, double d)
{
    if (!std::isfinite(d)) {
        out += "null";
        return;
    }
    char buf[32];
    // std::to_chars with no format gives the shortest text that reads back to the same double: 1.0
    // gives "1" and 0.1 gives "0.1". Any double fits in 32 characters.
    const auto result = std::to_chars(buf, buf + sizeof buf, d);
    out.append(buf, result.ptr);
}

void NewLine(std::string& out, int indent)
{
    out += '\n';
    // Each level adds two spaces.
    out.append(static_cast<size_t>(indent) * 2, ' ');
}

} // namespace

RJson& RJson::Set(const std::string& key, RJson value)
{
    auto* object = std::get_if<Object>(&m_value);
    if (!object) throw std::logic_error("RJson::Set on a value that is not an object");
    for (auto& [name, existing] : *object)
        if (name == key) return existing = std::move(value);
    object->emplace_back(key, std::move(value));
    return object->back().second;
}

const RJson* RJson::Find(const std::string& key) const
{
    const auto* object = std::get_if<Object>(&m_value);
    if (!object) return nullptr;
    for (const auto& [name, value] : *object)
        if (name == key) return &value;
    return nullptr;
}

RJson& RJson::Append(RJson value)
{
    auto* array = std::get_if<Array>(&m_value);
    if (!array) throw std::logic_error("RJson::Append on a value that is not an array");
    array->push_back(std::move(value));
    return array->back();
}

std::string RJson::Dump() const
{
    std::string out;
    DumpTo(out, 0);
    // Only the top level ends with a newline.
    out += '\n';
    return out;
}

void RJson::DumpTo(std::string& out, int indent) const
{
    if (IsNull()) {
        out += "null";
    } else if (const auto* b = std::get_if<bool>(&m_value)) {
        out += *b ? "true" : "false";
    } else if (const auto* d = std::get_if<double>(&m_value)) {
        AppendNumber(out, *d);
    } else if (const auto* s = std::get_if<std::string>(&m_value)) {
        AppendEscaped(out, *s);
    } else if (const auto* array = std::get_if<Array>(&m_value)) {
        // Arrays of scalars (coordinates, spectra) stay on one line.
        bool flat = true;
        // An array that holds no array or object, including an empty one, is written inline, as
        // "[1, 2, 3]" or "[]".
        for (const RJson& item : *array) flat = flat && !item.IsArray() && !item.IsObject();
        out += '[';
        for (size_t i = 0; i < array->size(); ++i) {
            // A nested array puts each item on its own line, one level deeper. The comma goes at
            // the end of the previous line.
            if (i) out += flat ? ", " : ",";
            if (!flat) NewLine(out, indent + 1);
            (*array)[i].DumpTo(out, indent + 1);
        }
        if (!flat && !array->empty()) NewLine(out, indent);
        out += ']';
    } else {
        const auto& object = std::get<Object>(m_value);
        out += '{';
        for (size_t i = 0; i < object.size(); ++i) {
            // Objects always put one key on each line, and an empty object gives "{}".
            if (i) out += ',';
            NewLine(out, indent + 1);
            AppendEscaped(out, object[i].first);
            out += ": ";
            object[i].second.DumpTo(out, indent + 1);
        }
        if (!object.empty()) NewLine(out, indent);
        out += '}';
    }
}
