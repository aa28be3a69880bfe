#include "Lumo.Classes.h"

#include "Cl.Math.h"
#include "Cl.TypInfo.h"

namespace Lumo::Classes {

using Cl::TypInfo::TClassInfoBuilder;
using Cl::TypInfo::TTypeKind;
using Cl::TypInfo::TTypeKinds;

// ---- FXPersistent, FXAssignPersistent, FXComponent ---------------------------------------------

const TClassInfo& FXPersistent::StaticClassInfo()
{
    static const TClassInfo info =
        TClassInfoBuilder<FXPersistent>(L"FXPersistent", &TPersistent::StaticClassInfo()).Build();
    return info;
}

const TClassInfo& FXAssignPersistent::StaticClassInfo()
{
    static const TClassInfo info =
        TClassInfoBuilder<FXAssignPersistent>(L"FXAssignPersistent", &FXPersistent::StaticClassInfo()).Build();
    return info;
}

void FXAssignPersistent::Assign(TPersistent* Source)
{
    auto* source = dynamic_cast<FXAssignPersistent*>(Source);
    if (!source) {
        TPersistent::Assign(Source);
        return;
    }
    TTypeKinds kinds;
    for (int kind = 0; kind <= static_cast<int>(TTypeKind::tkRecord); ++kind)
        if (static_cast<TTypeKind>(kind) != TTypeKind::tkMethod)
            kinds.Include(static_cast<TTypeKind>(kind));
    for (const auto* prop : Cl::TypInfo::GetPropList(source->ClassInfo(), kinds))
        Cl::TypInfo::SetPropValue(*this, prop->Name, Cl::TypInfo::GetPropValue(*source, prop->Name, true));
}

const TClassInfo& FXComponent::StaticClassInfo()
{
    static const TClassInfo info =
        TClassInfoBuilder<FXComponent>(L"FXComponent", &TComponent::StaticClassInfo()).Build();
    return info;
}

// ---- FXSideValues ------------------------------------------------------------------------------

const TClassInfo& FXSideValues::StaticClassInfo()
{
    using C = FXSideValues;
    static const TClassInfo info = TClassInfoBuilder<C>(L"FXSideValues", &FXPersistent::StaticClassInfo())
                                       .Integer(L"Top", &C::Top, &C::SetTop, 0)
                                       .Integer(L"Left", &C::Left, &C::SetLeft, 0)
                                       .Integer(L"Bottom", &C::Bottom, &C::SetBottom, 0)
                                       .Integer(L"Right", &C::Right, &C::SetRight, 0)
                                       .Integer(L"Around", &C::Around, &C::SetAround, 0)
                                       .Integer(L"Horizontal", &C::Horizontal, &C::SetHorizontal, 0)
                                       .Integer(L"Vertical", &C::Vertical, &C::SetVertical, 0)
                                       .Method(L"OnChange", &C::OnChange, &C::SetOnChange)
                                       .Build();
    return info;
}

void FXSideValues::SetValue(int& field, int value)
{
    if (field == value)
        return;
    field = value;
    Changed();
}

RECT FXSideValues::RectangleExpand(const RECT& ARect) const
{
    return RECT{ARect.left - AbsoluteLeft(), ARect.top - AbsoluteTop(), ARect.right + AbsoluteRight(),
                ARect.bottom + AbsoluteBottom()};
}

RECT FXSideValues::RectangleInflate(const RECT& ARect) const
{
    return RECT{ARect.left + AbsoluteLeft(), ARect.top + AbsoluteTop(), ARect.right - AbsoluteRight(),
                ARect.bottom - AbsoluteBottom()};
}

void FXSideValues::ScaleChanged(float Scaling)
{
    for (int* value : {&FLeft, &FTop, &FRight, &FBottom, &FAround, &FHorizontal, &FVertical})
        *value = static_cast<int>(Cl::Math::Trunc(static_cast<float>(*value) * Scaling));
    Changed();
}

void FXSideValues::Changed()
{
    if (FOnChange)
        FOnChange(this);
}

void FXSideValues::AssignTo(TPersistent* Dest)
{
    auto* dest = dynamic_cast<FXSideValues*>(Dest);
    if (!dest) {
        TPersistent::AssignTo(Dest);
        return;
    }
    dest->FLeft = FLeft;
    dest->FTop = FTop;
    dest->FRight = FRight;
    dest->FBottom = FBottom;
    dest->FAround = FAround;
    dest->FHorizontal = FHorizontal;
    dest->FVertical = FVertical;
    dest->Changed();
}

// ---- FXPointGeneric ----------------------------------------------------------------------------

const TClassInfo& FXPointGeneric::StaticClassInfo()
{
    static const TClassInfo info =
        TClassInfoBuilder<FXPointGeneric>(L"FXPointGeneric", &FXAssignPersistent::StaticClassInfo()).Build();
    return info;
}

POINT FXPointGeneric::GetPoint() const
{
    return POINT{GetX(), GetY()};
}

void FXPointGeneric::SetPoint(const POINT& Value)
{
    SetX(Value.x);
    SetY(Value.y);
}

} // namespace Lumo::Classes
