/*
 * Turns values into text and back, and does the string and file name work around it. FormatArgs
 * walks a format string, takes its numbers and arguments through one running argument index, and
 * hands each value to an integer or float formatter; every rounded float passes through
 * RoundDigits. The integer readers all end in ParseInteger and differ in how they report a
 * failure: a bool, an EConvertError or a default. Case and comparison functions come in two kinds,
 * one that folds only a to z and one that asks the user's locale. File names are split purely as
 * text, and only ExpandFileName asks the system. Nothing is kept between calls.
 */
#include "Cl.SysUtils.h"

#include <windows.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace Cl::SysUtils {

// Converts in two passes: the first call only measures, the second fills a string of exactly that
// size. The length is passed explicitly, so embedded null characters survive and no terminator is
// counted.
std::string Utf8FromWide(std::wstring_view text)
{
    // The API treats a length of zero as an error, so empty input is answered here.
    if (text.empty())
        return {};
    const int size =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string result(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(), size, nullptr, nullptr);
    return result;
}

// Mirror of Utf8FromWide, with the same measure-then-fill passes. With flags of 0, malformed bytes
// do not make the call fail but come out as replacement characters.
std::wstring WideFromUtf8(std::string_view text)
{
    if (text.empty())
        return {};
    const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring result(static_cast<size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(), size);
    return result;
}

// Returns the system's text for the code without trailing blanks, line ends or periods, so callers
// can add their own punctuation. An unknown code gives an empty string.
std::wstring SysErrorMessage(std::uint32_t errorCode)
{
    wchar_t* buffer = nullptr;
    // With ALLOCATE_BUFFER the system allocates the text and stores its address in buffer, hence
    // the cast of a pointer to a pointer. IGNORE_INSERTS is needed because no insert arguments are
    // passed, and MAX_WIDTH_MASK drops the message's own soft line breaks.
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                            FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_MAX_WIDTH_MASK,
                                        nullptr, errorCode, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    // On failure buffer is still null and length is 0, which makes an empty message.
    std::wstring message(buffer ? buffer : L"", length);
    if (buffer)
        LocalFree(buffer);
    while (!message.empty() &&
           (message.back() == L' ' || message.back() == L'.' || message.back() == L'\r' || message.back() == L'\n'))
        message.pop_back();
    return message;
}

// Reads the thread's last error before doing anything else, since other API calls may overwrite
// it.
void RaiseLastOSError()
{
    RaiseLastOSError(GetLastError());
}

// Always throws. Code 5 with the text "Access is denied" gives "System Error.  Code: 5.", a line
// break and "Access is denied."; without a system text the first line stands alone.
void RaiseLastOSError(std::uint32_t errorCode)
{
    std::wstring message = L"System Error.  Code: " + std::to_wstring(errorCode) + L".";
    const std::wstring text = SysErrorMessage(errorCode);
    if (!text.empty())
        message += L"\r\n" + text + L".";
    throw EOSError(message, errorCode);
}

} // namespace Cl::SysUtils

// ---- Format and numbers ---------------------------------------------------------------------

namespace Cl::SysUtils {

namespace {

[[noreturn]] void FormatError(std::wstring_view AFormat)
{
    throw EConvertError(L"Format '" + std::wstring(AFormat) + L"' invalid or incompatible with argument");
}

[[noreturn]] void NoArgumentError(std::wstring_view AFormat)
{
    throw EConvertError(L"No argument for format '" + std::wstring(AFormat) + L"'");
}

// Widens byte by byte, which suits the plain ASCII digits it is given here. The step through
// unsigned char keeps a byte above 127 from being sign-extended.
std::wstring Widen(const char* text)
{
    std::wstring result;
    while (*text)
        result += static_cast<wchar_t>(static_cast<unsigned char>(*text++));
    return result;
}

// Writes digits from the end of the buffer backwards, lowest first. 24 characters hold the longest
// result for the bases used here, 20 decimal digits for the largest 64-bit value; a base below 8
// could need more.
std::wstring UnsignedToText(std::uint64_t value, unsigned base)
{
    static const wchar_t Digits[] = L"0123456789ABCDEF";
    wchar_t buffer[24];
    wchar_t* p = buffer + 24;
    // The test comes after the body so that 0 still yields one digit.
    do {
        *--p = Digits[value % base];
        value /= base;
    } while (value != 0);
    return std::wstring(p, buffer + 24);
}

// Gives the bits that %u and %x print. A negative argument that is neither unsigned nor wide is
// cut to 32 bits, so -1 prints as FFFFFFFF and not as sixteen F digits.
std::uint64_t UnsignedOf(const TVarRec& arg)
{
    const std::int64_t value = arg.Integer();
    if (arg.IsUnsigned() || value >= 0 || arg.IsWide())
        return static_cast<std::uint64_t>(value);
    return static_cast<std::uint32_t>(value); // a 32-bit integer's two's complement
}

// Pads on the left up to precision digits and never shortens. The comparison is made in int so
// that a precision of -1, meaning none, adds nothing.
std::wstring ZeroPad(std::wstring digits, int precision)
{
    if (precision > static_cast<int>(digits.size()))
        digits.insert(0, static_cast<size_t>(precision) - digits.size(), L'0');
    return digits;
}

// Rounds a digit string (no sign, no point) that carries guard digits after Keep digits: halves
// go away from zero, as the class library rounds. The guard digits come from the exact binary
// value, so a value just below a half (1.005 is 1.00499...) still rounds down. True when the
// carry ran out of digits ("999" became "000": one more leading 1 is needed).
bool RoundDigits(std::string& Digits, size_t Keep)
{
    // The first dropped digit alone decides: "12345" with Keep 3 looks at the 4 and gives "123",
    // while "12355" looks at the 5 and gives "124".
    const bool up = Keep < Digits.size() && Digits[Keep] >= '5';
    Digits.resize(Keep);
    if (!up)
        return false;
    // Carries leftwards through the nines: "1299" plus one turns both nines to 0 and stops at the
    // 2, giving "1300". The loop form lets the unsigned index reach 0 without wrapping.
    for (size_t i = Keep; i-- > 0;) {
        if (Digits[i] != '9') {
            ++Digits[i];
            return false;
        }
        Digits[i] = '0';
    }
    return true;
}

// Extra digits requested from snprintf beyond those kept, so that its own rounding happens far to
// the right of the digit RoundDigits looks at.
constexpr int GuardDigits = 20;

// The decimal digits of Value rounded to Precision significant digits, and the exponent of the
// first: Value = d1.d2d3... * 10^Exponent.
void SignificantDigits(double Value, int Precision, std::string& Digits, int& Exponent)
{
    // Callers limit Precision to 1..18, so at most 38 digits plus point and exponent are written
    // here.
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, "%.*e", Precision - 1 + GuardDigits, std::fabs(Value));
    Digits.clear();
    const char* p = buffer;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            Digits += *p;
    // p stands on the 'e', and atoi reads the signed exponent after it, such as "+05" or "-05".
    Exponent = *p == 'e' ? std::atoi(p + 1) : 0;
    // 9.996 at three digits leaves "000" with a carry. Putting 1 in front and dropping the last
    // zero gives "100", and the exponent goes from 0 to 1, that is 10.0.
    if (RoundDigits(Digits, static_cast<size_t>(Precision))) {
        Digits.insert(0, 1, '1');
        Digits.pop_back();
        ++Exponent;
    }
}

// Expects a value that is not finite. NaN is tested first because it compares false with
// everything and would otherwise come out as INF.
std::wstring SpecialFloat(double Value)
{
    if (std::isnan(Value))
        return L"NAN";
    return Value < 0 ? L"-INF" : L"INF";
}

// Shortest form with at most Precision significant digits: plain notation where it fits, otherwise
// an exponent without padding or plus sign. With 15 digits, 1e14 gives "100000000000000" and 1e15
// gives "1E15".
std::wstring GeneralFloat(double Value, int Precision)
{
    if (!std::isfinite(Value))
        return SpecialFloat(Value);
    // Zero has no leading significant digit to place; this also drops the sign of a negative zero.
    if (Value == 0)
        return L"0";
    if (Precision < 1)
        Precision = 1;
    if (Precision > 18)
        Precision = 18;
    std::string digits;
    int exponent;
    SignificantDigits(Value, Precision, digits, exponent);
    // Trailing zeros go, but one digit must stay because the code below reads digits[0].
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    std::wstring result = Value < 0 ? L"-" : L"";
    // Plain notation needs all integer digits to lie within Precision and a magnitude of at least
    // 0.00001; anything smaller is written with an exponent.
    if (exponent + 1 <= Precision && std::fabs(Value) >= 0.00001) {
        if (exponent < 0) {
            result += L"0.";
            // The exponent counts the zeros after the point: 0.00123 has exponent -3, so two zeros
            // precede "123".
            result.append(static_cast<size_t>(-exponent - 1), L'0');
            result += Widen(digits.c_str());
        } else {
            // Integer places past the stored digits are the zeros trimmed above: 1200 is held as
            // "12" with exponent 3 and gets two zeros back.
            for (int i = 0; i <= exponent; ++i)
                result +=
                    i < static_cast<int>(digits.size()) ? static_cast<wchar_t>(digits[static_cast<size_t>(i)]) : L'0';
            if (static_cast<int>(digits.size()) > exponent + 1) {
                result += L'.';
                result += Widen(digits.c_str() + exponent + 1);
            }
        }
        return result;
    }
    result += static_cast<wchar_t>(digits[0]);
    if (digits.size() > 1) {
        result += L'.';
        result += Widen(digits.c_str() + 1);
    }
    result += L'E';
    result += std::to_wstring(exponent);
    return result;
}

// Precision counts all significant digits, including the one before the point, and trailing zeros
// are kept. The exponent has a sign and at least three digits: 1234.5 with 5 digits gives
// "1.2345E+003".
std::wstring ScientificFloat(double Value, int Precision)
{
    if (!std::isfinite(Value))
        return SpecialFloat(Value);
    if (Precision < 1)
        Precision = 1;
    if (Precision > 18)
        Precision = 18;
    std::string digits;
    int exponent;
    SignificantDigits(Value, Precision, digits, exponent);
    std::wstring result = Value < 0 ? L"-" : L"";
    result += static_cast<wchar_t>(digits[0]);
    if (digits.size() > 1) {
        result += L'.';
        result += Widen(digits.c_str() + 1);
    }
    result += exponent < 0 ? L"E-" : L"E+";
    result += ZeroPad(std::to_wstring(exponent < 0 ? -exponent : exponent), 3);
    return result;
}

// Writes a fixed number of decimals, optionally with a comma between groups of three integer
// digits. Point and comma are fixed characters, not the locale's.
std::wstring FixedFloat(double Value, int Decimals, bool Thousands)
{
    if (!std::isfinite(Value))
        return SpecialFloat(Value);
    // This cap also bounds the buffer: a double has at most 309 integer digits, and 38 decimals
    // and the point still fit in 512.
    if (Decimals > 18)
        Decimals = 18;
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, "%.*f", Decimals + GuardDigits, std::fabs(Value));
    std::string digits;
    size_t integerDigits = 0;
    for (const char* p = buffer; *p; ++p) {
        // The count of digits collected before the point tells where to put it back. At least 20
        // decimals are requested, so a point is printed even when Decimals is 0.
        if (*p == '.')
            integerDigits = digits.size();
        else
            digits += *p;
    }
    // 99.5 with no decimals keeps "99", which rounds to "00" with a carry. The new leading 1 makes
    // "100" and adds an integer digit; unlike in SignificantDigits no zero is dropped, because the
    // number of decimals must stay.
    if (RoundDigits(digits, integerDigits + static_cast<size_t>(Decimals))) {
        digits.insert(0, 1, '1');
        ++integerDigits;
    }
    std::wstring text;
    for (size_t i = 0; i < integerDigits; ++i) {
        // Counts the digits still to come: for 1234567 the comma goes before index 1 (six left)
        // and index 4 (three left), giving "1,234,567".
        if (Thousands && i > 0 && (integerDigits - i) % 3 == 0)
            text += L',';
        text += static_cast<wchar_t>(digits[i]);
    }
    if (Decimals > 0) {
        text += L'.';
        text += Widen(digits.c_str() + integerDigits);
    }
    // A value that rounds to nothing is not negative.
    if (Value < 0 && digits.find_first_not_of('0') != std::string::npos)
        text.insert(0, 1, L'-');
    return text;
}

// Reads a decimal number or "*" (taking the next argument) at Pos; -1 when there is none.
int ReadNumber(std::wstring_view AFormat, size_t& Pos, const TVarRec* Args, size_t ArgCount, size_t& ArgIndex)
{
    // A star consumes an argument, so the value to be printed is the one after it. Only an integer
    // argument is accepted.
    if (Pos < AFormat.size() && AFormat[Pos] == L'*') {
        ++Pos;
        if (ArgIndex >= ArgCount)
            NoArgumentError(AFormat);
        const TVarRec& arg = Args[ArgIndex++];
        if (arg.Kind() != TVarRec::TKind::vkInteger)
            FormatError(AFormat);
        return static_cast<int>(arg.Integer());
    }
    if (Pos >= AFormat.size() || AFormat[Pos] < L'0' || AFormat[Pos] > L'9')
        return -1;
    int value = 0;
    while (Pos < AFormat.size() && AFormat[Pos] >= L'0' && AFormat[Pos] <= L'9') {
        value = value * 10 + (AFormat[Pos] - L'0');
        // Checked after every digit, which keeps the next multiplication within int.
        if (value > 100000)
            FormatError(AFormat);
        ++Pos;
    }
    return value;
}

// Accepts leading spaces, one sign and an optional $, x or 0x prefix for hexadecimal, then digits
// to the very end; a trailing space is an error. HexMax is the largest bit pattern of the target
// type.
bool ParseInteger(std::wstring_view S, std::int64_t Min, std::int64_t Max, std::uint64_t HexMax, std::int64_t& Value)
{
    size_t i = 0;
    while (i < S.size() && S[i] == L' ')
        ++i;
    bool negative = false;
    if (i < S.size() && (S[i] == L'-' || S[i] == L'+'))
        negative = S[i++] == L'-';
    unsigned base = 10;
    if (i < S.size() && S[i] == L'$') {
        base = 16;
        ++i;
    } else if (i < S.size() && (S[i] == L'x' || S[i] == L'X')) {
        base = 16;
        ++i;
    } else if (i + 1 < S.size() && S[i] == L'0' && (S[i + 1] == L'x' || S[i + 1] == L'X')) {
        base = 16;
        i += 2;
    }
    // A sign or prefix with no digits after it is not a number.
    if (i >= S.size())
        return false;
    std::uint64_t magnitude = 0;
    // A negative decimal may go one further than Max, so "-2147483648" is accepted for 32 bits
    // while "2147483648" is not.
    const std::uint64_t limit = base == 16 ? HexMax : static_cast<std::uint64_t>(Max) + (negative ? 1 : 0);
    for (; i < S.size(); ++i) {
        const wchar_t c = S[i];
        unsigned digit;
        if (c >= L'0' && c <= L'9')
            digit = static_cast<unsigned>(c - L'0');
        else if (base == 16 && c >= L'a' && c <= L'f')
            digit = static_cast<unsigned>(c - L'a' + 10);
        else if (base == 16 && c >= L'A' && c <= L'F')
            digit = static_cast<unsigned>(c - L'A' + 10);
        else
            return false;
        // Tests before multiplying, so magnitude cannot overflow. With limit 2147483647, a
        // magnitude of 214748364 and next digit 8, (limit - 8) / 10 is 214748363, which is less,
        // and the text is refused.
        if (magnitude > (limit - digit) / base)
            return false;
        magnitude = magnitude * base + digit;
    }
    if (base == 16) {
        // Hexadecimal fills the unsigned range of the type and reads back as its bit pattern.
        std::int64_t bits = static_cast<std::int64_t>(magnitude);
        // For the 32-bit type "$FFFFFFFF" becomes -1 here; the 64-bit readers pass a larger HexMax
        // and get 4294967295.
        if (HexMax == 0xFFFFFFFFu)
            bits = static_cast<std::int32_t>(static_cast<std::uint32_t>(magnitude));
        Value = negative ? static_cast<std::int64_t>(0 - static_cast<std::uint64_t>(bits)) : bits;
        // Negating the bit pattern can leave the range: "-$80000000" becomes 2147483648, too large
        // for 32 bits.
        return Value >= Min && Value <= Max;
    }
    // The subtraction is unsigned, so the most negative 64-bit value, whose magnitude has no
    // signed counterpart, is formed without overflow.
    Value = negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
    return true;
}

[[noreturn]] void IntegerError(std::wstring_view S)
{
    throw EConvertError(L"'" + std::wstring(S) + L"' is not a valid integer value");
}

} // namespace

// Each specifier reads % [index:] [-] [width] [.precision] type, and "%%" is a literal percent
// sign. Throws EConvertError for a malformed specifier, a missing argument or one of the wrong
// kind; unused arguments are ignored.
std::wstring FormatArgs(std::wstring_view AFormat, const TVarRec* Args, size_t ArgCount)
{
    std::wstring result;
    result.reserve(AFormat.size() + 16);
    size_t argIndex = 0;
    size_t pos = 0;
    while (pos < AFormat.size()) {
        const size_t percent = AFormat.find(L'%', pos);
        if (percent == std::wstring_view::npos) {
            result.append(AFormat.substr(pos));
            break;
        }
        result.append(AFormat.substr(pos, percent - pos));
        pos = percent + 1;
        if (pos >= AFormat.size())
            FormatError(AFormat);
        if (AFormat[pos] == L'%') {
            result += L'%';
            ++pos;
            continue;
        }
        // index ":"
        // A first number is the index when a colon follows it, else the width.
        int number = ReadNumber(AFormat, pos, Args, ArgCount, argIndex);
        if (pos < AFormat.size() && AFormat[pos] == L':') {
            // The index also moves the running position: after "%1:d" a plain "%d" takes argument
            // 2. A colon without a number means argument 0.
            argIndex = static_cast<size_t>(number < 0 ? 0 : number);
            ++pos;
            number = -1;
        }
        bool leftAlign = false;
        // A number already read without a colon is the width. A minus can only precede the width,
        // so it is looked for only when no number was found.
        int width = number;
        if (width < 0) {
            if (pos < AFormat.size() && AFormat[pos] == L'-') {
                leftAlign = true;
                ++pos;
            }
            width = ReadNumber(AFormat, pos, Args, ArgCount, argIndex);
        }
        int precision = -1;
        if (pos < AFormat.size() && AFormat[pos] == L'.') {
            ++pos;
            precision = ReadNumber(AFormat, pos, Args, ArgCount, argIndex);
            // A point with no number after it counts as precision 0, not as the default.
            if (precision < 0)
                precision = 0;
        }
        if (pos >= AFormat.size())
            FormatError(AFormat);
        // Type letters work in either case; %X and %x both print capital hexadecimal digits.
        const wchar_t type =
            static_cast<wchar_t>(AFormat[pos] >= L'A' && AFormat[pos] <= L'Z' ? AFormat[pos] + 32 : AFormat[pos]);
        ++pos;
        if (argIndex >= ArgCount)
            NoArgumentError(AFormat);
        const TVarRec& arg = Args[argIndex++];
        std::wstring text;
        switch (type) {
        case L'd':
            if (arg.Kind() != TVarRec::TKind::vkInteger)
                FormatError(AFormat);
            if (arg.IsUnsigned())
                text = ZeroPad(UnsignedToText(static_cast<std::uint64_t>(arg.Integer()), 10), precision);
            else {
                const std::int64_t value = arg.Integer();
                // Negates in unsigned arithmetic so that the lowest 64-bit value has a magnitude
                // too.
                const std::uint64_t magnitude =
                    value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
                text = ZeroPad(UnsignedToText(magnitude, 10), precision);
                // The sign goes on after the zeros and is not counted in the precision: "%.3d"
                // with -5 gives "-005".
                if (value < 0)
                    text.insert(0, 1, L'-');
            }
            break;
        case L'u':
        case L'x':
            if (arg.Kind() != TVarRec::TKind::vkInteger)
                FormatError(AFormat);
            text = ZeroPad(UnsignedToText(UnsignedOf(arg), type == L'x' ? 16 : 10), precision);
            break;
        case L'e':
        case L'f':
        case L'g':
        case L'n':
            if (arg.Kind() != TVarRec::TKind::vkFloat)
                FormatError(AFormat);
            // Precision means significant digits for e and g (15 by default), but decimals for f
            // and n (2 by default).
            if (type == L'e')
                text = ScientificFloat(arg.Float(), precision < 0 ? 15 : precision);
            else if (type == L'g')
                text = GeneralFloat(arg.Float(), precision < 0 ? 15 : precision);
            else
                text = FixedFloat(arg.Float(), precision < 0 ? 2 : precision, type == L'n');
            break;
        case L's':
            if (arg.Kind() != TVarRec::TKind::vkString)
                FormatError(AFormat);
            text = arg.String();
            // For strings the precision is a maximum length: "%.3s" with "abcdef" gives "abc".
            if (precision >= 0 && static_cast<size_t>(precision) < text.size())
                text.resize(static_cast<size_t>(precision));
            break;
        default:
            FormatError(AFormat);
        }
        // Width is a minimum: longer text is never cut. Padding uses spaces on the left unless a
        // minus was given.
        if (width > static_cast<int>(text.size())) {
            const size_t padding = static_cast<size_t>(width) - text.size();
            if (leftAlign)
                text.append(padding, L' ');
            else
                text.insert(0, padding, L' ');
        }
        result += text;
    }
    return result;
}

std::wstring IntToStr(std::int32_t Value)
{
    return std::to_wstring(Value);
}

std::wstring IntToStr(std::int64_t Value)
{
    return std::to_wstring(Value);
}

// Works on all 64 bits, so a negative value gives 16 digits whatever Digits says: -1 becomes
// sixteen F digits.
std::wstring IntToHex(std::int64_t Value, int Digits)
{
    return ZeroPad(UnsignedToText(static_cast<std::uint64_t>(Value), 16), Digits);
}

// Parses into a 64-bit local first, so Value is left untouched on failure.
bool TryStrToInt(std::wstring_view S, std::int32_t& Value)
{
    std::int64_t value;
    if (!ParseInteger(S, INT32_MIN, INT32_MAX, 0xFFFFFFFFu, value))
        return false;
    Value = static_cast<std::int32_t>(value);
    return true;
}

bool TryStrToInt64(std::wstring_view S, std::int64_t& Value)
{
    return ParseInteger(S, INT64_MIN, INT64_MAX, UINT64_MAX, Value);
}

std::int32_t StrToInt(std::wstring_view S)
{
    std::int32_t value;
    // IntegerError does not return, so value is set whenever the return below is reached.
    if (!TryStrToInt(S, value))
        IntegerError(S);
    return value;
}

std::int64_t StrToInt64(std::wstring_view S)
{
    std::int64_t value;
    if (!TryStrToInt64(S, value))
        IntegerError(S);
    return value;
}

// Default is returned for a number out of range as well as for malformed text.
std::int32_t StrToIntDef(std::wstring_view S, std::int32_t Default)
{
    std::int32_t value;
    return TryStrToInt(S, value) ? value : Default;
}

std::int64_t StrToInt64Def(std::wstring_view S, std::int64_t Default)
{
    std::int64_t value;
    return TryStrToInt64(S, value) ? value : Default;
}

// Fifteen significant digits hide the noise of binary fractions: 0.1 + 0.2 gives "0.3".
std::wstring FloatToStr(double Value)
{
    return GeneralFloat(Value, 15);
}

// ---- Text -----------------------------------------------------------------------------------

std::wstring TrimLeft(std::wstring_view S)
{
    size_t start = 0;
    while (start < S.size() && S[start] <= L' ')
        ++start;
    return std::wstring(S.substr(start));
}

std::wstring TrimRight(std::wstring_view S)
{
    size_t end = S.size();
    while (end > 0 && S[end - 1] <= L' ')
        --end;
    return std::wstring(S.substr(0, end));
}

// Strips control characters as well as spaces, as every character up to a space counts as blank.
// The end scan stops at start, so an all-blank string gives an empty result.
std::wstring Trim(std::wstring_view S)
{
    size_t start = 0, end = S.size();
    while (start < end && S[start] <= L' ')
        ++start;
    while (end > start && S[end - 1] <= L' ')
        --end;
    return std::wstring(S.substr(start, end - start));
}

// Changes only a to z; accented and other letters stay as they are. AnsiUpperCase handles those.
std::wstring UpperCase(std::wstring_view S)
{
    std::wstring result(S);
    for (wchar_t& c : result)
        if (c >= L'a' && c <= L'z')
            c = static_cast<wchar_t>(c - 32);
    return result;
}

std::wstring LowerCase(std::wstring_view S)
{
    std::wstring result(S);
    for (wchar_t& c : result)
        if (c >= L'A' && c <= L'Z')
            c = static_cast<wchar_t>(c + 32);
    return result;
}

namespace {

// Flags selects upper or lower case. The first call asks for the length, because a linguistic
// mapping need not keep it.
std::wstring MapCase(std::wstring_view S, DWORD Flags)
{
    if (S.empty())
        return {};
    const int length = LCMapStringEx(LOCALE_NAME_USER_DEFAULT, Flags | LCMAP_LINGUISTIC_CASING, S.data(),
                                     static_cast<int>(S.size()), nullptr, 0, nullptr, nullptr, 0);
    if (length <= 0) {
        // Without the locale's mapping the system's default one still covers every letter.
        std::wstring result(S);
        if (Flags & LCMAP_UPPERCASE)
            CharUpperBuffW(result.data(), static_cast<DWORD>(result.size()));
        else
            CharLowerBuffW(result.data(), static_cast<DWORD>(result.size()));
        return result;
    }
    std::wstring result(static_cast<size_t>(length), L'\0');
    LCMapStringEx(LOCALE_NAME_USER_DEFAULT, Flags | LCMAP_LINGUISTIC_CASING, S.data(), static_cast<int>(S.size()),
                  result.data(), length, nullptr, nullptr, 0);
    return result;
}

} // namespace

std::wstring AnsiUpperCase(std::wstring_view S)
{
    return MapCase(S, LCMAP_UPPERCASE);
}

std::wstring AnsiLowerCase(std::wstring_view S)
{
    return MapCase(S, LCMAP_LOWERCASE);
}

// Compares character codes after folding a to z to capitals, and only the sign of the result
// matters. When one string is a prefix of the other, the shorter comes first. The order does not
// depend on the locale.
int CompareText(std::wstring_view S1, std::wstring_view S2)
{
    const size_t length = S1.size() < S2.size() ? S1.size() : S2.size();
    for (size_t i = 0; i < length; ++i) {
        wchar_t a = S1[i], b = S2[i];
        if (a >= L'a' && a <= L'z')
            a = static_cast<wchar_t>(a - 32);
        if (b >= L'a' && b <= L'z')
            b = static_cast<wchar_t>(b - 32);
        if (a != b)
            return static_cast<int>(a) - static_cast<int>(b);
    }
    return static_cast<int>(S1.size()) - static_cast<int>(S2.size());
}

bool SameText(std::wstring_view S1, std::wstring_view S2)
{
    // Strings of different length can never be equal here, so the size test saves the scan.
    return S1.size() == S2.size() && CompareText(S1, S2) == 0;
}

// The API answers 1, 2 or 3 for less, equal or greater; subtracting CSTR_EQUAL (2) turns that into
// -1, 0 or 1.
int AnsiCompareText(std::wstring_view S1, std::wstring_view S2)
{
    return CompareStringEx(LOCALE_NAME_USER_DEFAULT, LINGUISTIC_IGNORECASE, S1.data(), static_cast<int>(S1.size()),
                           S2.data(), static_cast<int>(S2.size()), nullptr, nullptr, 0) -
           CSTR_EQUAL;
}

bool AnsiSameText(std::wstring_view S1, std::wstring_view S2)
{
    return AnsiCompareText(S1, S2) == 0;
}

// Replaces the first match, or all of them with rfReplaceAll. Inserted text is not searched again:
// replacing "aa" by "a" in "aaa" gives "aa".
std::wstring StringReplace(std::wstring_view S, std::wstring_view OldPattern, std::wstring_view NewPattern,
                           std::initializer_list<TReplaceFlag> Flags)
{
    bool all = false, ignoreCase = false;
    for (const TReplaceFlag flag : Flags) {
        all = all || flag == TReplaceFlag::rfReplaceAll;
        ignoreCase = ignoreCase || flag == TReplaceFlag::rfIgnoreCase;
    }
    // An empty pattern would match at every position without moving forward, and replacing all
    // would never end.
    if (OldPattern.empty())
        return std::wstring(S);
    // The search runs on an upper-cased copy, while the pieces kept are cut from S at the same
    // positions and so retain their letter case.
    const std::wstring searchIn = ignoreCase ? AnsiUpperCase(S) : std::wstring(S);
    const std::wstring pattern = ignoreCase ? AnsiUpperCase(OldPattern) : std::wstring(OldPattern);
    if (searchIn.size() != S.size())
        return std::wstring(S); // a case mapping that changes lengths leaves no positions to trust
    std::wstring result;
    size_t pos = 0;
    for (;;) {
        const size_t found = searchIn.find(pattern, pos);
        if (found == std::wstring::npos)
            break;
        result.append(S.substr(pos, found - pos));
        result.append(NewPattern);
        pos = found + pattern.size();
        if (!all)
            break;
    }
    result.append(S.substr(pos));
    return result;
}

// ---- File names -----------------------------------------------------------------------------

namespace {

size_t LastDelimiter(std::wstring_view Delimiters, std::wstring_view S)
{
    return S.find_last_of(Delimiters);
}

} // namespace

// Adds a backslash only when there is none at the end. An empty name becomes a single backslash,
// the root of the current drive.
std::wstring IncludeTrailingPathDelimiter(std::wstring_view S)
{
    std::wstring result(S);
    if (result.empty() || result.back() != L'\\')
        result += L'\\';
    return result;
}

// Removes one backslash at most, even from a root: "C:\" becomes "C:".
std::wstring ExcludeTrailingPathDelimiter(std::wstring_view S)
{
    std::wstring result(S);
    if (!result.empty() && result.back() == L'\\')
        result.pop_back();
    return result;
}

// Keeps the delimiter, so this result followed by ExtractFileName gives the whole name again.
// Backslash and colon delimit: "C:a.txt" gives "C:". A forward slash does not.
std::wstring ExtractFilePath(std::wstring_view FileName)
{
    const size_t i = LastDelimiter(L"\\:", FileName);
    return i == std::wstring_view::npos ? std::wstring() : std::wstring(FileName.substr(0, i + 1));
}

// Like ExtractFilePath but without the final backslash, except where dropping it would change the
// meaning: "C:\dir\a.txt" gives "C:\dir", while "C:\a.txt" gives "C:\".
std::wstring ExtractFileDir(std::wstring_view FileName)
{
    size_t i = LastDelimiter(L"\\:", FileName);
    if (i == std::wstring_view::npos)
        return {};
    // Keep the backslash of "C:\" and the delimiter run of "\\" (a network name's start).
    if (i > 0 && FileName[i] == L'\\' && FileName[i - 1] != L':' && FileName[i - 1] != L'\\')
        return std::wstring(FileName.substr(0, i));
    return std::wstring(FileName.substr(0, i + 1));
}

std::wstring ExtractFileName(std::wstring_view FileName)
{
    const size_t i = LastDelimiter(L"\\:", FileName);
    return std::wstring(i == std::wstring_view::npos ? FileName : FileName.substr(i + 1));
}

// Returns the extension with its dot. Searching for path delimiters too keeps a dot in a directory
// name from counting: "a.b\c" has no extension, while "x.tar.gz" gives ".gz".
std::wstring ExtractFileExt(std::wstring_view FileName)
{
    const size_t i = LastDelimiter(L".\\:", FileName);
    if (i == std::wstring_view::npos || FileName[i] != L'.')
        return {};
    return std::wstring(FileName.substr(i));
}

// Extension must bring its own dot; an empty one removes the extension. A name without one gets
// Extension appended.
std::wstring ChangeFileExt(std::wstring_view FileName, std::wstring_view Extension)
{
    size_t i = LastDelimiter(L".\\:", FileName);
    if (i == std::wstring_view::npos || FileName[i] != L'.')
        i = FileName.size();
    return std::wstring(FileName.substr(0, i)) + std::wstring(Extension);
}

// Completes a relative name from the current directory without checking that the file exists. If
// the system refuses the name, it is returned unchanged.
std::wstring ExpandFileName(std::wstring_view FileName)
{
    if (FileName.empty())
        return {};
    const std::wstring name(FileName);
    std::wstring full(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetFullPathNameW(name.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
        if (length == 0)
            return name;
        // On success the length excludes the terminator and is below the buffer size; otherwise it
        // is the size needed, terminator included. The loop then retries with that size, and again
        // if the current directory has grown meanwhile.
        if (length < full.size()) {
            full.resize(length);
            return full;
        }
        full.resize(length);
    }
}

} // namespace Cl::SysUtils
