#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Writes XML elements as they come, in the layout of TZVXMLNode's text: an
// element without children or text closes itself, one with text stays on one
// line, one with children ends on a line of its own. Nothing is kept but the
// names of the open elements, so a large list costs no memory of its own.
class TZVXMLWriter {
public:
    // Appends to out, indenting by indentUnit per level from depth.
    TZVXMLWriter(std::string& out, std::string_view indentUnit, int depth = 0);
    // Hands out to flush whenever it holds more than blockSize bytes (and
    // empties it); false from flush stops the writing and is kept for Ok.
    void FlushEvery(size_t blockSize, std::function<bool(std::string_view)> flush);

    // Attributes and text belong to the element opened last, before any child.
    void Open(std::string_view name);
    void Attribute(std::string_view name, std::string_view value);
    // Without it a literal would take the bool overload.
    void Attribute(std::string_view name, const char* value) { Attribute(name, std::string_view(value)); }
    void Attribute(std::string_view name, double value);
    void Attribute(std::string_view name, int value);
    void Attribute(std::string_view name, bool value);
    // An element keeps the text only when no child follows it.
    void Text(std::string_view text);
    void Close();
    // An element holding only text.
    void Leaf(std::string_view name, std::string_view text);

    // Flushes what is left; false when a flush failed.
    bool Finish();

private:
    void EndStartTag();
    void AppendIndent(size_t depth);

    std::string& m_out;
    std::string m_indentUnit;
    size_t m_baseDepth;
    std::vector<std::string> m_open;
    // The last start tag is still open: its attributes may follow.
    bool m_startPending = false;
    std::string m_pendingText;
    size_t m_blockSize = 0;
    std::function<bool(std::string_view)> m_flush;
    bool m_ok = true;
};
