/*
 * Resolves a dotted property path to the object owning its last name, then lets the run-time type
 * information read, write or classify that property. The three accessors share GetPropertyOwner,
 * which shortens the path it is given, so they pass a copy.
 */
#include "Lumo.Animation.Utils.h"

namespace Lumo::Animation::Utils {

using Cl::SysUtils::EPropertyError;

TObject* GetPropertyOwner(TObject* Obj, std::wstring& Path)
{
    TObject* current = Obj;
    // For "A.B.C" the loop follows A, then B, and leaves "C"; a path without dots returns Obj
    // itself. A null object is caught before the next name is looked up on it.
    for (auto dot = Path.find(L'.'); dot != std::wstring::npos; dot = Path.find(L'.')) {
        const std::wstring name = Path.substr(0, dot);
        if (!current)
            throw EPropertyError(L"Property " + name + L" has no object to belong to");
        current = Cl::TypInfo::GetObjectProp(*current, name);
        Path.erase(0, dot + 1);
    }
    if (!current)
        throw EPropertyError(L"Property " + Path + L" has no object to belong to");
    return current;
}

TTypeKind GetPropertyKind(TObject* Obj, const std::wstring& Path)
{
    std::wstring name = Path;
    TObject* owner = GetPropertyOwner(Obj, name);
    return Cl::TypInfo::PropType(*owner, name);
}

TPropValue GetPropertyValue(TObject* Obj, const std::wstring& Path)
{
    std::wstring name = Path;
    TObject* owner = GetPropertyOwner(Obj, name);
    return Cl::TypInfo::GetPropValue(*owner, name, false);
}

void SetPropertyValue(TObject* Obj, const std::wstring& Path, const TPropValue& Value)
{
    std::wstring name = Path;
    TObject* owner = GetPropertyOwner(Obj, name);
    Cl::TypInfo::SetPropValue(*owner, name, Value);
}

} // namespace Lumo::Animation::Utils
