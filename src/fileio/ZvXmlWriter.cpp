#include "fileio/ZvXmlWriter.h"
#include "fileio/ZvXml.h"

#include <charconv>

TZVXMLWriter::TZVXMLWriter(std::string& out, std::string_view indentUnit, int depth)
    : m_out(out), m_indentUnit(indentUnit), m_baseDepth(depth > 0 ? static_cast<size_t>(depth) : 0)
{
}

void TZVXMLWriter::FlushEvery(size_t blockSize, std::function<bool(std::string_view)> flush)
{
    m_blockSize = blockSize;
    m_flush = std::move(flush);
}

void TZVXMLWriter::AppendIndent(size_t depth)
{
    for (size_t i = 0; i < m_baseDepth + depth; ++i) m_out += m_indentUnit;
}

// A child follows: the parent's text is dropped, as the tree drops it.
void TZVXMLWriter::EndStartTag()
{
    if (!m_startPending) return;
    m_out += ">\r\n";
    m_startPending = false;
    m_pendingText.clear();
}

void TZVXMLWriter::Open(std::string_view name)
{
    EndStartTag();
    AppendIndent(m_open.size());
    m_out += '<';
    AppendXmlEscaped(m_out, name);
    m_open.emplace_back(name);
    m_startPending = true;
}

void TZVXMLWriter::Attribute(std::string_view name, std::string_view value)
{
    m_out += ' ';
    AppendXmlEscaped(m_out, name);
    m_out += "=\"";
    AppendXmlEscaped(m_out, value);
    m_out += '"';
}

void TZVXMLWriter::Attribute(std::string_view name, double value)
{
    RXmlFloatBuffer buf;
    Attribute(name, FormatXmlFloat(value, buf));
}

void TZVXMLWriter::Attribute(std::string_view name, int value)
{
    char buf[16];
    const char* end = std::to_chars(buf, buf + sizeof buf, value).ptr;
    Attribute(name, std::string_view(buf, static_cast<size_t>(end - buf)));
}

void TZVXMLWriter::Attribute(std::string_view name, bool value) { Attribute(name, std::string_view(FormatXmlBool(value))); }

void TZVXMLWriter::Text(std::string_view text) { m_pendingText = text; }

void TZVXMLWriter::Close()
{
    if (m_open.empty()) return;
    if (m_startPending && m_pendingText.empty()) {
        m_out += "/>\r\n";
    } else {
        if (m_startPending) {
            m_out += '>';
            AppendXmlEscaped(m_out, m_pendingText);
        } else {
            AppendIndent(m_open.size() - 1);
        }
        m_out += "</";
        AppendXmlEscaped(m_out, m_open.back());
        m_out += ">\r\n";
    }
    m_open.pop_back();
    m_startPending = false;
    m_pendingText.clear();
    if (m_flush && m_out.size() > m_blockSize) Finish();
}

void TZVXMLWriter::Leaf(std::string_view name, std::string_view text)
{
    Open(name);
    Text(text);
    Close();
}

bool TZVXMLWriter::Finish()
{
    if (m_flush && m_ok && !m_out.empty()) m_ok = m_flush(m_out);
    if (m_flush) m_out.clear();
    return m_ok;
}
