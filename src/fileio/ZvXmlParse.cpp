// Reading XML text into a document: comments removed, the text split into
// tag and text events, each added to the tree (built with a stack) as it is
// found. A broken structure is reported only once the whole text has been
// split, so that malformed tags and a bad start or end are reported first.
#include "fileio/ZvXml.h"
#include "model/Allocator.h"
#include "model/AtomicFile.h"
#include "model/NumberText.h"

#include <utility>

namespace {

bool IsXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

[[noreturn]] void Fail(const std::string& message) { throw EZVXMLParseError(message); }

std::string RemoveComments(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t start = text.find("<!--", pos);
        if (start == std::string_view::npos) {
            out.append(text.substr(pos));
            break;
        }
        out.append(text.substr(pos, start - pos));
        const size_t end = text.find("-->", start + 4);
        if (end == std::string_view::npos) break; // an unclosed comment runs to the end
        pos = end + 3;
    }
    return out;
}

enum class EEventKind { Start, End, Text };

struct REvent {
    EEventKind kind = EEventKind::Text;
    std::string text; // element name or content
    std::vector<std::pair<std::string, std::string>> attributes;
    bool bClosed = false; // a start tag ending in "/>"
};

void ParseStartTag(std::string_view tag, REvent& event)
{
    std::string_view inner = tag.substr(1, tag.size() - 2);
    event.kind = EEventKind::Start;
    event.attributes.clear();
    event.bClosed = false;
    if (!inner.empty() && inner.back() == '/') {
        event.bClosed = true;
        inner.remove_suffix(1);
    }
    size_t pos = 0;
    while (pos < inner.size() && !IsXmlSpace(inner[pos])) ++pos;
    const std::string_view name = inner.substr(0, pos);
    if (name.empty()) Fail("Could not get start tag name.");
    event.text = XmlUnescape(name);
    while (pos < inner.size()) {
        if (IsXmlSpace(inner[pos])) {
            ++pos;
            continue;
        }
        const size_t begin = pos;
        while (pos < inner.size() && !IsXmlSpace(inner[pos])) ++pos;
        const std::string_view attribute = inner.substr(begin, pos - begin);
        const size_t equals = attribute.find('=');
        const std::string_view value =
            equals == std::string_view::npos ? std::string_view{} : attribute.substr(equals + 1);
        if (value.size() < 2 || value.front() != '"' || value.back() != '"')
            Fail("Invalid attribute format. (" + std::string(name) + ")(" + std::string(attribute) + ")");
        event.attributes.emplace_back(XmlUnescape(attribute.substr(0, equals)),
                                      XmlUnescape(value.substr(1, value.size() - 2)));
    }
}

// Calls onEvent for each event of text, reusing one event; with
// bReleasePassed, the memory pages of text already split go back to the
// system as it goes (the text must then be the caller's own scratch copy).
template <class F>
void SplitEvents(std::string_view text, bool bReleasePassed, F&& onEvent)
{
    constexpr size_t kReleaseStep = 16u << 20;
    size_t released = 0;
    REvent event;
    size_t pos = 0;
    while (pos < text.size()) {
        if (bReleasePassed && pos - released >= kReleaseStep) {
            ReleasePages(text.data() + released, pos - released);
            released = pos;
        }
        if (IsXmlSpace(text[pos])) {
            ++pos;
            continue;
        }
        if (text[pos] != '<') {
            const size_t next = text.find('<', pos);
            if (next == std::string_view::npos) Fail("Invalid XML format.");
            event.kind = EEventKind::Text;
            event.text = XmlUnescape(TrimBlanks(text.substr(pos, next - pos)));
            event.attributes.clear();
            event.bClosed = false;
            onEvent(event);
            pos = next;
            continue;
        }
        const size_t close = text.find('>', pos);
        if (close == std::string_view::npos) Fail("Could not find tag end.");
        const std::string_view tag = text.substr(pos, close - pos + 1);
        pos = close + 1;
        if (tag.starts_with("<?")) continue;
        if (tag.starts_with("</")) {
            const std::string_view name = TrimBlanks(tag.substr(2, tag.size() - 3));
            if (name.empty()) Fail("Could not get end tag name.");
            event.kind = EEventKind::End;
            event.text = XmlUnescape(name);
            event.attributes.clear();
            event.bClosed = false;
            onEvent(event);
            continue;
        }
        ParseStartTag(tag, event);
        onEvent(event);
    }
}

bool ClosesElement(const REvent& event)
{
    return event.kind == EEventKind::End || (event.kind == EEventKind::Start && event.bClosed);
}

// Adds events to a document; the first structural fault stops it and is kept.
class TTreeBuilder {
public:
    TTreeBuilder(TZVXMLDocument& document, const TZVXMLDivert& divert) : m_document(document), m_divert(divert) {}

    void Add(REvent& event)
    {
        if (!m_fault.empty()) return;
        switch (event.kind) {
        case EEventKind::Start: return AddStart(event);
        case EEventKind::End:
            if (m_open.empty() || m_open.back().name != event.text) return SetFault("Invalid XML Format.");
            m_open.pop_back();
            if (m_open.empty() || !m_open.back().sink) m_path.resize(m_open.size());
            return;
        case EEventKind::Text:
            if (m_open.empty()) return SetFault("Invalid XML Format.");
            if (TZVXMLNode* node = m_open.back().node) node->SetText(event.text);
            else m_open.back().sink->Text(m_open.back().depth, event.text);
            return;
        }
    }
    // The first fault, or the end left elements open; empty when sound.
    std::string Fault() const { return !m_fault.empty() || m_open.empty() ? m_fault : "Invalid XML Format."; }

private:
    // An open element: a node of the tree, or part of a diverted one.
    struct ROpen {
        std::string name;
        TZVXMLNode* node = nullptr;
        IZVXMLSubtree* sink = nullptr;
        int depth = 0; // below the diverted element
    };

    void SetFault(std::string message) { m_fault = std::move(message); }

    void AddStart(REvent& event)
    {
        if (m_open.empty() && m_document.DocumentElement()) return SetFault("XML does not have single root element.");
        if (!m_open.empty() && m_open.back().sink) {
            ROpen inner{event.text, nullptr, m_open.back().sink, m_open.back().depth + 1};
            inner.sink->Start(inner.depth, event.text, event.attributes);
            if (!event.bClosed) m_open.push_back(std::move(inner));
            return;
        }
        if (IZVXMLSubtree* sink = m_open.empty() || !m_divert ? nullptr : m_divert(m_path, event.text)) {
            sink->Start(0, event.text, event.attributes);
            if (!event.bClosed) m_open.push_back({event.text, nullptr, sink, 0});
            return;
        }
        TZVXMLNode& node = m_open.empty() ? m_document.AddChild(event.text) : m_path.back()->AddChild(event.text);
        for (auto& [name, value] : event.attributes) node.AppendAttribute(std::move(name), std::move(value));
        if (event.bClosed) return;
        m_open.push_back({event.text, &node});
        m_path.push_back(&node);
    }

    TZVXMLDocument& m_document;
    const TZVXMLDivert& m_divert;
    std::vector<ROpen> m_open;
    std::vector<TZVXMLNode*> m_path; // the open nodes of the tree
    std::string m_fault;
};

} // namespace

namespace {

TZVXMLDocument Parse(std::string_view text, const TZVXMLDivert& divert, bool bReleasePassed)
{
    // Written files carry no comments: only a text with some is copied.
    const bool bComments = text.find("<!--") != std::string_view::npos;
    const std::string content = bComments ? RemoveComments(text) : std::string();
    const std::string_view body = TrimBlanks(bComments ? std::string_view(content) : text);

    TZVXMLDocument document;
    TTreeBuilder builder(document, divert);
    bool any = false, startsWithStart = false, endsWithEnd = false;
    SplitEvents(body, bReleasePassed, [&](REvent& event) {
        if (!any) startsWithStart = event.kind == EEventKind::Start;
        any = true;
        endsWithEnd = ClosesElement(event);
        if (startsWithStart) builder.Add(event);
    });
    if (!startsWithStart) Fail("XML does not start with start element tag.");
    if (!endsWithEnd) Fail("XML does not end with end element tag.");
    if (const std::string fault = builder.Fault(); !fault.empty()) Fail(fault);
    return document;
}

} // namespace

TZVXMLDocument TZVXMLDocument::LoadXML(std::string_view text, const TZVXMLDivert& divert)
{
    return Parse(text, divert, false);
}

// The file's text is read whole and parsed once: a large file's pages are
// given back as the parser passes them, so it never sits in memory beside
// all that was read from it.
TZVXMLDocument TZVXMLDocument::LoadXMLDocument(const std::string& fileName, const TZVXMLDivert& divert)
{
    std::string text;
    if (!ReadWholeFile(fileName, text)) throw EZVXMLError("Failed to read file: " + fileName);
    return Parse(text, divert, true);
}
