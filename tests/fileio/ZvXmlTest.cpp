#include "fileio/ZvXml.h"
#include "fileio/ZvXmlWriter.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

std::string ParseErrorOf(const std::string& text, const TZVXMLDivert& divert = {})
{
    try {
        TZVXMLDocument::LoadXML(text, divert);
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
        // A broken tag or end is reported before a broken structure.
        {"<a></b><c x=1/></a>", "Invalid attribute format. (c)(x=1)"},
        {"<a><b></a><c>", "XML does not end with end element tag."},
        {"<a/><b/></a", "Could not find tag end."},
    };
    // Elements taken out of the tree are checked as strictly.
    TZVXMLSkipSubtree skip;
    const TZVXMLDivert divertAll = [&skip](std::span<TZVXMLNode* const>, std::string_view) { return &skip; };
    for (const auto& [text, message] : cases) {
        EXPECT_EQ(ParseErrorOf(text), message) << text;
        EXPECT_EQ(ParseErrorOf(text, divertAll), message) << text;
    }
}

// A diverted element and what it holds reach the sink with their depth,
// attributes and texts, and leave no node; its neighbours stay in the tree.
TEST(ZvXml, DivertedElementsGoToTheSinkInsteadOfTheTree)
{
    struct TRecorder : IZVXMLSubtree {
        void Start(int depth, std::string_view name, RAttributes attributes) override
        {
            std::string line = std::to_string(depth) + " " + std::string(name);
            for (const auto& [key, value] : attributes) line += " " + key + "=" + value;
            lines.push_back(line);
        }
        void Text(int depth, std::string_view text) override
        {
            lines.push_back(std::to_string(depth) + " '" + std::string(text) + "'");
        }
        std::vector<std::string> lines;
    } recorder;
    const TZVXMLDivert divert = [&recorder](std::span<TZVXMLNode* const> path,
                                            std::string_view name) -> IZVXMLSubtree* {
        return path.size() == 1 && name == "list" ? &recorder : nullptr;
    };
    const TZVXMLDocument document = TZVXMLDocument::LoadXML(
        "<r><keep k=\"1\"><list/></keep><list n=\"2\">text<i a=\"x&#x20;y\" b=\"\"><p/> a&amp;b </i><!-- c --><i/></list>"
        "<after/></r>",
        divert);
    EXPECT_EQ(recorder.lines,
              (std::vector<std::string>{"0 list n=2", "0 'text'", "1 i a=x y b=", "2 p", "1 'a&b'", "1 i"}));
    const TZVXMLNode* root = document.DocumentElement();
    ASSERT_EQ(root->ChildNodes().GetCount(), 2);
    EXPECT_EQ(root->ChildNodes().GetNode(0)->ChildNodes().GetNode(0)->NodeName(), "list");
    EXPECT_EQ(root->ChildNodes().GetNode(1)->NodeName(), "after");
}

// Handed over in small blocks, the text is the one the tree writes whole.
TEST(ZvXml, WriterFlushedInBlocksWritesTheTreesText)
{
    TZVXMLDocument document;
    TZVXMLNode& root = document.AddChild("r");
    for (int i = 0; i < 50; ++i) {
        TZVXMLNode& item = root.AddChild("item");
        item.SetAttribute("ID", i);
        item.SetAttribute("v", 0.1 * i);
        if (i % 3 == 0) item.SetText("t " + std::to_string(i));
        if (i % 5 == 0) item.AddChild("sub").SetAttribute("on", i % 2 == 0);
    }
    std::string buffer, flushed;
    TZVXMLWriter writer(buffer, TZVXMLNode::kDefaultIndent);
    writer.FlushEvery(64, [&flushed](std::string_view block) {
        flushed += block;
        return true;
    });
    writer.Open("r");
    for (int i = 0; i < 50; ++i) {
        writer.Open("item");
        writer.Attribute("ID", i);
        writer.Attribute("v", 0.1 * i);
        if (i % 3 == 0) writer.Text("t " + std::to_string(i));
        if (i % 5 == 0) {
            writer.Open("sub");
            writer.Attribute("on", i % 2 == 0);
            writer.Close();
        }
        writer.Close();
    }
    writer.Close();
    EXPECT_TRUE(writer.Finish());
    EXPECT_TRUE(buffer.empty());
    EXPECT_EQ(flushed, root.GetXMLString());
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
