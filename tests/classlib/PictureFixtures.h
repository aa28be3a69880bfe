#pragma once
// The picture fixtures of tests/fixtures, compiled into the test program (the prefix cannot see the
// source tree).

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace PictureFixtures {

// A fixture by its path below tests/fixtures ("png/rgba8.png"); fails the test when missing.
std::span<const std::uint8_t> Fixture(const std::wstring& name);
std::vector<std::uint8_t> FixtureCopy(const std::wstring& name);
// Writes bytes into a scratch folder of the prefix's temporary folder and answers the path.
std::wstring WriteScratchFile(const std::wstring& fileName, std::span<const std::uint8_t> bytes);

} // namespace PictureFixtures
