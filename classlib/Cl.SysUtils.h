#pragma once
// Exceptions and the text and number helpers of the class library.

#include <cstdint>
#include <exception>
#include <initializer_list>
#include <string>
#include <string_view>

namespace Cl::SysUtils {

// UTF-16 <-> UTF-8, for std::exception::what() and for output to byte streams.
std::string Utf8FromWide(std::wstring_view text);
std::wstring WideFromUtf8(std::string_view text);

// The root of the class library's error hierarchy. Code that silences "the class library's
// errors" catches Exception, never std::exception, so that programming errors pass through.
class Exception : public std::exception {
public:
    explicit Exception(std::wstring message) : FMessage(std::move(message)), FUtf8(Utf8FromWide(FMessage)) {}
    const std::wstring& Message() const noexcept { return FMessage; }
    const char* what() const noexcept override { return FUtf8.c_str(); }

private:
    std::wstring FMessage;
    std::string FUtf8;
};

// One line per error class: each is a plain Exception with its own type.
#define CL_DECLARE_EXCEPTION(Name, Base)                                                                               \
    class Name : public Base {                                                                                         \
    public:                                                                                                            \
        using Base::Base;                                                                                              \
    };

CL_DECLARE_EXCEPTION(EAbort, Exception)
CL_DECLARE_EXCEPTION(EConvertError, Exception)
CL_DECLARE_EXCEPTION(EInOutError, Exception)
CL_DECLARE_EXCEPTION(EFileNotFoundException, EInOutError)
CL_DECLARE_EXCEPTION(EDirectoryNotFoundException, EInOutError)
CL_DECLARE_EXCEPTION(EPathTooLongException, EInOutError)
CL_DECLARE_EXCEPTION(EArgumentException, Exception)
CL_DECLARE_EXCEPTION(EListError, Exception)
CL_DECLARE_EXCEPTION(ERangeError, Exception)
CL_DECLARE_EXCEPTION(EInvalidOperation, Exception)
CL_DECLARE_EXCEPTION(EInvalidCast, Exception)
CL_DECLARE_EXCEPTION(EPropertyError, Exception)
CL_DECLARE_EXCEPTION(EPropertyConvertError, Exception)
CL_DECLARE_EXCEPTION(EComponentError, Exception)
CL_DECLARE_EXCEPTION(ERegistryException, Exception)
CL_DECLARE_EXCEPTION(EStreamError, Exception)
CL_DECLARE_EXCEPTION(EFCreateError, EStreamError)
CL_DECLARE_EXCEPTION(EFOpenError, EStreamError)
CL_DECLARE_EXCEPTION(EReadError, EStreamError)
CL_DECLARE_EXCEPTION(EThread, Exception)
CL_DECLARE_EXCEPTION(EOutOfResources, Exception)
CL_DECLARE_EXCEPTION(EInvalidGraphic, Exception)
CL_DECLARE_EXCEPTION(EInvalidGraphicOperation, Exception)

#undef CL_DECLARE_EXCEPTION

// A failed Win32 call: the message is the system's text for the code.
class EOSError : public Exception {
public:
    EOSError(std::wstring message, std::uint32_t errorCode) : Exception(std::move(message)), FErrorCode(errorCode) {}
    std::uint32_t ErrorCode() const noexcept { return FErrorCode; }

private:
    std::uint32_t FErrorCode;
};

// Raises EOSError for GetLastError() (or the given code) with the system's message text.
[[noreturn]] void RaiseLastOSError();
[[noreturn]] void RaiseLastOSError(std::uint32_t errorCode);
std::wstring SysErrorMessage(std::uint32_t errorCode);

// ---- Format ---------------------------------------------------------------------------------
// One argument of Format, as the class library's array of const holds it: an integer (signed or
// unsigned, 32 or 64 bits wide), a floating-point number, a text or a character. Texts are held
// by view: the arguments live for the whole Format call.
class TVarRec {
public:
    enum class TKind { vkInteger, vkFloat, vkString };

    TVarRec(int value) : FKind(TKind::vkInteger), FInteger(value) {}
    TVarRec(long value) : FKind(TKind::vkInteger), FInteger(value), FWide(sizeof(long) > 4) {}
    TVarRec(long long value) : FKind(TKind::vkInteger), FInteger(value), FWide(true) {}
    TVarRec(unsigned value) : FKind(TKind::vkInteger), FInteger(value), FUnsigned(true) {}
    TVarRec(unsigned long value)
        : FKind(TKind::vkInteger), FInteger(static_cast<std::int64_t>(value)), FUnsigned(true), FWide(sizeof(long) > 4)
    {
    }
    TVarRec(unsigned long long value)
        : FKind(TKind::vkInteger), FInteger(static_cast<std::int64_t>(value)), FUnsigned(true), FWide(true)
    {
    }
    TVarRec(double value) : FKind(TKind::vkFloat), FFloat(value) {}
    TVarRec(float value) : FKind(TKind::vkFloat), FFloat(value) {}
    TVarRec(const wchar_t* value) : FKind(TKind::vkString), FString(value ? value : L"") {}
    TVarRec(const std::wstring& value) : FKind(TKind::vkString), FString(value) {}
    TVarRec(std::wstring_view value) : FKind(TKind::vkString), FString(value) {}
    TVarRec(wchar_t value) : FKind(TKind::vkString), FChar(value), FIsChar(true) {}

    TKind Kind() const { return FKind; }
    std::int64_t Integer() const { return FInteger; }
    bool IsUnsigned() const { return FUnsigned; }
    bool IsWide() const { return FWide; }
    double Float() const { return FFloat; }
    std::wstring_view String() const { return FIsChar ? std::wstring_view(&FChar, 1) : FString; }

private:
    TKind FKind;
    std::int64_t FInteger = 0;
    bool FUnsigned = false;
    bool FWide = false; // 64 bits: %u and %x of a negative value wrap at 64 rather than 32 bits
    double FFloat = 0;
    std::wstring_view FString;
    wchar_t FChar = 0;
    bool FIsChar = false;
};

// The class library's Format: "%" [index ":"] ["-"] [width] ["." precision] type, where index,
// width and precision may be "*" (taken from the next argument) and the type is one of
//   d  decimal integer; precision = minimum digits, zero-padded
//   u  unsigned decimal integer (a negative value as its two's complement)
//   x  hexadecimal integer in capitals; precision = minimum digits
//   e  scientific, precision = significant digits (default 15): 1.23450000000000E+003
//   f  fixed, precision = decimals (default 2)
//   g  shortest of fixed and scientific, precision = significant digits (default 15)
//   n  fixed with thousands separators, precision = decimals (default 2)
//   s  text; precision = maximum characters
// in either case (%S = %s, %D = %d), and %% for a percent sign. Width pads with spaces on the left,
// or on the right after "-". Numbers always use "." and "," whatever the locale.
// EConvertError "Format '<format>' invalid or incompatible with argument" for a bad specifier or
// an argument of the wrong kind, "No argument for format '<format>'" when arguments run out.
std::wstring FormatArgs(std::wstring_view AFormat, const TVarRec* Args, size_t ArgCount);
inline std::wstring Format(std::wstring_view AFormat, std::initializer_list<TVarRec> Args)
{
    return FormatArgs(AFormat, Args.begin(), Args.size());
}
template <class... TArgs> std::wstring Format(std::wstring_view AFormat, const TArgs&... Args)
{
    const TVarRec list[] = {TVarRec(Args)..., TVarRec(0)};
    return FormatArgs(AFormat, list, sizeof...(TArgs));
}

// ---- Numbers and text -----------------------------------------------------------------------
std::wstring IntToStr(std::int32_t Value);
std::wstring IntToStr(std::int64_t Value);
std::wstring IntToHex(std::int64_t Value, int Digits);
// Decimal, or hexadecimal after "$", "0x" or "x", with an optional sign; leading blanks are
// skipped, nothing may follow. Hexadecimal may use the whole unsigned range ($FFFFFFFF is -1).
// EConvertError "'<text>' is not a valid integer value" otherwise or when out of range.
std::int32_t StrToInt(std::wstring_view S);
std::int64_t StrToInt64(std::wstring_view S);
std::int32_t StrToIntDef(std::wstring_view S, std::int32_t Default);
std::int64_t StrToInt64Def(std::wstring_view S, std::int64_t Default);
bool TryStrToInt(std::wstring_view S, std::int32_t& Value);
bool TryStrToInt64(std::wstring_view S, std::int64_t& Value);
// The %g form with 15 significant digits: 1.5, 0.1, 1E20, 1.5E-7, NAN, INF, -INF.
std::wstring FloatToStr(double Value);

// Remove characters up to ' ' (spaces and control characters).
std::wstring Trim(std::wstring_view S);
std::wstring TrimLeft(std::wstring_view S);
std::wstring TrimRight(std::wstring_view S);
// Letters A to Z only.
std::wstring UpperCase(std::wstring_view S);
std::wstring LowerCase(std::wstring_view S);
// Every letter, by the linguistic rules of the user's locale.
std::wstring AnsiUpperCase(std::wstring_view S);
std::wstring AnsiLowerCase(std::wstring_view S);
// Comparisons that ignore the case of A to Z only; CompareText is < 0, 0 or > 0.
int CompareText(std::wstring_view S1, std::wstring_view S2);
bool SameText(std::wstring_view S1, std::wstring_view S2);
// Comparisons that ignore case by the user's locale.
int AnsiCompareText(std::wstring_view S1, std::wstring_view S2);
bool AnsiSameText(std::wstring_view S1, std::wstring_view S2);

enum class TReplaceFlag { rfReplaceAll, rfIgnoreCase };
// Replaces the first (or with rfReplaceAll every) occurrence of OldPattern; with rfIgnoreCase
// occurrences are found by AnsiUpperCase.
std::wstring StringReplace(std::wstring_view S, std::wstring_view OldPattern, std::wstring_view NewPattern,
                           std::initializer_list<TReplaceFlag> Flags = {});

// ---- File names -----------------------------------------------------------------------------
// The delimiters are "\" and, for the drive, ":". "/" is an ordinary character here.
std::wstring IncludeTrailingPathDelimiter(std::wstring_view S);
// Removes one trailing "\".
std::wstring ExcludeTrailingPathDelimiter(std::wstring_view S);
// Up to and including the last "\" or ":".
std::wstring ExtractFilePath(std::wstring_view FileName);
// ExtractFilePath without its trailing "\" (unless that is the root of a drive).
std::wstring ExtractFileDir(std::wstring_view FileName);
std::wstring ExtractFileName(std::wstring_view FileName);
// The extension with its dot, or empty.
std::wstring ExtractFileExt(std::wstring_view FileName);
std::wstring ChangeFileExt(std::wstring_view FileName, std::wstring_view Extension);
// The full path: relative to the current folder, "." and ".." resolved, "/" turned into "\".
std::wstring ExpandFileName(std::wstring_view FileName);

} // namespace Cl::SysUtils
