/*
 * Pins down the behaviour of TStringList: editing and index errors, splitting and joining text,
 * sorting, name=value pairs, change events, assignment and files. Most tests fill a list, act on
 * it and compare a plain copy of its lines with a literal list. The file tests write and read raw
 * bytes through Win32, so the list's own encoding code isn't used to check itself. Their files
 * live in a temporary folder that is removed when the test's local object goes out of scope.
 */
#include "Cl.Strings.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

using namespace Cl::Strings;
using Cl::SysUtils::EConvertError;
using Cl::SysUtils::EFCreateError;
using Cl::SysUtils::EFOpenError;
using Cl::SysUtils::EListError;

namespace {

using TLines = std::vector<std::wstring>;

// Copies the lines out through Count and Strings, so a comparison covers number, order and content
// at once and prints both sides on failure.
TLines Lines(const TStrings& list)
{
    TLines lines;
    for (int i = 0; i < list.Count(); ++i)
        lines.push_back(list.Strings(i));
    return lines;
}

// Adds line by line, so a list's sorting and duplicates rule would apply here as well.
void Fill(TStrings& list, const TLines& lines)
{
    list.Clear();
    for (const auto& line : lines)
        list.Add(line);
}

std::string Narrow(const std::wstring& text)
{
    return Cl::SysUtils::Utf8FromWide(text);
}

// A folder of its own in the prefix's temporary folder, removed with its files afterwards.
class TempFolder {
public:
    // The process id keeps test programs running side by side apart. Tests within one process use
    // the same path one after another, each removing it at its end.
    TempFolder()
    {
        wchar_t base[MAX_PATH];
        GetTempPathW(MAX_PATH, base);
        FPath = std::wstring(base) + L"strlist_" + std::to_wstring(GetCurrentProcessId());
        CreateDirectoryW(FPath.c_str(), nullptr);
    }
    // RemoveDirectoryW removes only an empty folder, so the files go first. Deleting a name that
    // was never created just fails, without harm to the rest.
    ~TempFolder()
    {
        for (const auto& file : FFiles)
            DeleteFileW(file.c_str());
        RemoveDirectoryW(FPath.c_str());
    }
    // Only notes the name for the cleanup; the file isn't created. A file made without this call
    // would keep the folder from being removed.
    std::wstring File(const std::wstring& name)
    {
        FFiles.push_back(FPath + L"\\" + name);
        return FFiles.back();
    }

private:
    std::wstring FPath;
    std::vector<std::wstring> FFiles;
};

// Returns nothing because ASSERT_NE needs a void function. Its failure leaves this helper only;
// the calling test runs on.
void WriteBytes(const std::wstring& path, const std::string& bytes)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
}

// A missing file gives a marker text instead of an empty string, so it can't be mistaken for an
// empty file.
std::string ReadBytes(const std::wstring& path)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return "<missing>";
    std::string bytes(GetFileSize(file, nullptr), '\0');
    DWORD read = 0;
    ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
    CloseHandle(file);
    return bytes;
}

} // namespace

TEST(StringList, AddInsertDeleteExchangeAndIndexErrors)
{
    TStringList list;
    EXPECT_EQ(list.Add(L"b"), 0);
    EXPECT_EQ(list.Add(L"d"), 1);
    list.Insert(0, L"a");
    list.Insert(2, L"c");
    list.Insert(4, L"e"); // at the end
    EXPECT_EQ(Lines(list), (TLines{L"a", L"b", L"c", L"d", L"e"}));
    // Leaves a, b, c, d; the exchange makes it d, b, c, a, and the replacement turns the b into B.
    list.Delete(4);
    list.Exchange(0, 3);
    list.SetStrings(1, L"B");
    EXPECT_EQ(Lines(list), (TLines{L"d", L"B", L"c", L"a"}));
    EXPECT_EQ(list.IndexOf(L"b"), 1) << "compares without regard to case";
    EXPECT_EQ(list.IndexOf(L"x"), -1);

    // Four items are left, so -1 and 4 are the nearest indexes outside the valid 0 to 3.
    for (int bad : {-1, 4}) {
        EXPECT_THROW(list.Strings(bad), EListError);
        EXPECT_THROW(list.SetStrings(bad, L"x"), EListError);
        EXPECT_THROW(list.Delete(bad), EListError);
    }
    // An insertion may name the position just past the end, here 4, so the first bad index is 5.
    EXPECT_THROW(list.Insert(5, L"x"), EListError);
    try {
        list.Strings(7);
    } catch (const EListError& e) {
        EXPECT_EQ(e.Message(), L"List index out of bounds (7)");
    }
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
}

TEST(StringList, ObjectsTravelWithTheirStrings)
{
    // The objects are locals of this test: the list is to keep their addresses and must not free
    // them.
    TStringList list;
    Cl::Classes::TObject first, second;
    list.AddObject(L"one", &first);
    list.AddObject(L"two", &second);
    list.Exchange(0, 1);
    EXPECT_EQ(list.Objects(0), &second);
    EXPECT_EQ(list.IndexOfObject(&first), 1);
    // The exchange left two before one, so sorting has to swap them back and carry the objects
    // along.
    list.SetSorted(true);
    EXPECT_EQ(list.Strings(0), L"one");
    EXPECT_EQ(list.Objects(0), &first);
}

TEST(StringList, TextSplitsAtEveryLineBreakAndJoinsWithCrLf)
{
    // A line break ends a line and doesn't begin another: a lone CR LF gives one empty line, while
    // empty text gives none.
    const struct {
        const wchar_t* Input;
        TLines Expected;
    } cases[] = {
        {L"", {}},
        {L"one", {L"one"}},
        {L"one\r\ntwo\r\n", {L"one", L"two"}},
        {L"one\ntwo\rthree", {L"one", L"two", L"three"}},
        {L"a\r\n\r\nb", {L"a", L"", L"b"}},
        {L"\r\n", {L""}},
        {L"a\n\rb", {L"a", L"", L"b"}}, // LF then CR: two breaks
    };
    TStringList list;
    for (const auto& c : cases) {
        list.SetText(c.Input);
        EXPECT_EQ(Lines(list), c.Expected) << Narrow(c.Input);
    }
    Fill(list, {L"a", L"", L"b"});
    // The last line gets its CR LF too, so the text read back has the same number of lines.
    EXPECT_EQ(list.Text(), L"a\r\n\r\nb\r\n");
}

TEST(StringList, CommaTextQuotesWhatNeedsItAndReadsItBack)
{
    // Each pair is checked in both directions. A single empty item is written as two quotes, since
    // empty text already stands for an empty list; between commas an empty item needs no quotes.
    const struct {
        TLines Items;
        const wchar_t* Text;
    } cases[] = {
        {{L"a", L"b"}, L"a,b"},
        {{L"a b", L"", L"say \"hi\""}, L"\"a b\",,\"say \"\"hi\"\"\""},
        {{L"x,y"}, L"\"x,y\""},
        {{L""}, L"\"\""},
        {{}, L""},
    };
    TStringList list;
    for (const auto& c : cases) {
        Fill(list, c.Items);
        EXPECT_EQ(list.CommaText(), c.Text);
        list.SetCommaText(c.Text);
        EXPECT_EQ(Lines(list), c.Items) << Narrow(c.Text);
    }
    // Blanks around items are skipped; unquoted blanks separate items; a trailing comma adds "".
    list.SetCommaText(L"  a , \"b c\" d,");
    EXPECT_EQ(Lines(list), (TLines{L"a", L"b c", L"d", L""}));
}

TEST(StringList, DelimitedTextUsesDelimiterQuoteAndStrictness)
{
    TStringList list;
    list.SetDelimiter(L';');
    list.SetQuoteChar(L'\'');
    // Not strict, so the blank separates as well and "a b" becomes two items, while the quotes
    // protect the semicolon in the third.
    list.SetDelimitedText(L"a b;'c;d';e");
    EXPECT_EQ(Lines(list), (TLines{L"a", L"b", L"c;d", L"e"}));
    list.SetStrictDelimiter(true);
    // Strict, so only the semicolon separates and the blank before c stays part of the item.
    list.SetDelimitedText(L"a b; c;'d;e'");
    EXPECT_EQ(Lines(list), (TLines{L"a b", L" c", L"d;e"}));
    EXPECT_EQ(list.DelimitedText(), L"a b; c;'d;e'");
    list.SetStrictDelimiter(false);
    // The items are the same as before, but a blank would now split them on reading, so those
    // containing one are quoted too.
    EXPECT_EQ(list.DelimitedText(), L"'a b';' c';'d;e'");
}

TEST(StringList, SortedListsKeepOrderAndApplyTheDuplicatesRule)
{
    TStringList list;
    list.SetSorted(true);
    for (const wchar_t* s : {L"pear", L"Apple", L"fig", L"banana"})
        list.Add(s);
    EXPECT_EQ(Lines(list), (TLines{L"Apple", L"banana", L"fig", L"pear"}));
    int index = -1;
    EXPECT_TRUE(list.Find(L"FIG", index));
    EXPECT_EQ(index, 2);
    // Not found, yet the index is set: cherry belongs between banana at 1 and fig at 2.
    EXPECT_FALSE(list.Find(L"cherry", index));
    EXPECT_EQ(index, 2) << "where it would go";
    EXPECT_EQ(list.IndexOf(L"PEAR"), 3);
    // A position chosen by the caller could break the order, so a sorted list refuses both calls,
    // even with a valid index.
    EXPECT_THROW(list.Insert(0, L"x"), EListError);
    EXPECT_THROW(list.SetStrings(0, L"x"), EListError);

    // No duplicates rule has been set yet, so this is the default one, and it too disregards case.
    EXPECT_EQ(list.Add(L"apple"), 0) << "dupIgnore gives the existing index";
    EXPECT_EQ(list.Count(), 4);
    list.SetDuplicates(TDuplicates::dupError);
    EXPECT_THROW(list.Add(L"FIG"), EListError);
    list.SetDuplicates(TDuplicates::dupAccept);
    list.Add(L"fig");
    EXPECT_EQ(list.Count(), 5);

    // From here case counts: the list holds Apple and apple, but no APPLE.
    list.SetCaseSensitive(true);
    list.Add(L"apple");
    EXPECT_EQ(list.Count(), 6);
    EXPECT_EQ(list.IndexOf(L"APPLE"), -1);

    // Unsorted lists accept anything, and Sort orders them once.
    TStringList plain;
    Fill(plain, {L"c", L"a", L"b", L"a"});
    plain.Sort();
    EXPECT_EQ(Lines(plain), (TLines{L"a", L"a", L"b", L"c"}));
}

TEST(StringList, NamesAndValues)
{
    TStringList list;
    // A name ends at the first separator, so the second equals sign in the Path line belongs to
    // its value.
    Fill(list, {L"Name=Quills", L"Path=C:\\Apps=1", L"plain", L"Empty="});
    EXPECT_EQ(list.Names(0), L"Name");
    EXPECT_EQ(list.Names(2), L"") << "no separator, no name";
    EXPECT_EQ(list.ValueFromIndex(1), L"C:\\Apps=1");
    EXPECT_EQ(list.ValueFromIndex(2), L"");
    EXPECT_EQ(list.Values(L"path"), L"C:\\Apps=1");
    EXPECT_EQ(list.Values(L"plain"), L"");
    EXPECT_EQ(list.IndexOfName(L"Empty"), 3);

    list.SetValues(L"Name", L"Ondaline");
    EXPECT_EQ(list.Strings(0), L"Name=Ondaline") << "replaced in place";
    // An unknown name is appended as a new pair, here as the fifth item.
    list.SetValues(L"New", L"1");
    EXPECT_EQ(list.Strings(4), L"New=1");
    list.SetValues(L"Path", L"");
    EXPECT_EQ(list.IndexOfName(L"Path"), -1) << "an empty value removes the pair";

    // SetStrings throws on a sorted list, so replacing b=1 has to work without it, and the result
    // must still be in order and hold b just once.
    TStringList sorted;
    sorted.SetSorted(true);
    sorted.SetValues(L"b", L"1");
    sorted.SetValues(L"a", L"2");
    sorted.SetValues(L"b", L"3");
    EXPECT_EQ(Lines(sorted), (TLines{L"a=2", L"b=3"}));

    list.SetNameValueSeparator(L':');
    list.SetText(L"key:value");
    EXPECT_EQ(list.Values(L"key"), L"value");
}

TEST(StringList, OnChangeOncePerChangeOrPerUpdateBlock)
{
    TStringList list;
    std::vector<std::wstring> events;
    list.SetOnChanging([&](Cl::Classes::TObject*) { events.push_back(L"changing"); });
    list.SetOnChange([&](Cl::Classes::TObject* sender) {
        EXPECT_EQ(sender, &list);
        events.push_back(L"change");
    });
    list.Add(L"a");
    EXPECT_EQ(events, (std::vector<std::wstring>{L"changing", L"change"}));
    events.clear();

    // Blocks nest: the inner EndUpdate leaves the count above zero and reports nothing. The two
    // edits give one changing event, and the change event waits for the outermost EndUpdate.
    list.BeginUpdate();
    list.Add(L"b");
    list.BeginUpdate();
    list.Delete(0);
    list.EndUpdate();
    EXPECT_EQ(events, (std::vector<std::wstring>{L"changing"}));
    list.EndUpdate();
    EXPECT_EQ(events, (std::vector<std::wstring>{L"changing", L"change"}));
    events.clear();

    list.SetText(L"x\r\ny\r\nz");
    EXPECT_EQ(events, (std::vector<std::wstring>{L"changing", L"change"})) << "setting the text is one change";
}

TEST(StringList, AssignCopiesFromAnyStringListAndRejectsOthers)
{
    TStringList source;
    Cl::Classes::TObject tag;
    source.AddObject(L"one", &tag);
    source.Add(L"two");
    // Settings are assigned too: with the usual comma the target's text would not come out as
    // "one;two".
    source.SetDelimiter(L';');
    TStringList target;
    target.Add(L"old");
    target.Assign(&source);
    EXPECT_EQ(Lines(target), (TLines{L"one", L"two"}));
    EXPECT_EQ(target.Objects(0), &tag);
    EXPECT_EQ(target.DelimitedText(), L"one;two");
    EXPECT_TRUE(target.Equals(source));

    Cl::Classes::TPersistent other;
    try {
        target.Assign(&other);
        FAIL() << "no error";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), L"Cannot assign a TPersistent to a TStringList");
    }
}

TEST(StringList, LoadDetectsTheEncodingAndSaveWritesItBack)
{
    TempFolder folder;
    // The UTF-16 texts contain zero bytes, so their length is given: 2 bytes of mark and 9
    // characters of 2 bytes make 20. The first literal is split after its mark because the hex
    // escape would otherwise swallow the letters c, a and f.
    const struct {
        const char* Name;
        std::string Bytes;
        TTextEncoding Encoding;
    } cases[] = {
        {"utf8bom",
         "\xEF\xBB\xBF"
         "caf\xC3\xA9\r\n\xE2\x82\xAC\r\n",
         TTextEncoding::teUTF8},
        {"utf8", "caf\xC3\xA9\r\n\xE2\x82\xAC\r\n", TTextEncoding::teUTF8},
        {"utf16le",
         std::string("\xFF\xFE"
                     "c\0a\0f\0\xE9\0\r\0\n\0\xAC\x20\r\0\n\0",
                     20),
         TTextEncoding::teUTF16LE},
        {"utf16be", std::string("\xFE\xFF\0c\0a\0f\0\xE9\0\r\0\n\x20\xAC\0\r\0\n", 20), TTextEncoding::teUTF16BE},
    };
    for (const auto& c : cases) {
        const std::wstring path = folder.File(Cl::SysUtils::WideFromUtf8(c.Name) + L".txt");
        WriteBytes(path, c.Bytes);
        TStringList list;
        list.LoadFromFile(path);
        EXPECT_EQ(Lines(list), (TLines{L"caf\u00E9", L"\u20AC"})) << c.Name;
        EXPECT_EQ(list.Encoding(), c.Encoding) << c.Name;
        const std::wstring copy = folder.File(Cl::SysUtils::WideFromUtf8(c.Name) + L".copy");
        list.SaveToFile(copy);
        // The two UTF-8 cases report the same encoding and differ only in the mark, so the list
        // has to remember whether there was one.
        EXPECT_EQ(ReadBytes(copy), c.Bytes) << c.Name << ": saved the way it was loaded";
    }

    // Not UTF-8: the system's ANSI code page.
    const std::string ansi = "na\xEFve\r\n";
    const std::wstring ansiPath = folder.File(L"ansi.txt");
    WriteBytes(ansiPath, ansi);
    // The expected text is converted with the machine's own code page, so the test doesn't depend
    // on which one that is. Five characters are converted without a terminator; the zeroed array
    // supplies it.
    wchar_t expected[8] = {};
    MultiByteToWideChar(CP_ACP, 0, "na\xEFve", 5, expected, 8);
    TStringList list;
    list.LoadFromFile(ansiPath);
    EXPECT_EQ(list.Encoding(), TTextEncoding::teANSI);
    EXPECT_EQ(Lines(list), (TLines{expected}));

    // A fresh list saves UTF-8 with a byte-order mark; an explicit encoding wins.
    TStringList fresh;
    fresh.Add(L"\u00E9");
    const std::wstring freshPath = folder.File(L"fresh.txt");
    fresh.SaveToFile(freshPath);
    EXPECT_EQ(ReadBytes(freshPath), "\xEF\xBB\xBF\xC3\xA9\r\n");
    // Overwrites the longer file: the comparison of all 8 bytes also shows that nothing of the old
    // content is left.
    fresh.SaveToFile(freshPath, TTextEncoding::teUTF16LE);
    EXPECT_EQ(ReadBytes(freshPath), std::string("\xFF\xFE\xE9\0\r\0\n\0", 8));
}

TEST(StringList, FileErrorsNameTheFileAndLeaveTheListAlone)
{
    TempFolder folder;
    // The name is only reserved, never written, so loading has to fail.
    const std::wstring missing = folder.File(L"missing.txt");
    TStringList list;
    list.Add(L"kept");
    try {
        list.LoadFromFile(missing);
        FAIL() << "no error";
    } catch (const EFOpenError& e) {
        // Finding the text at position 0 makes this a prefix test. What follows is left open, as
        // the system's error text can vary with the language.
        EXPECT_EQ(e.Message().rfind(L"Cannot open file \"" + missing + L"\". ", 0), 0u) << Narrow(e.Message());
    }
    EXPECT_EQ(Lines(list), (TLines{L"kept"}));
    // The folders in this path don't exist, so creating the file fails, and saving reports that
    // with another exception type than loading.
    EXPECT_THROW(list.SaveToFile(folder.File(L"no\\such\\folder.txt")), EFCreateError);
}
