#include "fileio/ZvXml.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

std::string ParseErrorOf(const std::string& text)
{
    try {
        TZVXMLDocument::LoadXML(text);
    } catch (const EZVXMLParseError& e) {
        return e.what();
    }
    return "(parsed)";
}

TEST(ZvXml, FloatsHaveSeventeenDecimalsAndThreeExponentDigits)
{
    const std::pair<double, std::string> cases[] = {
        {1.5, "1.50000000000000000E+000"},
        {-0.1, "-1.00000000000000006E-001"},
        {0.0, "0.00000000000000000E+000"},
        {1e100, "1.00000000000000002E+100"},
        {5e-324, "4.94065645841246544E-324"},
        {-2.5e-7, "-2.49999999999999989E-007"},
    };
    for (const auto& [value, text] : cases) {
        EXPECT_EQ(FormatXmlFloat(value), text);
        EXPECT_EQ(XmlToDouble(text), value) << text;
    }
    EXPECT_EQ(XmlToDouble("1.5d0"), 1.5);
    EXPECT_EQ(XmlToDouble("abc"), 0.0);
    EXPECT_EQ(XmlToInt("12x"), 0);
    EXPECT_TRUE(XmlToBool("TRUE"));
    EXPECT_FALSE(XmlToBool("1"));
}

TEST(ZvXml, EscapesEverySpecialCharacterAndReadsItBack)
{
    const std::string raw = "a &\t\r\n<>\"'z";
    std::string escaped;
    AppendXmlEscaped(escaped, raw);
    EXPECT_EQ(escaped, "a&#x20;&amp;&#x08;&#x0A;&#x0D;&lt;&gt;&quot;&apos;z");
    EXPECT_EQ(XmlUnescape(escaped), raw);
    // Text that looks like an entity stays what it was.
    for (const std::string text : {"&lt;", "&amp;", "&#x20;", "&", "&&amp", "a&b;"}) {
        std::string e;
        AppendXmlEscaped(e, text);
        EXPECT_EQ(XmlUnescape(e), text) << e;
    }
}

TEST(ZvXml, WritesElementsWithIndentationAndCrLf)
{
    TZVXMLDocument document;
    TZVXMLNode& root = document.AddChild("root");
    root.SetAttribute("version", "1 a");
    root.SetAttribute("n", 3);
    TZVXMLNode& child = root.AddChild("child");
    child.SetAttribute("flag", true);
    child.AddChild("leaf").SetText(2.0);
    child.AddChild("empty");
    root.SetAttribute("n", 4); // replaced where it was
    EXPECT_EQ(document.GetXML(), "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
                                 "<root version=\"1&#x20;a\" n=\"4\">\r\n"
                                 "  <child flag=\"True\">\r\n"
                                 "    <leaf>2.00000000000000000E+000</leaf>\r\n"
                                 "    <empty/>\r\n"
                                 "  </child>\r\n"
                                 "</root>\r\n");
    EXPECT_EQ(child.GetXMLString(3), "      <child flag=\"True\">\r\n"
                                     "        <leaf>2.00000000000000000E+000</leaf>\r\n"
                                     "        <empty/>\r\n"
                                     "      </child>\r\n");
    EXPECT_EQ(root.GetAttribute("missing"), "");
    EXPECT_FALSE(root.HasAttribute("missing"));
    EXPECT_EQ(root.ChildNodes().FindNode("child"), &child);
    EXPECT_EQ(root.ChildNodes().GetNode(1), nullptr);

    try {
        document.AddChild("second");
        FAIL() << "a second document element was accepted";
    } catch (const EZVXMLError& e) {
        EXPECT_STREQ(e.what(), "XML DocumentElement already exist.");
    }
}

TEST(ZvXml, ParsesWhatItWritesBackToTheSameText)
{
    const std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
                             "<zvm a=\"&lt;x&#x20;y&gt;\" b=\"\">\r\n"
                             "  <list>\r\n"
                             "    <item id=\"1\">one&#x0A;&#x0D;two</item>\r\n"
                             "    <item/>\r\n"
                             "  </list>\r\n"
                             "</zvm>\r\n";
    const TZVXMLDocument document = TZVXMLDocument::LoadXML(text);
    const TZVXMLNode* root = document.DocumentElement();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetAttribute("a"), "<x y>");
    EXPECT_TRUE(root->HasAttribute("b"));
    EXPECT_EQ(root->ChildNodes().GetNode(0)->ChildNodes().GetNode(0)->Text(), "one\r\ntwo");
    EXPECT_EQ(document.GetXML(), text);
}

TEST(ZvXml, ReadsCommentsLooseWhitespaceAndSelfClosingTags)
{
    const TZVXMLDocument document = TZVXMLDocument::LoadXML(
        "  <!-- head -->\n<a\tx=\"1\"\n y=\"2\" ><!-- a\n<b> -->\n  <b>  text  </b><c />\t</a >\n<!-- tail");
    const TZVXMLNode* a = document.DocumentElement();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->GetAttribute("x"), "1");
    EXPECT_EQ(a->GetAttribute("y"), "2");
    ASSERT_EQ(a->ChildNodes().GetCount(), 2);
    EXPECT_EQ(a->ChildNodes().GetNode(0)->Text(), "text");
    EXPECT_EQ(a->ChildNodes().GetNode(1)->NodeName(), "c");
}

TEST(ZvXml, MalformedTextGivesItsMessage)
{
    const std::pair<std::string, std::string> cases[] = {
        {"<a", "Could not find tag end."},
        {"<a></>", "Could not get end tag name."},
        {"<a></ >", "Could not get end tag name."},
        {"< a/>", "Could not get start tag name."},
        {"<>", "Could not get start tag name."},
        {"<a x=1/>", "Invalid attribute format. (a)(x=1)"},
        {"<a x/>", "Invalid attribute format. (a)(x)"},
        {"<a x=\"/>", "Invalid attribute format. (a)(x=\")"},
        {"<a>text", "Invalid XML format."},
        {"", "XML does not start with start element tag."},
        {"<!-- nothing -->", "XML does not start with start element tag."},
        {"text<a/>", "XML does not start with start element tag."},
        {"</a>", "XML does not start with start element tag."},
        {"<a>", "XML does not end with end element tag."},
        {"<a></a>text<b/><c>", "XML does not end with end element tag."},
        {"<a/><b/>", "XML does not have single root element."},
        {"<a></b>", "Invalid XML Format."},
        {"<a><b></a>", "Invalid XML Format."},
        {"<a/></a>", "Invalid XML Format."},
        {"<a><b/>", "Invalid XML Format."},
        {"<a/>text</a>", "Invalid XML Format."},
    };
    for (const auto& [text, message] : cases) EXPECT_EQ(ParseErrorOf(text), message) << text;
}

// A tree far deeper than recursion could walk is read and released.
TEST(ZvXml, DeepNestingNeitherOverflowsReadingNorReleasing)
{
    constexpr int kDepth = 300000;
    std::string text;
    for (int i = 0; i < kDepth; ++i) text += "<a>";
    for (int i = 0; i < kDepth; ++i) text += "</a>";
    TZVXMLDocument document = TZVXMLDocument::LoadXML(text);
    const TZVXMLNode* node = document.DocumentElement();
    int depth = 0;
    for (; node; node = node->ChildNodes().GetNode(0)) ++depth;
    EXPECT_EQ(depth, kDepth);
    document.NewDocument();
    EXPECT_EQ(document.DocumentElement(), nullptr);
}

TEST(ZvXml, FileFailuresNameTheFile)
{
    TempDir dir;
    const std::string missing = dir.File("missing.xml");
    try {
        TZVXMLDocument::LoadXMLDocument(missing);
        FAIL();
    } catch (const EZVXMLError& e) {
        EXPECT_EQ(e.what(), "Failed to read file: " + missing);
    }
    TZVXMLDocument document;
    document.AddChild("a");
    const std::string unwritable = dir.File("no/such/folder.xml");
    try {
        document.SaveToFile(unwritable);
        FAIL();
    } catch (const EZVXMLError& e) {
        EXPECT_EQ(e.what(), "Failed to save file: " + unwritable);
    }
    const std::string file = dir.File("ok.xml");
    document.SaveToFile(file);
    EXPECT_EQ(ReadText(file), document.GetXML());
    EXPECT_EQ(TZVXMLDocument::LoadXMLDocument(file).GetXML(), document.GetXML());
}

} // namespace
