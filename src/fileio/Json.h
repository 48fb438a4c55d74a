#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

// A JSON value for the documents the batch front end writes: objects keep
// their keys in insertion order, so scripts and diffs see a stable layout.
class RJson {
public:
    using Array = std::vector<RJson>;
    using Object = std::vector<std::pair<std::string, RJson>>;

    RJson() = default; // null
    RJson(bool b) : m_value(b) {}
    RJson(int n) : m_value(static_cast<double>(n)) {}
    RJson(int64_t n) : m_value(static_cast<double>(n)) {}
    RJson(double d) : m_value(d) {}
    RJson(const char* s) : m_value(std::string(s)) {}
    RJson(std::string s) : m_value(std::move(s)) {}
    RJson(Array a) : m_value(std::move(a)) {}
    RJson(Object o) : m_value(std::move(o)) {}

    static RJson MakeArray() { return RJson(Array{}); }
    static RJson MakeObject() { return RJson(Object{}); }

    bool IsNull() const { return std::holds_alternative<std::monostate>(m_value); }
    bool IsObject() const { return std::holds_alternative<Object>(m_value); }
    bool IsArray() const { return std::holds_alternative<Array>(m_value); }

    // On an object: replaces the value of key, or appends it.
    RJson& Set(const std::string& key, RJson value);
    // On an object: the value of key, nullptr when absent.
    const RJson* Find(const std::string& key) const;
    // On an array: appends.
    RJson& Append(RJson value);

    // Two-space indentation; numbers in the shortest form that reads back
    // to the same double; NaN and infinities become null.
    std::string Dump() const;

private:
    void DumpTo(std::string& out, int indent) const;
    std::variant<std::monostate, bool, double, std::string, Array, Object> m_value;
};
