/*
 * Builds the type information of the shared persistent types and carries out their change
 * handling, assignment and icon drawing. Setters store a value and then call Changed, which raises
 * OnChange if a handler is set. Assignment takes two roads: FXAssignPersistent copies published
 * properties by name, while FXSideValues and FXIconSelect copy fields directly in AssignTo and
 * call the target's Changed once the fields are in place. FXIconSelect also hooks its own picture
 * and bitmap, so an edit made inside one of them reaches the same OnChange while that kind of icon
 * is selected.
 */
#include "Lumo.Classes.h"

#include "Cl.Math.h"
#include "Cl.TypInfo.h"
#include "Lumo.Graphics.h"
#include "Lumo.ThemeManager.h"

namespace Lumo::Classes {

using Cl::TypInfo::TClassInfoBuilder;
using Cl::TypInfo::TTypeKind;
using Cl::TypInfo::TTypeKinds;

// ---- FXPersistent, FXAssignPersistent, FXComponent ---------------------------------------------

const TClassInfo& FXPersistent::StaticClassInfo()
{
    // Built once, on the first call, and shared from then on. The parent's information is fetched
    // inside the initializer, so a base class is set up before the classes derived from it; the
    // other StaticClassInfo functions follow the same pattern.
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
    // The cast yields null for a null Source as well as for a foreign type, so both end up in
    // TPersistent::Assign.
    auto* source = dynamic_cast<FXAssignPersistent*>(Source);
    if (!source) {
        TPersistent::Assign(Source);
        return;
    }
    Cl::TypInfo::CopyPropertiesByName(*source, *this, Cl::TypInfo::TMissingProperty::Raise);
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

// Common path of the seven side setters; field refers to the member being set. An equal value
// returns before Changed, so a handler that writes the same value back does not start a loop. The
// value is stored before the notification, so the handler reads the new one.
void FXSideValues::SetValue(int& field, int value)
{
    if (field == value)
        return;
    field = value;
    Changed();
}

// Uses the absolute sides, so the shared extras count too: with Left 2, Horizontal 3 and Around 4
// the left edge moves by 9, from 100 to 91.
RECT FXSideValues::RectangleExpand(const RECT& ARect) const
{
    return RECT{ARect.left - AbsoluteLeft(), ARect.top - AbsoluteTop(), ARect.right + AbsoluteRight(),
                ARect.bottom + AbsoluteBottom()};
}

// Nothing is clamped: a rectangle from 0 to 10 with 6 on both sides comes back as left 6, right 4,
// so a caller with large paddings must expect right below left.
RECT FXSideValues::RectangleInflate(const RECT& ARect) const
{
    return RECT{ARect.left + AbsoluteLeft(), ARect.top + AbsoluteTop(), ARect.right - AbsoluteRight(),
                ARect.bottom - AbsoluteBottom()};
}

void FXSideValues::ScaleChanged(float Scaling)
{
    // The fields are written directly instead of through the setters, which would notify once per
    // value. Truncation loses fractions for good: 5 scaled by 1.5 gives 7, and 7 scaled back by
    // 1/1.5 gives 4.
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
    // Direct writes keep the target's handler from seeing a half-copied set. Owner and OnChange
    // stay the target's own, and Changed runs even if the values were equal before.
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

// Goes through the two virtual setters, X first, so a concrete form receives two separate updates
// and is briefly at the new X with the old Y.
void FXPointGeneric::SetPoint(const POINT& Value)
{
    SetX(Value.x);
    SetY(Value.y);
}

// ---- FXIconSelect ------------------------------------------------------------------------------

const Cl::TypInfo::TEnumInfo FXIconTypeInfo{L"FXIconType", {L"None", L"Image", L"BitMap", L"ImageList", L"SegoeIcon"}};

const TClassInfo& FXIconSelect::StaticClassInfo()
{
    using C = FXIconSelect;
    static const TClassInfo info =
        TClassInfoBuilder<C>(L"FXIconSelect", &FXPersistent::StaticClassInfo())
            .Boolean(L"Enabled", &C::Enabled, &C::SetEnabled, false)
            .Enumeration(L"IconType", FXIconTypeInfo, &C::IconType, &C::SetIconType, FXIconType::SegoeIcon)
            .Class(L"SelectPicture", Cl::Graphics::TPicture::StaticClassInfo(), &C::SelectPicture, &C::SetSelectPicture)
            .Class(L"SelectBitmap", Cl::Graphics::TBitmap::StaticClassInfo(), &C::SelectBitmap, &C::SetSelectBitmap)
            .String(L"SelectSegoe", &C::SelectSegoe, &C::SetSelectSegoe)
            .Integer(L"SelectImageIndex", &C::SelectImageIndex, &C::SetSelectImageIndex, -1)
            .Method(L"OnChange", &C::OnChange, &C::SetOnChange)
            .Build();
    return info;
}

FXIconSelect::FXIconSelect(TPersistent* AOwner) : FXPersistent(AOwner)
{
    SetIconType(FXIconType::None);
    // The kind that the first SetEnabled(true) brings up on a fresh object, as nothing has been
    // switched off yet.
    FActiveType = FXIconType::SegoeIcon;
    FPicture = std::make_unique<Cl::Graphics::TPicture>();
    // The hook dereferences FPicture, so the picture has to exist first; the same order holds for
    // the bitmap.
    HookPicture();
    FBitMap = std::make_unique<Cl::Graphics::TBitmap>();
    HookBitmap();
    FSegoeText = L"\uE734";
    FImageIndex = 0;
}

FXIconSelect::~FXIconSelect() = default;

void FXIconSelect::HookPicture()
{
    // The handler captures this, and the picture is owned by this object. The type is tested when
    // the event fires, not when the hook is set, so a later change of icon kind needs no new hook.
    FPicture->OnChange = [this](Cl::Classes::TObject*) {
        if (FType == FXIconType::Image)
            Changed();
    };
}

void FXIconSelect::HookBitmap()
{
    FBitMap->OnChange = [this](Cl::Classes::TObject*) {
        if (FType == FXIconType::BitMap)
            Changed();
    };
}

void FXIconSelect::Changed()
{
    if (FOnChange)
        FOnChange(this);
}

void FXIconSelect::SetEnabled(bool Value)
{
    // Besides saving a notification, this guards FActiveType: a second switch-off would store None
    // there, and the next switch-on would show nothing. In the normal course Image goes to None
    // with Image remembered, and back to Image.
    if (Value == Enabled())
        return;
    if (Value) {
        FType = FActiveType;
    } else {
        FActiveType = FType;
        FType = FXIconType::None;
    }
    Changed();
}

void FXIconSelect::SetIconType(FXIconType Value)
{
    if (FType == Value)
        return;
    FType = Value;
    Changed();
}

void FXIconSelect::SetSelectPicture(Cl::Graphics::TPicture* Value)
{
    // A newly made picture has no handler, so creating and hooking belong together.
    if (!FPicture) {
        FPicture = std::make_unique<Cl::Graphics::TPicture>();
        HookPicture();
    }
    FPicture->Assign(Value);
    if (FType == FXIconType::Image)
        Changed();
}

void FXIconSelect::SetSelectBitmap(Cl::Graphics::TBitmap* Value)
{
    if (!FBitMap) {
        FBitMap = std::make_unique<Cl::Graphics::TBitmap>();
        HookBitmap();
    }
    FBitMap->Assign(Value);
    if (FType == FXIconType::BitMap)
        Changed();
}

void FXIconSelect::SetSelectSegoe(const std::wstring& Value)
{
    FSegoeText = Value;
    // The text is stored whichever kind is selected, but listeners hear of it only while glyphs
    // are the icon shown.
    if (FType == FXIconType::SegoeIcon)
        Changed();
}

void FXIconSelect::SetSelectImageIndex(int Value)
{
    FImageIndex = Value;
    if (FType == FXIconType::ImageList)
        Changed();
}

// The kind has to be set before the switch: SetTo(Image, false) selects Image, then remembers it
// while turning off, so a later SetEnabled(true) shows the image. With None and true, the second
// step restores the remembered kind.
void FXIconSelect::SetTo(FXIconType AType, bool AEnabled)
{
    SetIconType(AType);
    SetEnabled(AEnabled);
}

void FXIconSelect::AssignTo(TPersistent* Destination)
{
    auto* dest = dynamic_cast<FXIconSelect*>(Destination);
    if (!dest) {
        TPersistent::AssignTo(Destination);
        return;
    }
    // Set before the graphics are assigned, because the target's picture and bitmap hooks compare
    // against this field when they fire.
    dest->FType = FType;
    dest->FPicture->Assign(FPicture.get());
    dest->FBitMap->Assign(FBitMap.get());
    dest->FSegoeText = FSegoeText;
    dest->FImageIndex = FImageIndex;
    dest->Changed();
}

void FXIconSelect::DrawIcon(Cl::Graphics::TCanvas* Canvas, const RECT& ARectangle)
{
    using Tarn::Graphics::TDrawMode;
    switch (FType) {
    case FXIconType::Image:
        // A picture object without a graphic, or with an empty one, draws nothing.
        if (FPicture->Graphic() && !FPicture->Graphic()->Empty())
            Graphics::DrawGraphicInRect(Canvas, ARectangle, FPicture->Graphic(), TDrawMode::CenterFit, 0);
        break;
    case FXIconType::BitMap:
        if (!FBitMap->Empty())
            Graphics::DrawGraphicInRect(Canvas, ARectangle, FBitMap.get(), TDrawMode::CenterFit, 0);
        break;
    case FXIconType::SegoeIcon: {
        if (FSegoeText.empty())
            break;
        Cl::Graphics::TFont saved;
        // The canvas font is borrowed: it is saved here and put back after the last glyph. Name
        // and height are what changes in between, so the colour is whatever the caller selected.
        saved.Assign(Canvas->Font());
        Canvas->Font()->SetName(ThemeManager::ThemeManager ? ThemeManager::ThemeManager->IconFont()
                                                           : std::wstring(L"Segoe MDL2 Assets"));
        // The height is fitted to the first glyph and used for the whole string, which keeps the
        // layers at one size so that they line up.
        Canvas->Font()->SetHeight(Graphics::GetFontHeightToFit(
            Canvas, FSegoeText.substr(0, 1), ARectangle.right - ARectangle.left, ARectangle.bottom - ARectangle.top));
        // Several glyphs are layered over each other to build one icon from its parts.
        for (wchar_t glyph : FSegoeText) {
            // A copy for each glyph, so every layer starts from the same rectangle.
            RECT rect = ARectangle;
            Canvas->TextRect(rect, std::wstring(1, glyph),
                             {Cl::Graphics::TTextFormats::tfCenter, Cl::Graphics::TTextFormats::tfSingleLine,
                              Cl::Graphics::TTextFormats::tfVerticalCenter});
        }
        Canvas->Font()->Assign(&saved);
        break;
    }
    case FXIconType::ImageList:
    case FXIconType::None:
        break;
    }
}

} // namespace Lumo::Classes
