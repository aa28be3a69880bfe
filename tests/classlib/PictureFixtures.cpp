/*
 * Looks fixtures up by name in a table compiled into the program, as a view of the table's bytes
 * or as a copy the caller may change, and writes bytes to scratch files for code that loads by
 * path.
 */
#include "PictureFixtures.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstddef>

namespace PictureFixtures {

namespace {

struct TFixtureFile {
    const wchar_t* Name;
    const unsigned char* Data;
    std::size_t Size;
};

#include "../fixtures/fixtures.inc"

} // namespace

std::span<const std::uint8_t> Fixture(const std::wstring& name)
{
    for (const TFixtureFile& file : FixtureFiles)
        if (name == file.Name)
            return {file.Data, file.Size};
    // This failure does not end the test, so the caller goes on with an empty span.
    ADD_FAILURE() << "no fixture " << std::string(name.begin(), name.end());
    return {};
}

std::vector<std::uint8_t> FixtureCopy(const std::wstring& name)
{
    const auto bytes = Fixture(name);
    return {bytes.begin(), bytes.end()};
}

std::wstring WriteScratchFile(const std::wstring& fileName, std::span<const std::uint8_t> bytes)
{
    wchar_t temp[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH, temp);
    const std::wstring folder = std::wstring(temp) + L"cl-picture-tests";
    CreateDirectoryW(folder.c_str(), nullptr);
    const std::wstring path = folder + L"\\" + fileName;
    // CREATE_ALWAYS empties a file left by an earlier run. With an empty span the caller just gets
    // an empty file and its path.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
    return path;
}

} // namespace PictureFixtures
