#pragma once
// Shared vocabulary of the Windows runtime integration units.

namespace Tarn::WindowsRT {

// A yes/no setting that may also be left to the operating system's default.
enum class TWinBoolean { WinDefault = 0, WinFalse = 1, WinTrue = 2 };

} // namespace Tarn::WindowsRT
