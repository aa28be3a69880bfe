#pragma once
// Published properties addressed by a path: a dot-separated chain of names in which every name but
// the last is a class-typed property leading to the next object ("Margins.Left").

#include "Cl.Classes.h"
#include "Cl.TypInfo.h"

#include <string>

namespace Lumo::Animation::Utils {

using Cl::Classes::TObject;
using Cl::TypInfo::TPropValue;
using Cl::TypInfo::TTypeKind;

// The object that owns the last name of Path; Path is left holding that last name. Raises
// EPropertyError when a name on the way is missing or leads to no object.
TObject* GetPropertyOwner(TObject* Obj, std::wstring& Path);
TTypeKind GetPropertyKind(TObject* Obj, const std::wstring& Path);
// Enumerations and Booleans come back as their ordinals, not as names.
TPropValue GetPropertyValue(TObject* Obj, const std::wstring& Path);
void SetPropertyValue(TObject* Obj, const std::wstring& Path, const TPropValue& Value);

} // namespace Lumo::Animation::Utils
