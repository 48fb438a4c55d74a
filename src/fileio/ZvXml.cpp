#include "fileio/ZvXml.h"
#include "fileio/ZvXmlWriter.h"
#include "model/AtomicFile.h"

#include <algorithm>
#include <utility>

TZVXMLNodeList::TZVXMLNodeList() = default;
TZVXMLNodeList::~TZVXMLNodeList() = default;
TZVXMLNodeList::TZVXMLNodeList(TZVXMLNodeList&&) noexcept = default;
TZVXMLNodeList& TZVXMLNodeList::operator=(TZVXMLNodeList&&) noexcept = default;

const TZVXMLNode* TZVXMLNodeList::GetNode(int index) const
{
    return index >= 0 && index < GetCount() ? m_items[static_cast<size_t>(index)].get() : nullptr;
}

TZVXMLNode* TZVXMLNodeList::GetNode(int index)
{
    return const_cast<TZVXMLNode*>(std::as_const(*this).GetNode(index));
}

const TZVXMLNode* TZVXMLNodeList::FindNode(std::string_view name) const
{
    for (const auto& node : m_items)
        if (node->NodeName() == name) return node.get();
    return nullptr;
}

TZVXMLNode* TZVXMLNodeList::FindNode(std::string_view name)
{
    return const_cast<TZVXMLNode*>(std::as_const(*this).FindNode(name));
}

TZVXMLNode& TZVXMLNodeList::Add(std::string name)
{
    m_items.push_back(std::make_unique<TZVXMLNode>(std::move(name)));
    return *m_items.back();
}

TZVXMLNode::TZVXMLNode(std::string name) : m_name(std::move(name)) {}

// A tree read from outside may be deeper than the stack allows for recursion,
// so descendants are released one at a time.
TZVXMLNode::~TZVXMLNode()
{
    std::vector<std::unique_ptr<TZVXMLNode>> pending = std::move(m_children.m_items);
    while (!pending.empty()) {
        std::unique_ptr<TZVXMLNode> node = std::move(pending.back());
        pending.pop_back();
        for (auto& child : node->m_children.m_items) pending.push_back(std::move(child));
        node->m_children.m_items.clear();
    }
}

void TZVXMLNode::SetText(double value) { m_text = FormatXmlFloat(value); }
void TZVXMLNode::SetText(int value) { m_text = std::to_string(value); }
void TZVXMLNode::SetText(bool value) { m_text = FormatXmlBool(value); }

const TZVXMLNode::RAttribute* TZVXMLNode::FindAttribute(std::string_view name) const
{
    for (auto it = m_attributes.rbegin(); it != m_attributes.rend(); ++it)
        if (it->name == name) return &*it;
    return nullptr;
}

TZVXMLNode::RAttribute* TZVXMLNode::FindAttribute(std::string_view name)
{
    return const_cast<RAttribute*>(std::as_const(*this).FindAttribute(name));
}

void TZVXMLNode::SetAttribute(const std::string& name, const std::string& value)
{
    if (RAttribute* attribute = FindAttribute(name)) attribute->value = value;
    else AppendAttribute(name, value);
}

void TZVXMLNode::SetAttribute(const std::string& name, double value) { SetAttribute(name, FormatXmlFloat(value)); }
void TZVXMLNode::SetAttribute(const std::string& name, int value) { SetAttribute(name, std::to_string(value)); }
void TZVXMLNode::SetAttribute(const std::string& name, bool value) { SetAttribute(name, FormatXmlBool(value)); }

const std::string& TZVXMLNode::GetAttribute(std::string_view name) const
{
    static const std::string kMissing;
    const RAttribute* attribute = FindAttribute(name);
    return attribute ? attribute->value : kMissing;
}

void TZVXMLNode::AppendAttribute(std::string name, std::string value)
{
    m_attributes.push_back({std::move(name), std::move(value)});
}

std::string TZVXMLNode::GetXMLString(int nIndent, std::string_view indentUnit) const
{
    std::string out;
    AppendXMLString(out, nIndent, indentUnit);
    return out;
}

namespace {

void OpenWithAttributes(TZVXMLWriter& writer, const TZVXMLNode& node)
{
    writer.Open(node.NodeName());
    for (const TZVXMLNode::RAttribute& attribute : node.Attributes()) writer.Attribute(attribute.name, attribute.value);
    writer.Text(node.Text());
}

} // namespace

// Without recursion, for the same reason as the destructor.
void TZVXMLNode::AppendXMLString(std::string& out, int nIndent, std::string_view indentUnit) const
{
    struct ROpen {
        const TZVXMLNode* node;
        int nextChild;
    };
    TZVXMLWriter writer(out, indentUnit, nIndent);
    OpenWithAttributes(writer, *this);
    std::vector<ROpen> open{{this, 0}};
    while (!open.empty()) {
        ROpen& top = open.back();
        if (const TZVXMLNode* child = top.node->ChildNodes().GetNode(top.nextChild)) {
            ++top.nextChild;
            OpenWithAttributes(writer, *child);
            open.push_back({child, 0});
            continue;
        }
        writer.Close();
        open.pop_back();
    }
}

TZVXMLDocument::TZVXMLDocument() = default;
TZVXMLDocument::~TZVXMLDocument() = default;
TZVXMLDocument::TZVXMLDocument(TZVXMLDocument&&) noexcept = default;
TZVXMLDocument& TZVXMLDocument::operator=(TZVXMLDocument&&) noexcept = default;

TZVXMLNode& TZVXMLDocument::AddChild(std::string tagName)
{
    if (m_root) throw EZVXMLError("XML DocumentElement already exist.");
    m_root = std::make_unique<TZVXMLNode>(std::move(tagName));
    return *m_root;
}

std::string TZVXMLDocument::GetXML() const
{
    std::string out = std::string(kDeclaration) + "\r\n";
    if (m_root) m_root->AppendXMLString(out, 0, m_indentUnit);
    return out;
}

// Text is kept as bytes, one per character, so ASCII files are written as they are.
void TZVXMLDocument::SaveToFile(const std::string& fileName) const
{
    if (!WriteFileAtomically(fileName, GetXML())) throw EZVXMLError("Failed to save file: " + fileName);
}

