/*
 * Implements string lists with attached objects: a general layer that builds text, delimited and
 * name/value access on a few element operations, and TStringList, which stores the items in a
 * vector and can keep them sorted. Text passes from file bytes through Decode to SetText and Add,
 * and returns through Text and Encode. Bulk changes are bracketed by BeginUpdate and EndUpdate,
 * which must be paired, so that listeners hear of one change instead of many. Sorted lookups
 * depend on the items staying in the order given by CompareStrings.
 */
#include "Cl.Strings.h"

#include "Cl.Handles.h"

#include <windows.h>

#include <algorithm>
#include <optional>
#include <string>

namespace Cl::Strings {

using SysUtils::EListError;
using TypInfo::TClassInfoBuilder;

namespace {

// Compares by the rules of the user's locale, so the order of a sorted list can differ between
// machines. The system's result constants are mapped to -1, 0 and 1.
int LocaleCompare(std::wstring_view a, std::wstring_view b, bool caseSensitive)
{
    const int result = CompareStringW(LOCALE_USER_DEFAULT, caseSensitive ? 0 : NORM_IGNORECASE, a.data(),
                                      static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()));
    return result == CSTR_LESS_THAN ? -1 : result == CSTR_GREATER_THAN ? 1 : 0;
}

// Wraps the text in quotes and doubles the quotes inside it, so a"b becomes "a""b". SplitDelimited
// undoes this.
std::wstring QuotedString(const std::wstring& text, wchar_t quote)
{
    std::wstring result(1, quote);
    for (wchar_t c : text) {
        result += c;
        if (c == quote)
            result += quote;
    }
    result += quote;
    return result;
}

// The error code comes in as a parameter, so the caller reads it before the string work here can
// disturb it.
std::wstring FileErrorText(const wchar_t* what, const std::wstring& fileName, DWORD error)
{
    return std::wstring(what) + L" \"" + fileName + L"\". " + SysUtils::SysErrorMessage(error);
}

// Finds the encoding in a fixed order: a byte order mark decides at once, then strict UTF-8 is
// tried, and the ANSI code page is the fallback. Plain ASCII and empty input therefore count as
// UTF-8. The results in encoding and hadBom let a later save reproduce the file's format.
std::wstring Decode(const std::string& bytes, TTextEncoding& encoding, bool& hadBom)
{
    auto starts = [&](std::string_view mark) { return bytes.compare(0, mark.size(), mark) == 0; };
    auto wide = [](const char* data, size_t size, UINT codePage, DWORD flags) -> std::optional<std::wstring> {
        // MultiByteToWideChar reports failure for a zero length, so empty input is answered here
        // and is not mistaken for undecodable bytes.
        if (size == 0)
            return std::wstring();
        // The first call measures and the second converts. The length is passed explicitly, so no
        // terminator is needed and none is counted.
        const int length = MultiByteToWideChar(codePage, flags, data, static_cast<int>(size), nullptr, 0);
        if (length <= 0)
            return std::nullopt;
        std::wstring text(static_cast<size_t>(length), L'\0');
        MultiByteToWideChar(codePage, flags, data, static_cast<int>(size), text.data(), length);
        return text;
    };
    auto utf16 = [&](size_t offset, bool bigEndian) {
        std::wstring text;
        text.reserve((bytes.size() - offset) / 2);
        // Takes two bytes at a time; an odd last byte is dropped. Little-endian 0x41 0x00 gives
        // 0x0041, the letter A.
        for (size_t i = offset; i + 1 < bytes.size(); i += 2) {
            // Without the unsigned cast a byte of 0x80 or above could be sign-extended and spill
            // ones into the other half of the unit.
            const auto first = static_cast<unsigned char>(bytes[i]);
            const auto second = static_cast<unsigned char>(bytes[i + 1]);
            text += static_cast<wchar_t>(bigEndian ? (first << 8) | second : (second << 8) | first);
        }
        return text;
    };
    hadBom = true;
    if (starts("\xEF\xBB\xBF")) {
        encoding = TTextEncoding::teUTF8;
        return wide(bytes.data() + 3, bytes.size() - 3, CP_UTF8, 0).value_or(std::wstring());
    }
    if (starts("\xFF\xFE")) {
        encoding = TTextEncoding::teUTF16LE;
        return utf16(2, false);
    }
    if (starts("\xFE\xFF")) {
        encoding = TTextEncoding::teUTF16BE;
        return utf16(2, true);
    }
    hadBom = false;
    // The strict flag makes the conversion fail on malformed sequences instead of replacing them.
    // A lone byte 0xE9 is not valid UTF-8, so such a file goes on to the ANSI branch.
    if (auto text = wide(bytes.data(), bytes.size(), CP_UTF8, MB_ERR_INVALID_CHARS)) {
        encoding = TTextEncoding::teUTF8;
        return *text;
    }
    encoding = TTextEncoding::teANSI;
    return wide(bytes.data(), bytes.size(), CP_ACP, 0).value_or(std::wstring());
}

// The reverse of Decode. The bom flag has no effect for teANSI, which has no mark.
std::string Encode(const std::wstring& text, TTextEncoding encoding, bool bom)
{
    std::string bytes;
    auto narrow = [&](UINT codePage) {
        if (text.empty())
            return;
        const int length =
            WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
        // Converted bytes go after what is already there, so a byte order mark written first is
        // kept.
        const size_t start = bytes.size();
        bytes.resize(start + static_cast<size_t>(length));
        WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), bytes.data() + start, length,
                            nullptr, nullptr);
    };
    auto utf16 = [&](bool bigEndian) {
        for (wchar_t c : text) {
            // Splits a unit into bytes: 0x20AC becomes AC 20 in little-endian and 20 AC in
            // big-endian order. Surrogate pairs need no special care, since their halves are
            // written in sequence.
            const char low = static_cast<char>(c & 0xFF);
            const char high = static_cast<char>((c >> 8) & 0xFF);
            bytes += bigEndian ? high : low;
            bytes += bigEndian ? low : high;
        }
    };
    switch (encoding) {
    case TTextEncoding::teANSI:
        narrow(CP_ACP);
        break;
    case TTextEncoding::teUTF8:
        if (bom)
            bytes = "\xEF\xBB\xBF";
        narrow(CP_UTF8);
        break;
    case TTextEncoding::teUTF16LE:
        if (bom)
            bytes = "\xFF\xFE";
        utf16(false);
        break;
    case TTextEncoding::teUTF16BE:
        if (bom)
            bytes = "\xFE\xFF";
        utf16(true);
        break;
    }
    return bytes;
}

} // namespace

// ---- TStrings --------------------------------------------------------------------------------

const Classes::TClassInfo& TStrings::StaticClassInfo()
{
    // Built on the first call and shared afterwards; the link to the parent's info forms the class
    // chain.
    static const Classes::TClassInfo info =
        TClassInfoBuilder<TStrings>(L"TStrings", &TPersistent::StaticClassInfo()).Build();
    return info;
}

void TStrings::IndexError(int index) const
{
    throw EListError(L"List index out of bounds (" + std::to_wstring(index) + L")");
}

int TStrings::Add(const std::wstring& S)
{
    const int index = Count();
    Insert(index, S);
    return index;
}

int TStrings::AddObject(const std::wstring& S, TObject* AObject)
{
    // Add may place the string elsewhere than at the end, so the object is attached at the index
    // it returned.
    const int index = Add(S);
    PutObject(index, AObject);
    return index;
}

void TStrings::AddStrings(const TStrings& Strings)
{
    BeginUpdate();
    try {
        for (int i = 0; i < Strings.Count(); ++i)
            AddObject(Strings.Get(i), Strings.GetObject(i));
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

// General replacement by removing and inserting. The object is fetched first because Delete drops
// the item that holds it.
void TStrings::Put(int index, const std::wstring& S)
{
    TObject* object = GetObject(index);
    Delete(index);
    Insert(index, S);
    PutObject(index, object);
}

// This level stores no objects: reading gives null and PutObject ignores its argument. A list that
// keeps objects supplies both.
TObject* TStrings::GetObject(int index) const
{
    (void)index;
    return nullptr;
}

void TStrings::PutObject(int index, TObject* AObject)
{
    (void)index;
    (void)AObject;
}

void TStrings::Exchange(int index1, int index2)
{
    BeginUpdate();
    // The first item is copied before Put overwrites it; the second is still intact when it is
    // read.
    const std::wstring s1 = Get(index1);
    TObject* o1 = GetObject(index1);
    Put(index1, Get(index2));
    PutObject(index1, GetObject(index2));
    Put(index2, s1);
    PutObject(index2, o1);
    EndUpdate();
}

// Case is ignored by default. IndexOf and IndexOfName compare through this method, so
// TStringList's case setting reaches them as well.
int TStrings::CompareStrings(std::wstring_view S1, std::wstring_view S2) const
{
    return LocaleCompare(S1, S2, false);
}

int TStrings::IndexOf(std::wstring_view S) const
{
    for (int i = 0; i < Count(); ++i)
        if (CompareStrings(Get(i), S) == 0)
            return i;
    return -1;
}

int TStrings::IndexOfObject(const TObject* AObject) const
{
    for (int i = 0; i < Count(); ++i)
        if (GetObject(i) == AObject)
            return i;
    return -1;
}

// A line break follows the last item too, so an empty list and a list holding one empty string
// give different text.
std::wstring TStrings::Text() const
{
    std::wstring text;
    for (int i = 0; i < Count(); ++i) {
        text += Get(i);
        text += FLineBreak;
    }
    return text;
}

// Splits at CR LF, a lone CR or a lone LF, whatever FLineBreak is. A break at the end adds no
// extra item: "a\r\nb\n" gives a and b, while "\n\n" gives two empty items. Empty text just clears
// the list.
void TStrings::SetText(std::wstring_view value)
{
    BeginUpdate();
    try {
        Clear();
        size_t position = 0;
        while (position < value.size()) {
            const size_t end = value.find_first_of(L"\r\n", position);
            const size_t lineEnd = end == std::wstring_view::npos ? value.size() : end;
            Add(std::wstring(value.substr(position, lineEnd - position)));
            position = lineEnd;
            // Taking an optional CR and then an optional LF makes the pair count as one break.
            if (position < value.size() && value[position] == L'\r')
                ++position;
            if (position < value.size() && value[position] == L'\n')
                ++position;
        }
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

namespace {

std::wstring JoinDelimited(const TStrings& list, wchar_t delimiter, wchar_t quote, bool strict)
{
    // A single empty item is written as a pair of quotes, since an empty result would read back as
    // an empty list.
    if (list.Count() == 1 && list.Strings(0).empty())
        return std::wstring(2, quote);
    std::wstring result;
    for (int i = 0; i < list.Count(); ++i) {
        const std::wstring item = list.Strings(i);
        // Outside strict mode blanks and control characters also separate items, so an item
        // holding one must be quoted. With a comma, the items a b and c become "a b",c, or a b,c
        // in strict mode.
        const bool needsQuotes = std::any_of(item.begin(), item.end(), [&](wchar_t c) {
            return c == quote || c == delimiter || c == L'\0' || (!strict && c <= L' ');
        });
        if (i > 0)
            result += delimiter;
        result += needsQuotes ? QuotedString(item, quote) : item;
    }
    return result;
}

// Parses what JoinDelimited writes. Outside strict mode blanks around items are skipped and a
// blank also ends an unquoted item, so a b, c gives three items; in strict mode it gives a b and
// one with a leading blank.
void SplitDelimited(TStrings& list, std::wstring_view text, wchar_t delimiter, wchar_t quote, bool strict)
{
    size_t p = 0;
    const size_t n = text.size();
    auto skipBlanks = [&] {
        if (!strict)
            while (p < n && text[p] >= 1 && text[p] <= L' ')
                ++p;
    };
    list.BeginUpdate();
    try {
        list.Clear();
        skipBlanks();
        while (p < n) {
            std::wstring item;
            if (text[p] == quote) {
                // A quoted item: doubled quotes stand for one; the item ends at a single quote.
                ++p;
                while (p < n) {
                    if (text[p] == quote) {
                        // A doubled quote is consumed as a pair; a single one closes the item. If
                        // the text runs out first, what was gathered so far becomes the item.
                        if (p + 1 < n && text[p + 1] == quote) {
                            item += quote;
                            p += 2;
                            continue;
                        }
                        ++p;
                        break;
                    }
                    item += text[p++];
                }
            } else {
                const size_t start = p;
                while (p < n && text[p] != delimiter && (strict || text[p] > L' '))
                    ++p;
                item.assign(text.substr(start, p - start));
            }
            // The item is added even when empty, so two delimiters in a row, as in a,,b, give an
            // empty item between a and b.
            list.Add(item);
            skipBlanks();
            if (p < n && text[p] == delimiter) {
                // The main loop ends with the text, so the item after a final delimiter has to be
                // added here: "a," gives a and an empty string.
                if (p + 1 == n)
                    list.Add(std::wstring()); // a trailing delimiter ends with an empty item
                ++p;
                skipBlanks();
            }
        }
    } catch (...) {
        list.EndUpdate();
        throw;
    }
    list.EndUpdate();
}

} // namespace

std::wstring TStrings::DelimitedText() const
{
    return JoinDelimited(*this, FDelimiter, FQuoteChar, FStrictDelimiter);
}

void TStrings::SetDelimitedText(std::wstring_view value)
{
    SplitDelimited(*this, value, FDelimiter, FQuoteChar, FStrictDelimiter);
}

// Fixed comma and double quote, independent of the list's own delimiter settings.
std::wstring TStrings::CommaText() const
{
    return JoinDelimited(*this, L',', L'"', false);
}

void TStrings::SetCommaText(std::wstring_view value)
{
    SplitDelimited(*this, value, L',', L'"', false);
}

// The first separator divides the item. With '=' as separator, a=b=c has the name a and the value
// b=c. An item without a separator gives an empty name and an empty value.
std::wstring TStrings::Names(int index) const
{
    const std::wstring item = Get(index);
    const size_t separator = item.find(FNameValueSeparator);
    return separator == std::wstring::npos ? std::wstring() : item.substr(0, separator);
}

std::wstring TStrings::ValueFromIndex(int index) const
{
    const std::wstring item = Get(index);
    const size_t separator = item.find(FNameValueSeparator);
    return separator == std::wstring::npos ? std::wstring() : item.substr(separator + 1);
}

int TStrings::IndexOfName(std::wstring_view name) const
{
    for (int i = 0; i < Count(); ++i) {
        const std::wstring item = Get(i);
        const size_t separator = item.find(FNameValueSeparator);
        // Items without a separator are passed over, so searching for an empty name does not match
        // them.
        if (separator != std::wstring::npos && CompareStrings(std::wstring_view(item).substr(0, separator), name) == 0)
            return i;
    }
    return -1;
}

// A missing name and an empty value both give an empty string; IndexOfName tells them apart.
std::wstring TStrings::Values(std::wstring_view name) const
{
    const int index = IndexOfName(name);
    return index < 0 ? std::wstring() : ValueFromIndex(index);
}

// Setting an empty value removes the entry, or does nothing if there is none. The separator comes
// from FNameValueSeparator.
void TStrings::SetValues(std::wstring_view name, const std::wstring& value)
{
    const int index = IndexOfName(name);
    const std::wstring pair = std::wstring(name) + FNameValueSeparator + value;
    if (value.empty()) {
        if (index >= 0)
            Delete(index);
    } else if (index < 0) {
        Add(pair);
    } else if (AddsInOrder()) {
        BeginUpdate();
        Delete(index);
        Add(pair);
        EndUpdate();
    } else {
        Put(index, pair);
    }
}

void TStrings::BeginUpdate()
{
    // SetUpdateState runs while the count is still 0, because TStringList::Changing fires only
    // then. Nested calls just raise the count.
    if (FUpdateCount == 0)
        SetUpdateState(true);
    ++FUpdateCount;
}

void TStrings::EndUpdate()
{
    // A surplus call is ignored, so the count cannot go negative.
    if (FUpdateCount == 0)
        return;
    // The count drops before the notice, because TStringList::Changed stays silent while it is
    // above 0.
    if (--FUpdateCount == 0)
        SetUpdateState(false);
}

void TStrings::SetUpdateState(bool Updating)
{
    (void)Updating;
}

void TStrings::LoadFromFile(const std::wstring& FileName)
{
    Handles::TFileHandle file(CreateFileW(FileName.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        throw SysUtils::EFOpenError(FileErrorText(L"Cannot open file", FileName, GetLastError()));
    LARGE_INTEGER size{};
    // Sizes are limited to 0x7FFFFFFF bytes, the largest length that fits the int parameters of
    // the conversion calls in Decode.
    if (!GetFileSizeEx(file.Get(), &size) || size.QuadPart > 0x7FFFFFFF)
        throw SysUtils::EFOpenError(FileErrorText(L"Cannot open file", FileName, GetLastError()));
    std::string bytes(static_cast<size_t>(size.QuadPart), '\0');
    DWORD read = 0;
    if (!bytes.empty() &&
        (!ReadFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) || read != bytes.size()))
        throw SysUtils::EReadError(FileErrorText(L"Cannot read file", FileName, GetLastError()));
    TTextEncoding encoding = TTextEncoding::teUTF8;
    bool hadBom = false;
    // The file is fully read and decoded before SetText clears the list, so a failure up to here
    // keeps the old items.
    const std::wstring text = Decode(bytes, encoding, hadBom);
    SetText(text);
    // Remembered after the text is in place; SaveToFile without an encoding then writes the same
    // format, including the byte order mark.
    FEncoding = encoding;
    FWriteBOM = hadBom;
}

void TStrings::SaveToFile(const std::wstring& FileName) const
{
    SaveToFile(FileName, FEncoding);
}

void TStrings::SaveToFile(const std::wstring& FileName, TTextEncoding Encoding) const
{
    // Encoding comes before CreateFileW, which empties an existing file, so an exception while
    // converting leaves the old file alone.
    const std::string bytes = Encode(Text(), Encoding, FWriteBOM);
    Handles::TFileHandle file(
        CreateFileW(FileName.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        throw SysUtils::EFCreateError(FileErrorText(L"Cannot create file", FileName, GetLastError()));
    DWORD written = 0;
    if (!bytes.empty() && (!WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
                           written != bytes.size()))
        throw SysUtils::EStreamError(FileErrorText(L"Cannot write file", FileName, GetLastError()));
}

void TStrings::Assign(TPersistent* Source)
{
    auto* other = dynamic_cast<TStrings*>(Source);
    // Null or an object that is not a string list is left to the base class.
    if (!other) {
        TPersistent::Assign(Source);
        return;
    }
    // Assigning a list to itself must stop here, as Clear would destroy the items about to be
    // copied.
    if (other == this)
        return;
    BeginUpdate();
    try {
        FDelimiter = other->FDelimiter;
        FQuoteChar = other->FQuoteChar;
        FNameValueSeparator = other->FNameValueSeparator;
        FStrictDelimiter = other->FStrictDelimiter;
        FLineBreak = other->FLineBreak;
        Clear();
        AddStrings(*other);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

// Compares strings exactly and in order: case counts even where CompareStrings ignores it, and
// attached objects are not compared.
bool TStrings::Equals(const TStrings& other) const
{
    if (Count() != other.Count())
        return false;
    for (int i = 0; i < Count(); ++i)
        if (Get(i) != other.Get(i))
            return false;
    return true;
}

// ---- TStringList -----------------------------------------------------------------------------

const Classes::TClassInfo& TStringList::StaticClassInfo()
{
    static const Classes::TClassInfo info =
        TClassInfoBuilder<TStringList>(L"TStringList", &TStrings::StaticClassInfo()).Build();
    return info;
}

TStringList::~TStringList()
{
    FOnChange = nullptr;
    FOnChanging = nullptr;
}

// Relies on IndexError throwing; callers go on to index the vector without further tests.
void TStringList::CheckIndex(int index) const
{
    if (index < 0 || index >= Count())
        IndexError(index);
}

// Fires outside an update bracket; inside one, the closing EndUpdate sends a single notice
// instead.
void TStringList::Changed()
{
    if (UpdateCount() == 0 && FOnChange)
        FOnChange(this);
}

void TStringList::Changing()
{
    if (UpdateCount() == 0 && FOnChanging)
        FOnChanging(this);
}

// Links the bracket to the events: opening the outermost update fires OnChanging, closing it fires
// OnChange.
void TStringList::SetUpdateState(bool Updating)
{
    if (Updating)
        Changing();
    else
        Changed();
}

int TStringList::CompareStrings(std::wstring_view S1, std::wstring_view S2) const
{
    return LocaleCompare(S1, S2, FCaseSensitive);
}

std::wstring TStringList::Get(int index) const
{
    CheckIndex(index);
    return FList[static_cast<size_t>(index)].FString;
}

TObject* TStringList::GetObject(int index) const
{
    CheckIndex(index);
    return FList[static_cast<size_t>(index)].FObject;
}

void TStringList::Put(int index, const std::wstring& S)
{
    // Replacing a string in place could break the order that Find depends on, so a sorted list
    // refuses it.
    if (FSorted)
        throw EListError(L"Operation not allowed on sorted list");
    CheckIndex(index);
    Changing();
    FList[static_cast<size_t>(index)].FString = S;
    Changed();
}

void TStringList::PutObject(int index, TObject* AObject)
{
    CheckIndex(index);
    Changing();
    FList[static_cast<size_t>(index)].FObject = AObject;
    Changed();
}

// Does not check the index or the sort order; AddObject and Insert must settle both beforehand.
void TStringList::InsertItem(int index, const std::wstring& S, TObject* AObject)
{
    Changing();
    FList.insert(FList.begin() + index, TItem{S, AObject});
    Changed();
}

int TStringList::Add(const std::wstring& S)
{
    return AddObject(S, nullptr);
}

// String and object go in together, so one add gives one pair of notices. An unsorted list appends
// and does not look at FDuplicates.
int TStringList::AddObject(const std::wstring& S, TObject* AObject)
{
    int index = Count();
    // Find sets index even when it finds nothing, to the place where the string belongs.
    if (FSorted && Find(S, index)) {
        switch (FDuplicates) {
        // The existing item stays as it is: the index returned is its own, and AObject is not
        // stored.
        case TDuplicates::dupIgnore:
            return index;
        case TDuplicates::dupError:
            throw EListError(L"String list does not allow duplicates");
        case TDuplicates::dupAccept:
            break;
        }
    }
    InsertItem(index, S, AObject);
    return index;
}

void TStringList::Insert(int index, const std::wstring& S)
{
    if (FSorted)
        throw EListError(L"Operation not allowed on sorted list");
    // An index equal to Count() is valid here and appends, unlike in CheckIndex.
    if (index < 0 || index > Count())
        IndexError(index);
    InsertItem(index, S, nullptr);
}

void TStringList::Delete(int index)
{
    CheckIndex(index);
    Changing();
    FList.erase(FList.begin() + index);
    Changed();
}

void TStringList::Clear()
{
    // Clearing an empty list fires no events.
    if (FList.empty())
        return;
    Changing();
    FList.clear();
    Changed();
}

void TStringList::Exchange(int index1, int index2)
{
    // Both indexes are checked before Changing, so a bad one throws without a notice having gone
    // out.
    CheckIndex(index1);
    CheckIndex(index2);
    Changing();
    std::swap(FList[static_cast<size_t>(index1)], FList[static_cast<size_t>(index2)]);
    Changed();
}

// Binary search that requires the list to be ordered by the current CompareStrings. The result in
// index is the first item not less than S, or Count() if there is none.
bool TStringList::Find(std::wstring_view S, int& index) const
{
    // The first of equal strings, so that an added duplicate goes before the others.
    int low = 0;
    int high = Count() - 1;
    bool found = false;
    while (low <= high) {
        const int middle = (low + high) / 2;
        const int order = CompareStrings(FList[static_cast<size_t>(middle)].FString, S);
        if (order < 0) {
            low = middle + 1;
        } else {
            // On a match the search goes on to the left. In b, b, d, looking for b hits index 1
            // and then 0, and ends with index 0. Looking for c ends with index 2 and found still
            // false, so c would go before d.
            high = middle - 1;
            if (order == 0)
                found = true;
        }
    }
    index = low;
    return found;
}

int TStringList::IndexOf(std::wstring_view S) const
{
    // Both ways answer the first match: a linear scan for an unsorted list, binary search for a
    // sorted one.
    if (!FSorted)
        return TStrings::IndexOf(S);
    int index = 0;
    return Find(S, index) ? index : -1;
}

void TStringList::Sort()
{
    if (FList.size() < 2)
        return;
    Changing();
    // The stable sort keeps equal strings in their previous order, and objects move along with
    // their strings.
    std::stable_sort(FList.begin(), FList.end(),
                     [this](const TItem& a, const TItem& b) { return CompareStrings(a.FString, b.FString) < 0; });
    Changed();
}

void TStringList::SetSorted(bool value)
{
    if (value == FSorted)
        return;
    // Sorting comes before the flag is set, so Find does not run its binary search on unordered
    // items. Switching the flag off keeps the present order.
    if (value)
        Sort();
    FSorted = value;
}

void TStringList::SetCaseSensitive(bool value)
{
    if (value == FCaseSensitive)
        return;
    // The new setting must be stored before sorting because CompareStrings reads it. A sorted list
    // needs the new order, or later searches could miss items.
    FCaseSensitive = value;
    if (FSorted)
        Sort();
}

} // namespace Cl::Strings
