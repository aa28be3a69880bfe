#pragma once
// Lists of strings: the abstract TStrings (text, delimited text, name=value pairs, files) and the
// concrete TStringList (optionally sorted, with a duplicates rule).

#include "Cl.Classes.h"

#include <string>
#include <string_view>
#include <vector>

namespace Cl::Strings {

using Classes::TNotifyEvent;
using Classes::TObject;
using Classes::TPersistent;

enum class TDuplicates { dupIgnore, dupAccept, dupError };

// How a file's text is stored. Loading detects a byte-order mark; a file without one is read as
// UTF-8 when it is valid UTF-8 and in the system's ANSI code page otherwise.
enum class TTextEncoding { teANSI, teUTF8, teUTF16LE, teUTF16BE };

class TStrings : public TPersistent {
public:
    static const Classes::TClassInfo& StaticClassInfo();
    const Classes::TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

    virtual int Count() const = 0;
    // EListError "List index out of bounds (n)" outside 0..Count-1.
    std::wstring Strings(int index) const { return Get(index); }
    void SetStrings(int index, const std::wstring& value) { Put(index, value); }
    // Associated objects, not owned.
    TObject* Objects(int index) const { return GetObject(index); }
    void SetObjects(int index, TObject* value) { PutObject(index, value); }

    virtual int Add(const std::wstring& S);
    virtual int AddObject(const std::wstring& S, TObject* AObject);
    void AddStrings(const TStrings& Strings);
    virtual void Insert(int index, const std::wstring& S) = 0;
    virtual void Delete(int index) = 0;
    virtual void Clear() = 0;
    virtual void Exchange(int index1, int index2);
    // First index of S (compared as the list compares), or -1.
    virtual int IndexOf(std::wstring_view S) const;
    int IndexOfObject(const TObject* AObject) const;

    // Every string followed by LineBreak; setting splits at CR, LF and CR LF.
    std::wstring Text() const;
    void SetText(std::wstring_view value);
    // Strings separated by Delimiter; a string holding a space, control character, the delimiter or
    // the quote character (and, without StrictDelimiter, any character up to a space) is quoted,
    // with quote characters inside doubled.
    std::wstring DelimitedText() const;
    void SetDelimitedText(std::wstring_view value);
    // DelimitedText with ',' and '"', whatever Delimiter and QuoteChar are.
    std::wstring CommaText() const;
    void SetCommaText(std::wstring_view value);

    wchar_t Delimiter() const { return FDelimiter; }
    void SetDelimiter(wchar_t value) { FDelimiter = value; }
    wchar_t QuoteChar() const { return FQuoteChar; }
    void SetQuoteChar(wchar_t value) { FQuoteChar = value; }
    bool StrictDelimiter() const { return FStrictDelimiter; }
    void SetStrictDelimiter(bool value) { FStrictDelimiter = value; }
    const std::wstring& LineBreak() const { return FLineBreak; }
    void SetLineBreak(std::wstring value) { FLineBreak = std::move(value); }

    // name=value pairs: Names(i) is the part before the first NameValueSeparator ("" without one).
    wchar_t NameValueSeparator() const { return FNameValueSeparator; }
    void SetNameValueSeparator(wchar_t value) { FNameValueSeparator = value; }
    std::wstring Names(int index) const;
    std::wstring ValueFromIndex(int index) const;
    // The value of the first pair with that name (names compare as the list compares); "" if none.
    std::wstring Values(std::wstring_view name) const;
    // Replaces the first pair with that name (in its place, or in order in a sorted list) or adds
    // one; an empty value removes the pair.
    void SetValues(std::wstring_view name, const std::wstring& value);
    int IndexOfName(std::wstring_view name) const;

    // Changes made between BeginUpdate and the matching EndUpdate raise OnChange once, at the end.
    void BeginUpdate();
    void EndUpdate();
    int UpdateCount() const { return FUpdateCount; }

    // EFOpenError when the file cannot be read; the list is left as it was.
    void LoadFromFile(const std::wstring& FileName);
    // EFCreateError when the file cannot be written. Without an encoding the one the list was last
    // loaded with is used (UTF-8 for a list never loaded); UTF-8 and UTF-16 are written with a
    // byte-order mark.
    void SaveToFile(const std::wstring& FileName) const;
    void SaveToFile(const std::wstring& FileName, TTextEncoding Encoding) const;
    TTextEncoding Encoding() const { return FEncoding; }
    // Loading sets it to whether the file had a byte-order mark, so a file is saved the way it came.
    bool WriteBOM() const { return FWriteBOM; }
    void SetWriteBOM(bool value) { FWriteBOM = value; }

    // From any other string list: its strings and objects replace this list's.
    void Assign(TPersistent* Source) override;
    bool Equals(const TStrings& other) const;

protected:
    virtual std::wstring Get(int index) const = 0;
    virtual void Put(int index, const std::wstring& S);
    virtual TObject* GetObject(int index) const;
    virtual void PutObject(int index, TObject* AObject);
    // -1, 0 or 1; the base compares without regard to letter case, as the user's locale orders.
    virtual int CompareStrings(std::wstring_view S1, std::wstring_view S2) const;
    // Called when BeginUpdate/EndUpdate cross zero.
    virtual void SetUpdateState(bool Updating);
    [[noreturn]] void IndexError(int index) const;
    // Whether Add places strings in order (then an insert at a chosen index is not allowed).
    virtual bool AddsInOrder() const { return false; }

private:
    wchar_t FDelimiter = L',';
    wchar_t FQuoteChar = L'"';
    wchar_t FNameValueSeparator = L'=';
    bool FStrictDelimiter = false;
    std::wstring FLineBreak = L"\r\n";
    int FUpdateCount = 0;
    TTextEncoding FEncoding = TTextEncoding::teUTF8;
    bool FWriteBOM = true;
};

class TStringList : public TStrings {
public:
    TStringList() = default;
    ~TStringList() override;

    static const Classes::TClassInfo& StaticClassInfo();
    const Classes::TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

    int Count() const override { return static_cast<int>(FList.size()); }
    // In a sorted list the string goes to its place; the Duplicates rule decides about an equal one
    // (dupIgnore returns the existing index, dupError raises EListError).
    int Add(const std::wstring& S) override;
    int AddObject(const std::wstring& S, TObject* AObject) override;
    // EListError on a sorted list.
    void Insert(int index, const std::wstring& S) override;
    void Delete(int index) override;
    void Clear() override;
    void Exchange(int index1, int index2) override;
    int IndexOf(std::wstring_view S) const override;
    // Binary search of a sorted list: true when found; index is where S is or would go.
    bool Find(std::wstring_view S, int& index) const;
    void Sort();

    bool Sorted() const { return FSorted; }
    void SetSorted(bool value);
    TDuplicates Duplicates() const { return FDuplicates; }
    void SetDuplicates(TDuplicates value) { FDuplicates = value; }
    bool CaseSensitive() const { return FCaseSensitive; }
    void SetCaseSensitive(bool value);

    const TNotifyEvent& OnChange() const { return FOnChange; }
    void SetOnChange(TNotifyEvent value) { FOnChange = std::move(value); }
    const TNotifyEvent& OnChanging() const { return FOnChanging; }
    void SetOnChanging(TNotifyEvent value) { FOnChanging = std::move(value); }

protected:
    std::wstring Get(int index) const override;
    void Put(int index, const std::wstring& S) override;
    TObject* GetObject(int index) const override;
    void PutObject(int index, TObject* AObject) override;
    int CompareStrings(std::wstring_view S1, std::wstring_view S2) const override;
    void SetUpdateState(bool Updating) override;
    bool AddsInOrder() const override { return FSorted; }
    virtual void Changed();
    virtual void Changing();

private:
    struct TItem {
        std::wstring FString;
        TObject* FObject = nullptr;
    };
    void InsertItem(int index, const std::wstring& S, TObject* AObject);
    void CheckIndex(int index) const;

    std::vector<TItem> FList;
    TDuplicates FDuplicates = TDuplicates::dupIgnore;
    bool FSorted = false;
    bool FCaseSensitive = false;
    TNotifyEvent FOnChange;
    TNotifyEvent FOnChanging;
};

} // namespace Cl::Strings
