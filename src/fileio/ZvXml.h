#pragma once
#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The program's own small XML documents: structure files and project files.
// Every name, attribute value and text is escaped on writing, so a value never
// holds a raw blank or line break; lines end with CR LF.

// A document that cannot be read, parsed or saved; what() is the message.
class EZVXMLError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
// The text itself is malformed (as opposed to a file that cannot be read or written).
class EZVXMLParseError : public EZVXMLError {
public:
    using EZVXMLError::EZVXMLError;
};

class TZVXMLNode;

// An ordered list of owned nodes.
class TZVXMLNodeList {
public:
    TZVXMLNodeList();
    ~TZVXMLNodeList();
    TZVXMLNodeList(TZVXMLNodeList&&) noexcept;
    TZVXMLNodeList& operator=(TZVXMLNodeList&&) noexcept;

    int GetCount() const { return static_cast<int>(m_items.size()); }
    bool Empty() const { return m_items.empty(); }
    // The node at index; nullptr outside 0..Count-1.
    const TZVXMLNode* GetNode(int index) const;
    TZVXMLNode* GetNode(int index);
    // The first node of that name, or nullptr.
    const TZVXMLNode* FindNode(std::string_view name) const;
    TZVXMLNode* FindNode(std::string_view name);
    TZVXMLNode& Add(std::string name);

    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

private:
    friend class TZVXMLNode;
    std::vector<std::unique_ptr<TZVXMLNode>> m_items;
};

// An element: name, text, attributes and children.
class TZVXMLNode {
public:
    explicit TZVXMLNode(std::string name);
    ~TZVXMLNode();
    TZVXMLNode(const TZVXMLNode&) = delete;
    TZVXMLNode& operator=(const TZVXMLNode&) = delete;

    const std::string& NodeName() const { return m_name; }
    const std::string& Text() const { return m_text; }
    void SetText(const std::string& text) { m_text = text; }
    void SetText(const char* text) { m_text = text; }
    void SetText(double value);
    void SetText(int value);
    void SetText(bool value);

    const TZVXMLNodeList& ChildNodes() const { return m_children; }
    TZVXMLNodeList& ChildNodes() { return m_children; }
    // Name and value, in insertion order; plain pairs, not nodes, since most
    // of a document's items are attributes.
    struct RAttribute {
        std::string name;
        std::string value;
    };
    const std::vector<RAttribute>& Attributes() const { return m_attributes; }

    // Appends a new child element.
    TZVXMLNode& AddChild(std::string tagName) { return m_children.Add(std::move(tagName)); }

    // Setting an existing name replaces its value; a missing one reads empty.
    void SetAttribute(const std::string& name, const std::string& value);
    void SetAttribute(const std::string& name, const char* value) { SetAttribute(name, std::string(value)); }
    void SetAttribute(const std::string& name, double value);
    void SetAttribute(const std::string& name, int value);
    void SetAttribute(const std::string& name, bool value);
    const std::string& GetAttribute(std::string_view name) const;
    bool HasAttribute(std::string_view name) const { return FindAttribute(name) != nullptr; }
    // Appends without looking for the name (the parser; a repeated name reads its last value).
    void AppendAttribute(std::string name, std::string value);

    // The element as text, indented by indentUnit (two blanks unless given)
    // per level from nIndent.
    std::string GetXMLString(int nIndent = 0, std::string_view indentUnit = kDefaultIndent) const;
    void AppendXMLString(std::string& out, int nIndent, std::string_view indentUnit = kDefaultIndent) const;

    static constexpr std::string_view kDefaultIndent = "  ";

private:
    const RAttribute* FindAttribute(std::string_view name) const;
    RAttribute* FindAttribute(std::string_view name);

    std::string m_name;
    std::string m_text;
    TZVXMLNodeList m_children;
    std::vector<RAttribute> m_attributes;
};

// Takes an element out of the tree while the text is parsed: the element and
// everything inside it go to Start and Text instead of becoming nodes. For
// lists too long to keep as nodes.
class IZVXMLSubtree {
public:
    using RAttributes = std::span<const std::pair<std::string, std::string>>;
    virtual ~IZVXMLSubtree() = default;
    // An element at depth below the diverted one (0: the diverted element
    // itself). An element closes where the next Start or Text at its own
    // depth or above comes.
    virtual void Start(int depth, std::string_view name, RAttributes attributes) = 0;
    // The (unescaped, trimmed) text of the open element at depth.
    virtual void Text(int /*depth*/, std::string_view /*text*/) {}
};
// Drops a diverted element.
class TZVXMLSkipSubtree : public IZVXMLSubtree {
public:
    void Start(int, std::string_view, RAttributes) override {}
};

// Asked for each element whose parent is a node: path holds the open nodes
// from the document element to that parent. nullptr keeps the element.
using TZVXMLDivert = std::function<IZVXMLSubtree*(std::span<TZVXMLNode* const> path, std::string_view name)>;

class TZVXMLDocument {
public:
    static constexpr const char* kDeclaration = "<?xml version=\"1.0\" encoding=\"utf-8\"?>";

    // A new empty document.
    TZVXMLDocument();
    ~TZVXMLDocument();
    TZVXMLDocument(TZVXMLDocument&&) noexcept;
    TZVXMLDocument& operator=(TZVXMLDocument&&) noexcept;

    void NewDocument() { m_root.reset(); }
    // Creates the document element; a document has at most one.
    TZVXMLNode& AddChild(std::string tagName);
    const TZVXMLNode* DocumentElement() const { return m_root.get(); }
    TZVXMLNode* DocumentElement() { return m_root.get(); }

    // What one level of nesting is indented with; two blanks by default
    // (structure files), a tab for project files.
    void SetIndentUnit(std::string unit) { m_indentUnit = std::move(unit); }

    // The declaration line and the document element, as SaveToFile writes them.
    std::string GetXML() const;
    // Throws EZVXMLError "Failed to save file: " + name.
    void SaveToFile(const std::string& fileName) const;

    // Throws EZVXMLError "Failed to read file: " + name, or EZVXMLParseError.
    static TZVXMLDocument LoadXMLDocument(const std::string& fileName, const TZVXMLDivert& divert = {});
    // Parses text; throws EZVXMLParseError. Diverted elements are checked as
    // strictly as the others.
    static TZVXMLDocument LoadXML(std::string_view text, const TZVXMLDivert& divert = {});

private:
    std::unique_ptr<TZVXMLNode> m_root;
    std::string m_indentUnit{TZVXMLNode::kDefaultIndent};
};

// Value texts: floating point as "%23.17e" with "E" and at least three
// exponent digits (1.5 is 1.50000000000000000E+000), integers in decimal,
// Booleans "True"/"False". Reading, a malformed number is 0 and any text but
// "True" (in any case) is false.
std::string FormatXmlFloat(double value);
// The same into buf, without allocating.
using RXmlFloatBuffer = char[32];
std::string_view FormatXmlFloat(double value, RXmlFloatBuffer& buf);
const char* FormatXmlBool(bool value);
double XmlToDouble(std::string_view text);
long long XmlToInt(std::string_view text);
bool XmlToBool(std::string_view text);

// Escaping of names, attribute values and texts, and its reverse.
void AppendXmlEscaped(std::string& out, std::string_view text);
std::string XmlUnescape(std::string_view text);
