#pragma once
// Persistent building blocks the control base and the controls share: an owner back reference,
// the copy-by-property-name assignment, side values for paddings and margins, and the abstract
// point over two virtual coordinates.

#include "Cl.Classes.h"
#include "Cl.Graphics.h"

#include <windows.h>

#include <memory>
#include <string>

namespace Lumo::Classes {

using Cl::Classes::TComponent;
using Cl::Classes::TNotifyEvent;
using Cl::Classes::TPersistent;
using Cl::TypInfo::TClassInfo;

class FXPersistent : public TPersistent {
public:
    explicit FXPersistent(TPersistent* AOwner = nullptr) : Owner(AOwner) {}

    static const TClassInfo& StaticClassInfo();
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    TPersistent* GetOwner() override { return Owner; }

    // Back reference to the object this one belongs to; not owned.
    TPersistent* Owner = nullptr;
};

class FXAssignPersistent : public FXPersistent {
public:
    using FXPersistent::FXPersistent;

    static const TClassInfo& StaticClassInfo();
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

    // Copies every published property of the source by name; a property this object lacks is the
    // class library's property error.
    void Assign(TPersistent* Source) override;
};

class FXComponent : public TComponent {
public:
    explicit FXComponent(TComponent* AOwner) : TComponent(AOwner) {}

    static const TClassInfo& StaticClassInfo();
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
};

// Four sides plus extras that count on several sides: Around on all four, Horizontal on left and
// right, Vertical on top and bottom.
class FXSideValues : public FXPersistent {
public:
    explicit FXSideValues(TPersistent* AOwner = nullptr) : FXPersistent(AOwner) {}

    static const TClassInfo& StaticClassInfo();
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

    int Left() const { return FLeft; }
    int Top() const { return FTop; }
    int Right() const { return FRight; }
    int Bottom() const { return FBottom; }
    int Around() const { return FAround; }
    int Horizontal() const { return FHorizontal; }
    int Vertical() const { return FVertical; }
    void SetLeft(int Value) { SetValue(FLeft, Value); }
    void SetTop(int Value) { SetValue(FTop, Value); }
    void SetRight(int Value) { SetValue(FRight, Value); }
    void SetBottom(int Value) { SetValue(FBottom, Value); }
    void SetAround(int Value) { SetValue(FAround, Value); }
    void SetHorizontal(int Value) { SetValue(FHorizontal, Value); }
    void SetVertical(int Value) { SetValue(FVertical, Value); }
    const TNotifyEvent& OnChange() const { return FOnChange; }
    void SetOnChange(TNotifyEvent Value) { FOnChange = std::move(Value); }

    int AbsoluteLeft() const { return FLeft + FHorizontal + FAround; }
    int AbsoluteTop() const { return FTop + FVertical + FAround; }
    int AbsoluteRight() const { return FRight + FHorizontal + FAround; }
    int AbsoluteBottom() const { return FBottom + FVertical + FAround; }
    int AbsoluteHorizontal() const { return FLeft + FRight + FHorizontal + FAround; }
    int AbsoluteVertical() const { return FTop + FBottom + FVertical + FAround; }

    // ARect grown outwards by the four absolute sides.
    RECT RectangleExpand(const RECT& ARect) const;
    // ARect shrunk inwards by them: the content inside a padding.
    RECT RectangleInflate(const RECT& ARect) const;

    // Every value scaled (truncated toward zero), then one change notification.
    void ScaleChanged(float Scaling);

    virtual void Changed();

protected:
    void AssignTo(TPersistent* Dest) override;

private:
    void SetValue(int& field, int value);

    int FLeft = 0;
    int FTop = 0;
    int FRight = 0;
    int FBottom = 0;
    int FAround = 0;
    int FHorizontal = 0;
    int FVertical = 0;
    TNotifyEvent FOnChange;
};

// A point over two virtual coordinates; the concrete forms map them to a control's size or position.
class FXPointGeneric : public FXAssignPersistent {
public:
    using FXAssignPersistent::FXAssignPersistent;

    static const TClassInfo& StaticClassInfo();
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

    virtual POINT GetPoint() const;
    virtual void SetPoint(const POINT& Value);

    virtual int GetX() const = 0;
    virtual int GetY() const = 0;
    virtual void SetX(int Value) = 0;
    virtual void SetY(int Value) = 0;
};

// Which icon a control shows.
enum class FXIconType { None = 0, Image = 1, BitMap = 2, ImageList = 3, SegoeIcon = 4 };
extern const Cl::TypInfo::TEnumInfo FXIconTypeInfo;

// The icon a control shows: nothing, a picture, a bitmap, an image-list index or glyphs of the icon
// font. Switching it off remembers the kind, so switching it on again brings the same icon back.
class FXIconSelect : public FXPersistent {
public:
    explicit FXIconSelect(TPersistent* AOwner = nullptr);
    ~FXIconSelect() override;

    static const TClassInfo& StaticClassInfo();
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

    bool Enabled() const { return FType != FXIconType::None; }
    void SetEnabled(bool Value);
    FXIconType IconType() const { return FType; }
    void SetIconType(FXIconType Value);
    Cl::Graphics::TPicture* SelectPicture() const { return FPicture.get(); }
    void SetSelectPicture(Cl::Graphics::TPicture* Value);
    Cl::Graphics::TBitmap* SelectBitmap() const { return FBitMap.get(); }
    void SetSelectBitmap(Cl::Graphics::TBitmap* Value);
    const std::wstring& SelectSegoe() const { return FSegoeText; }
    void SetSelectSegoe(const std::wstring& Value);
    int SelectImageIndex() const { return FImageIndex; }
    void SetSelectImageIndex(int Value);
    const TNotifyEvent& OnChange() const { return FOnChange; }
    void SetOnChange(TNotifyEvent Value) { FOnChange = std::move(Value); }

    void SetTo(FXIconType AType, bool AEnabled);
    // Draws the icon into ARectangle; image-list icons are drawn by the control that owns the list.
    void DrawIcon(Cl::Graphics::TCanvas* Canvas, const RECT& ARectangle);

protected:
    void AssignTo(TPersistent* Destination) override;

private:
    void Changed();
    void HookPicture();
    void HookBitmap();

    FXIconType FType = FXIconType::None;
    std::unique_ptr<Cl::Graphics::TPicture> FPicture;
    std::unique_ptr<Cl::Graphics::TBitmap> FBitMap;
    std::wstring FSegoeText;
    int FImageIndex = 0;
    FXIconType FActiveType = FXIconType::SegoeIcon;
    TNotifyEvent FOnChange;
};

} // namespace Lumo::Classes
