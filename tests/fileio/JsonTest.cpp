#include "fileio/Json.h"

#include <gtest/gtest.h>

#include <limits>

TEST(Json, ObjectsKeepKeyOrderAndSetReplaces)
{
    RJson doc = RJson::MakeObject();
    doc.Set("b", 1);
    doc.Set("a", "x");
    doc.Set("b", 2);
    EXPECT_EQ(doc.Dump(), "{\n  \"b\": 2,\n  \"a\": \"x\"\n}\n");
    ASSERT_NE(doc.Find("a"), nullptr);
    EXPECT_EQ(doc.Find("c"), nullptr);
}

TEST(Json, ScalarsAndEscapes)
{
    const struct {
        RJson value;
        const char* text;
    } cases[] = {
        {RJson(), "null\n"},
        {RJson(true), "true\n"},
        {RJson(0.1), "0.1\n"},
        {RJson(-76.40895345), "-76.40895345\n"},
        {RJson(1e-300), "1e-300\n"},
        {RJson(std::numeric_limits<double>::quiet_NaN()), "null\n"},
        {RJson("a\"b\\c\n\x01"), "\"a\\\"b\\\\c\\n\\u0001\"\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.value.Dump(), c.text);
}

TEST(Json, ArraysOfScalarsStayOnOneLine)
{
    RJson atoms = RJson::MakeArray();
    atoms.Append(RJson::Array{"O", 0.0, 0.0, 0.5});
    atoms.Append(RJson::Array{"H", 0.75, 0.0, 0.0});
    EXPECT_EQ(atoms.Dump(), "[\n  [\"O\", 0, 0, 0.5],\n  [\"H\", 0.75, 0, 0]\n]\n");
    EXPECT_EQ(RJson::MakeArray().Dump(), "[]\n");
    EXPECT_EQ(RJson::MakeObject().Dump(), "{}\n");
}
