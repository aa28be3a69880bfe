/*
 * Checks how a version of four numbers is parsed, ordered and turned back into text. Parsing picks
 * one separator for the whole text, fills absent parts with zero and throws on a converted part
 * that is not an integer. Ordering looks at the highest field first.
 */
#include "Tarn.Version.h"

#include "Cl.SysUtils.h"

#include <gtest/gtest.h>

using Tarn::Version::TVersion;

TEST(Version, ParseTakesOneSeparatorAndUpToFourParts)
{
    const struct {
        const wchar_t* text;
        TVersion expected;
    } cases[] = {
        {L"1.2.3.4", {1, 2, 3, 4}},
        {L"1,2", {1, 2, 0, 0}},
        {L"5", {5, 0, 0, 0}},
        {L"7-8-9", {7, 8, 9, 0}},
        {L"1.2.3.4.5", {1, 2, 3, 4}},
        // Only the sixth part and later are left unconverted.
        {L"1.2.3.4.5.x", {1, 2, 3, 4}},
        {L"", {0, 0, 0, 0}},
        {L"10.0.19045.3803", {10, 0, 19045, 3803}},
    };
    for (const auto& c : cases) {
        const TVersion parsed = TVersion::Create(c.text);
        // Comparing the texts makes a failure readable; ToString itself is checked in the last
        // test.
        EXPECT_EQ(parsed.ToString(), c.expected.ToString()) << "from \"" << Cl::SysUtils::Utf8FromWide(c.text) << '"';
    }
}

// The fifth part is converted although it is not kept, so "1.2.3.4.x" throws while an x in sixth
// place passes.
TEST(Version, ParseFailsOnAnyConvertedPartThatIsNoInteger)
{
    // A full stop wins over the comma, so "2,3" is one part; an empty part is no integer either.
    for (const wchar_t* text : {L"1.2.3.4.x", L"1..2", L"a", L"1.2,3", L"1.2.", L" "}) {
        TVersion version = TVersion::Create(9, 9, 9, 9);
        EXPECT_THROW(version.Parse(text), Cl::SysUtils::EConvertError) << Cl::SysUtils::Utf8FromWide(text);
    }
}

TEST(Version, ComparesFieldByFieldFromMajorDown)
{
    const TVersion a = TVersion::Create(1, 2, 0, 0);
    const TVersion b = TVersion::Create(1, 1, 9, 9);
    EXPECT_TRUE(a.NewerThan(b));
    EXPECT_FALSE(a.OlderThan(b));
    EXPECT_TRUE(b.OlderThan(a));
    EXPECT_EQ(a.CompareTo(b), 1);
    EXPECT_EQ(b.CompareTo(a), -1);
    // Parts absent from the text count as zero, so "1.2" equals 1.2.0.0.
    EXPECT_EQ(a.CompareTo(TVersion::Create(L"1.2")), 0);
    EXPECT_TRUE(a == TVersion::Create(L"1.2.0.0"));
    EXPECT_TRUE(a != b);
    // The build number decides only when everything above it is equal.
    EXPECT_TRUE(TVersion::Create(1, 2, 3, 5).NewerThan(TVersion::Create(1, 2, 3, 4)));
    EXPECT_TRUE(TVersion::Create(2, 0, 0, 0).NewerThan(TVersion::Create(1, 99, 99, 99)));
}

TEST(Version, EmptyClearAndText)
{
    TVersion version = TVersion::Create(4, 3, 2, 1);
    EXPECT_FALSE(version.IsEmpty());
    EXPECT_EQ(version.ToString(), L"4.3.2.1");
    EXPECT_EQ(version.ToString(L'_'), L"4_3_2_1");
    version.Clear();
    EXPECT_TRUE(version.IsEmpty());
    EXPECT_TRUE(version == TVersion::Empty());
    EXPECT_EQ(version.ToString(), L"0.0.0.0");
}
