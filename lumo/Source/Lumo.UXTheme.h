#pragma once
// The framework's own dark-mode opt-in: ordinal 135 of the theme library only, skipped under the
// design-time style. InitializeUnit runs in the start-up sequence after the utility library's
// opt-in (Tarn.Windows.ThemeApi); FinalizeUnit frees the module at shut-down.

#include "Tarn.Windows.ThemeApi.h"

namespace Lumo::UXTheme {

void InitializeUnit();
// The same start-up with a given version and library, for tests.
void InitializeUnit(const Tarn::Windows::ThemeApi::TWindowsVersion& Version,
                    const Tarn::Windows::ThemeApi::TThemeLibrary& Library);
void FinalizeUnit();

} // namespace Lumo::UXTheme
