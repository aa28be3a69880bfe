#pragma once
// Exceptions and the text and number helpers of the class library.

#include <cstdint>
#include <exception>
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

} // namespace Cl::SysUtils
