/*
 * Checks the string, number and file name helpers of Cl::SysUtils against exact expected output.
 * Most tests hold a table of inputs and results and run one loop over it, so a new case is a new
 * row, and checks that fit no table follow the loop. Failing calls go through MessageOf, which
 * turns the exception into its text so that the wording is compared too.
 */
#include "Cl.SysUtils.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cmath>
#include <functional>
#include <limits>

using namespace Cl::SysUtils;

namespace {

// Without an exception this returns a marker text, so a call that wrongly succeeds shows up as a
// mismatch. An exception of another type is not caught here and leaves the test.
template <class E, class F> std::wstring MessageOf(F action)
{
    try {
        action();
    } catch (const E& e) {
        return e.Message();
    }
    return L"(no error)";
}

} // namespace

TEST(SysUtils, FormatFollowsTheClassLibrarySpecifiers)
{
    // Precision means minimum digits for integers (%5.3d of -7 gives " -007"), decimals for %f,
    // and total significant digits for %g and %e: %.2e of 9.995 gives 1.0E+001. Halves round away
    // from zero, 2.5 to 3, but 1.005 at two decimals gives 1.00 because the nearest double lies
    // just below it.
    const struct {
        // Filled while the table is built, so a Format that throws ends the test before any row is
        // compared. An unindexed specifier takes the argument after the last one used: %1:s %0:s
        // %s reads arguments 1, 0 and 1 again. A star takes its number from the arguments ahead of
        // the value.
        std::wstring result;
        const wchar_t* expected;
    } cases[] = {
        {Format(L"%S-force %S", L"-alluser ", L"-silent"), L"-alluser -force -silent"},
        {Format(L"-auto-delete %s", std::wstring(L"\"C:\\a b\"")), L"-auto-delete \"C:\\a b\""},
        {Format(L"%d|%D|%5d|%-5d|%.3d|%5.3d", 42, -7, 42, 42, 7, -7), L"42|-7|   42|42   |007| -007"},
        {Format(L"%d %d", std::numeric_limits<std::int64_t>::min(), 4000000000u), L"-9223372036854775808 4000000000"},
        {Format(L"%u %u %u", 5, -1, std::int64_t{-1}), L"5 4294967295 18446744073709551615"},
        {Format(L"%x %X %.4x %x", 255, 255, 26, -1), L"FF FF 001A FFFFFFFF"},
        {Format(L"%f|%.0f|%.3f|%8.2f|%-8.1f|", 1.5, 2.5, -0.0004, 3.14159, 2.0), L"1.50|3|0.000|    3.14|2.0     |"},
        {Format(L"%.2f|%.2f|%.1f|%.0f|%.2f", 1.005, 0.125, -0.25, 999.5, 1e6), L"1.00|0.13|-0.3|1000|1000000.00"},
        {Format(L"%.2g|%.3g|%.2e", 0.125, 99.95, 9.995), L"0.13|100|1.0E+001"},
        {Format(L"%g|%g|%g|%g|%g|%.3g", 1.5, 0.1, 1e20, 1.5e-7, 123456.0, 3.14159), L"1.5|0.1|1E20|1.5E-7|123456|3.14"},
        {Format(L"%e|%.3e", 1234.5, -0.000123), L"1.23450000000000E+003|-1.23E-004"},
        {Format(L"%n|%.0n", 1234567.891, -1234.0), L"1,234,567.89|-1,234"},
        {Format(L"%s|%5s|%-5s|%.2s|%s", L"ab", L"ab", L"ab", L"abcdef", L'c'), L"ab|   ab|ab   |ab|c"},
        {Format(L"%1:s %0:s %s", L"a", L"b"), L"b a b"},
        {Format(L"%*d|%-*d|%.*f", 4, 7, 3, 7, 1, 2.25), L"   7|7  |2.3"},
        {Format(L"100%% of %d%%", 5), L"100% of 5%"},
        {Format(L"no specifiers"), L"no specifiers"},
        {Format(L"%s", {L"list form"}), L"list form"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.result, c.expected);
}

TEST(SysUtils, FormatRejectsBadSpecifiersAndMissingArguments)
{
    const struct {
        // Stored as a call, not a result, so that it throws inside MessageOf and not while the
        // table is built.
        std::function<void()> call;
        // The text quotes the whole format string, so a missing second argument reports '%s %s'.
        // Numbers are not converted between kinds: %f refuses an integer.
        const wchar_t* message;
    } cases[] = {
        {[] { Format(L"%d", L"text"); }, L"Format '%d' invalid or incompatible with argument"},
        {[] { Format(L"%s", 5); }, L"Format '%s' invalid or incompatible with argument"},
        {[] { Format(L"%f", 5); }, L"Format '%f' invalid or incompatible with argument"},
        {[] { Format(L"%x", 1.5); }, L"Format '%x' invalid or incompatible with argument"},
        {[] { Format(L"%q", 1); }, L"Format '%q' invalid or incompatible with argument"},
        {[] { Format(L"50%", 1); }, L"Format '50%' invalid or incompatible with argument"},
        {[] { Format(L"%s %s", L"one"); }, L"No argument for format '%s %s'"},
        {[] { Format(L"%d"); }, L"No argument for format '%d'"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MessageOf<EConvertError>(c.call), c.message);
}

TEST(SysUtils, IntegerConversions)
{
    EXPECT_EQ(IntToStr(0), L"0");
    // 2147483648 does not fit an int, so the minimum is spelt as a subtraction to keep the
    // argument an int.
    EXPECT_EQ(IntToStr(-2147483647 - 1), L"-2147483648");
    EXPECT_EQ(IntToStr(std::int64_t{9223372036854775807}), L"9223372036854775807");
    EXPECT_EQ(IntToHex(255, 4), L"00FF");

    const struct {
        // Leading spaces, a sign and the hex prefixes $, 0x and x are accepted, a trailing space
        // is not. Hex digits may fill all 32 bits, so $FFFFFFFF is -1, but $100000000 needs a 33rd
        // bit and fails.
        const wchar_t* text;
        bool valid;
        std::int32_t value;
    } cases[] = {
        {L"0", true, 0},
        {L"42", true, 42},
        {L"-42", true, -42},
        {L"+7", true, 7},
        {L"  12", true, 12},
        {L"2147483647", true, 2147483647},
        {L"-2147483648", true, -2147483647 - 1},
        {L"$FF", true, 255},
        {L"0x1a", true, 26},
        {L"x10", true, 16},
        {L"$FFFFFFFF", true, -1},
        {L"007", true, 7},
        {L"2147483648", false, 0},
        {L"-2147483649", false, 0},
        {L"$100000000", false, 0},
        {L"", false, 0},
        {L" ", false, 0},
        {L"abc", false, 0},
        {L"12 ", false, 0},
        {L"1.5", false, 0},
        {L"-", false, 0},
        {L"$", false, 0},
        {L"1e3", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Utf8FromWide(c.text));
        if (c.valid) {
            EXPECT_EQ(StrToInt(c.text), c.value);
            // In 64 bits $FFFFFFFF does not reach the sign bit and is 4294967295, so that one row
            // needs its own expectation.
            EXPECT_EQ(StrToInt64(c.text), c.text[0] == L'$' && c.value == -1 ? 0xFFFFFFFFLL : c.value);
        } else
            EXPECT_EQ(MessageOf<EConvertError>([&] { StrToInt(c.text); }),
                      L"'" + std::wstring(c.text) + L"' is not a valid integer value");
        // No row has the value -99, so a returned default cannot pass for a parsed number.
        EXPECT_EQ(StrToIntDef(c.text, -99), c.valid ? c.value : -99);
    }
    EXPECT_EQ(StrToInt64(L"-9223372036854775808"), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(StrToInt64(L"$FFFFFFFFFFFFFFFF"), -1);
    EXPECT_THROW(StrToInt64(L"9223372036854775808"), EConvertError);
    EXPECT_EQ(StrToInt64Def(L"x", 5), 5);
}

// At most 15 significant digits are written, hence fifteen 3s for a third. Among powers of ten,
// 1e15 and 1e-6 are the first to need an exponent; 999999999999999 and 0.00001 are still written
// plainly.
TEST(SysUtils, FloatToStrUsesTheShortestGeneralForm)
{
    const struct {
        double value;
        const wchar_t* text;
    } cases[] = {
        {0.0, L"0"},
        {1.5, L"1.5"},
        {-2.25, L"-2.25"},
        {0.1, L"0.1"},
        {100.0, L"100"},
        {1e15, L"1E15"},
        {999999999999999.0, L"999999999999999"},
        {0.00001, L"0.00001"},
        {1e-6, L"1E-6"},
        {1.0 / 3, L"0.333333333333333"},
        {1e20, L"1E20"},
        {-1.5e-7, L"-1.5E-7"},
        {std::numeric_limits<double>::quiet_NaN(), L"NAN"},
        {std::numeric_limits<double>::infinity(), L"INF"},
        {-std::numeric_limits<double>::infinity(), L"-INF"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FloatToStr(c.value), c.text) << c.value;
}

// The plain functions change ASCII letters only, while the Ansi ones also handle accented and
// Cyrillic letters.
TEST(SysUtils, CaseFunctionsAndComparisons)
{
    const struct {
        const wchar_t* text;
        const wchar_t* upper;
        const wchar_t* lower;
        const wchar_t* ansiUpper;
        const wchar_t* ansiLower;
    } cases[] = {
        {L"Ondaline.EXE", L"ONDALINE.EXE", L"ondaline.exe", L"ONDALINE.EXE", L"ondaline.exe"},
        {L"\u00e9t\u00c9 \u00df", L"\u00e9T\u00c9 \u00df", L"\u00e9t\u00c9 \u00df", L"\u00c9T\u00c9 \u00df",
         L"\u00e9t\u00e9 \u00df"},
        {L"\u0414\u043e\u043c", L"\u0414\u043e\u043c", L"\u0414\u043e\u043c", L"\u0414\u041e\u041c",
         L"\u0434\u043e\u043c"},
        {L"", L"", L"", L"", L""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UpperCase(c.text), c.upper);
        EXPECT_EQ(LowerCase(c.text), c.lower);
        EXPECT_EQ(AnsiUpperCase(c.text), c.ansiUpper);
        EXPECT_EQ(AnsiLowerCase(c.text), c.ansiLower);
    }

    EXPECT_TRUE(SameText(L"CMD.exe", L"cmd.EXE"));
    EXPECT_FALSE(SameText(L"cmd.exe", L"cmd.ex"));
    EXPECT_FALSE(SameText(L"\u00e9", L"\u00c9")) << "only A to Z ignore case";
    EXPECT_TRUE(AnsiSameText(L"\u00e9t\u00e9", L"\u00c9T\u00c9"));
    EXPECT_EQ(CompareText(L"abc", L"ABC"), 0);
    // Case has to be folded first: by raw codes a (97) comes after A (65) and the result would be
    // positive.
    EXPECT_LT(CompareText(L"abc", L"ABD"), 0);
    EXPECT_GT(CompareText(L"b", L"A"), 0);
    EXPECT_LT(CompareText(L"ab", L"abc"), 0);
    EXPECT_LT(AnsiCompareText(L"apple", L"BANANA"), 0);

    EXPECT_EQ(Trim(L" \t\r\n x y \x01"), L"x y");
    EXPECT_EQ(TrimLeft(L"  x "), L"x ");
    EXPECT_EQ(TrimRight(L"  x "), L"  x");
    EXPECT_EQ(Trim(L"   "), L"");

    EXPECT_EQ(StringReplace(L"%TEMP%\\a\\%temp%", L"%temp%", L"T", {TReplaceFlag::rfIgnoreCase}), L"T\\a\\%temp%");
    EXPECT_EQ(
        StringReplace(L"%TEMP%\\a\\%temp%", L"%temp%", L"T", {TReplaceFlag::rfIgnoreCase, TReplaceFlag::rfReplaceAll}),
        L"T\\a\\T");
    EXPECT_EQ(StringReplace(L"aXa", L"x", L"-"), L"aXa") << "case matters without rfIgnoreCase";
    // Inserted text is not searched again, otherwise each replacement would supply new matches.
    EXPECT_EQ(StringReplace(L"aaa", L"a", L"aa", {TReplaceFlag::rfReplaceAll}), L"aaaaaa");
}

TEST(SysUtils, FileNameParts)
{
    const struct {
        const wchar_t* name;
        const wchar_t* path;
        const wchar_t* dir;
        const wchar_t* file;
        // Starts at the last dot after the last delimiter, so dir.d lends no extension to noext. A
        // forward slash is no delimiter here: a/b.txt is all file name.
        const wchar_t* ext;
        const wchar_t* changed; // extension changed to ".lnk"
    } cases[] = {
        {L"C:\\Apps\\Ondaline\\uninstaller.exe", L"C:\\Apps\\Ondaline\\", L"C:\\Apps\\Ondaline", L"uninstaller.exe",
         L".exe", L"C:\\Apps\\Ondaline\\uninstaller.lnk"},
        {L"C:\\file", L"C:\\", L"C:\\", L"file", L"", L"C:\\file.lnk"},
        {L"C:name.txt", L"C:", L"C:", L"name.txt", L".txt", L"C:name.lnk"},
        {L"C:\\dir.d\\noext", L"C:\\dir.d\\", L"C:\\dir.d", L"noext", L"", L"C:\\dir.d\\noext.lnk"},
        {L"archive.tar.gz", L"", L"", L"archive.tar.gz", L".gz", L"archive.tar.lnk"},
        {L"C:\\dir\\", L"C:\\dir\\", L"C:\\dir", L"", L"", L"C:\\dir\\.lnk"},
        {L"a/b.txt", L"", L"", L"a/b.txt", L".txt", L"a/b.lnk"},
        {L"", L"", L"", L"", L"", L".lnk"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Utf8FromWide(c.name));
        EXPECT_EQ(ExtractFilePath(c.name), c.path);
        EXPECT_EQ(ExtractFileDir(c.name), c.dir);
        EXPECT_EQ(ExtractFileName(c.name), c.file);
        EXPECT_EQ(ExtractFileExt(c.name), c.ext);
        EXPECT_EQ(ChangeFileExt(c.name, L".lnk"), c.changed);
    }

    EXPECT_EQ(IncludeTrailingPathDelimiter(L"C:\\a"), L"C:\\a\\");
    EXPECT_EQ(IncludeTrailingPathDelimiter(L"C:\\a\\"), L"C:\\a\\");
    EXPECT_EQ(IncludeTrailingPathDelimiter(L""), L"\\");
    EXPECT_EQ(ExcludeTrailingPathDelimiter(L"C:\\a\\"), L"C:\\a");
    EXPECT_EQ(ExcludeTrailingPathDelimiter(L"C:\\a\\\\"), L"C:\\a\\") << "one delimiter only";
    EXPECT_EQ(ExcludeTrailingPathDelimiter(L"C:\\a"), L"C:\\a");

    EXPECT_EQ(ExpandFileName(L"C:\\a\\b\\..\\c/./d.txt"), L"C:\\a\\c\\d.txt");
    wchar_t current[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, current);
    // GetCurrentDirectoryW ends with a backslash only at a drive's root, so the helper adds one
    // only where it is needed.
    EXPECT_EQ(ExpandFileName(L"rel.txt"), IncludeTrailingPathDelimiter(current) + L"rel.txt");
}
