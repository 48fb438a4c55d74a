// Reading XML text into a document: comments removed, the text split into
// tag and text events, then the tree built with a stack.
#include "fileio/ZvXml.h"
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
    EEventKind kind;
    std::string text; // element name or content
    std::vector<std::pair<std::string, std::string>> attributes;
    bool bClosed = false; // a start tag ending in "/>"
};

REvent ParseStartTag(std::string_view tag)
{
    std::string_view inner = tag.substr(1, tag.size() - 2);
    REvent event{EEventKind::Start, {}, {}, false};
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
    return event;
}

std::vector<REvent> SplitEvents(std::string_view text)
{
    std::vector<REvent> events;
    size_t pos = 0;
    while (pos < text.size()) {
        if (IsXmlSpace(text[pos])) {
            ++pos;
            continue;
        }
        if (text[pos] != '<') {
            const size_t next = text.find('<', pos);
            if (next == std::string_view::npos) Fail("Invalid XML format.");
            events.push_back({EEventKind::Text, XmlUnescape(TrimBlanks(text.substr(pos, next - pos))), {}, false});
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
            events.push_back({EEventKind::End, XmlUnescape(name), {}, false});
            continue;
        }
        events.push_back(ParseStartTag(tag));
    }
    return events;
}

bool ClosesElement(const REvent& event)
{
    return event.kind == EEventKind::End || (event.kind == EEventKind::Start && event.bClosed);
}

} // namespace

TZVXMLDocument TZVXMLDocument::LoadXML(std::string_view text)
{
    const std::string content = RemoveComments(text);
    std::vector<REvent> events = SplitEvents(TrimBlanks(content));
    if (events.empty() || events.front().kind != EEventKind::Start)
        Fail("XML does not start with start element tag.");
    if (!ClosesElement(events.back())) Fail("XML does not end with end element tag.");

    TZVXMLDocument document;
    std::vector<TZVXMLNode*> open;
    for (REvent& event : events) {
        switch (event.kind) {
        case EEventKind::Start: {
            if (open.empty() && document.m_root) Fail("XML does not have single root element.");
            TZVXMLNode& node = open.empty() ? document.AddChild(std::move(event.text))
                                            : open.back()->AddChild(std::move(event.text));
            for (auto& [name, value] : event.attributes) node.AppendAttribute(std::move(name), std::move(value));
            if (!event.bClosed) open.push_back(&node);
            break;
        }
        case EEventKind::End:
            if (open.empty() || open.back()->NodeName() != event.text) Fail("Invalid XML Format.");
            open.pop_back();
            break;
        case EEventKind::Text:
            if (open.empty()) Fail("Invalid XML Format.");
            open.back()->SetText(event.text);
            break;
        }
    }
    if (!open.empty()) Fail("Invalid XML Format.");
    return document;
}
