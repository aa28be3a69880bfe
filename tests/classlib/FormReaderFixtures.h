/*
 * Declares objects whose contents a test can compare with the description they were read from. The
 * virtual ClassInfo leads from an object to the table of its actual class, and the reader sets
 * values through the setters listed there. Lifetime and nesting are separate: the owner passed to
 * the constructor is responsible for freeing a component, while FParent and FChildren are plain
 * pointers kept in step by SetParentComponent and the destructor. Fonts, fills, pictures, lines
 * and buttons belong to their control and live as long as it does.
 */
#pragma once
// Small components for the form reader's tests: controls that nest in parents, with a published
// property of every kind, a timer without a parent, and forms with published handlers.

#include "Cl.Classes.h"
#include "Cl.Collections.h"
#include "Cl.Graphics.h"
#include "Cl.Strings.h"
#include "Cl.TypInfo.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace FormTest {

using Cl::Classes::TComponent;
using Cl::Classes::TComponentState;
using Cl::Classes::TNotifyEvent;
using Cl::Classes::TObject;
using Cl::Classes::TPersistent;
using Cl::TypInfo::TClassInfo;

enum class TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };
enum class TAnchorKind { akLeft, akTop, akRight, akBottom };
using TAnchors = Cl::TSet<TAnchorKind>;
enum class TFontStyle { fsBold, fsItalic, fsUnderline };
using TFontStyles = Cl::TSet<TFontStyle>;
using TResizeEvent = std::function<void(TObject* Sender, int& NewWidth)>;

// Names of components in the order their Loaded ran, across one test.
std::vector<std::wstring>& LoadedOrder();
// Registers the creatable classes below (once).
void RegisterTestClasses();

// The innermost object of a path three names deep: Font, Shadow, Offset.
class TShadow : public TPersistent {
public:
    static const TClassInfo& StaticClassInfo();
    // Virtual, so an object held by a base pointer still reports its own class. A derived class
    // without this override would pass for its base and lose the properties it adds.
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    int Offset() const { return FOffset; }
    void SetOffset(int value) { FOffset = value; }

private:
    int FOffset = 0;
};

class TTestFont : public TPersistent {
public:
    static const TClassInfo& StaticClassInfo();
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    const std::wstring& Name() const { return FName; }
    void SetName(const std::wstring& value) { FName = value; }
    int Height() const { return FHeight; }
    void SetHeight(int value) { FHeight = value; }
    TFontStyles Style() const { return FStyle; }
    void SetStyle(TFontStyles value) { FStyle = value; }
    // The font keeps ownership; callers must not delete the result.
    TShadow* Shadow() const { return FShadow.get(); }
    // Copies the offset into the font's own shadow and does not take over the pointer. A shadow
    // with offset 3 sets 3, null sets 0, and pointers obtained earlier from Shadow stay valid.
    void SetShadow(TShadow* value) { FShadow->SetOffset(value ? value->Offset() : 0); }

private:
    std::wstring FName = L"Tahoma";
    int FHeight = -12;
    TFontStyles FStyle;
    // Created along with the font and not replaced by any method, so the accessors use it without
    // a null check.
    std::unique_ptr<TShadow> FShadow = std::make_unique<TShadow>();
};

class TFill : public TPersistent {
public:
    static const TClassInfo& StaticClassInfo();
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    int Horizontal() const { return FHorizontal; }
    void SetHorizontal(int value) { FHorizontal = value; }
    int Vertical() const { return FVertical; }
    void SetVertical(int value) { FVertical = value; }

private:
    int FHorizontal = 0;
    int FVertical = 0;
};

// Inherits the constructors of TCollectionItem, so the owning collection can create buttons the
// way it creates any item.
class TCaptionButton : public Cl::Collections::TCollectionItem {
public:
    using TCollectionItem::TCollectionItem;
    static const TClassInfo& StaticClassInfo();
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    const std::wstring& Caption() const { return FCaption; }
    void SetCaption(const std::wstring& value) { FCaption = value; }
    int Width() const { return FWidth; }
    void SetWidth(int value) { FWidth = value; }
    TComponent* Target() const { return FTarget; }
    // Merely points to the component; the button does not own it.
    void SetTarget(TComponent* value) { FTarget = value; }
    const TNotifyEvent& OnClick() const { return FOnClick; }
    // Taken by value and moved into place, so a temporary handler is stored without a copy.
    void SetOnClick(TNotifyEvent value) { FOnClick = std::move(value); }

private:
    std::wstring FCaption;
    // Equal to the default published for Width.
    int FWidth = 30;
    TComponent* FTarget = nullptr;
    TNotifyEvent FOnClick;
};

class TTestControl : public TComponent {
public:
    explicit TTestControl(TComponent* AOwner);
    // Leaves its parent, as a control does.
    ~TTestControl() override;
    static const TClassInfo& StaticClassInfo();
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

    // True for the class as a whole, even while a control has no parent; GetParentComponent
    // returns null in that case.
    bool HasParent() const override { return true; }
    TComponent* GetParentComponent() const override { return FParent; }
    void SetParentComponent(TComponent* Value) override;
    void Loaded() override;

    TTestControl* Parent() const { return FParent; }
    const std::vector<TTestControl*>& Children() const { return FChildren; }
    // Counts the controls whose parent is this one, not the components it owns. A form can own a
    // timer and still report 0.
    int ChildCount() const { return static_cast<int>(FChildren.size()); }

    int Left() const { return FLeft; }
    void SetLeft(int value) { FLeft = value; }
    int Width() const { return FWidth; }
    void SetWidth(int value) { FWidth = value; }
    int Color() const { return FColor; }
    void SetColor(int value) { FColor = value; }
    // The 64-bit counterpart of the int properties: 3000000000 fits here but not in Width.
    std::int64_t Big() const { return FBig; }
    void SetBig(std::int64_t value) { FBig = value; }
    // A float beside the double of Scale, so that both widths of floating-point property are
    // published.
    float Opacity() const { return FOpacity; }
    void SetOpacity(float value) { FOpacity = value; }
    double Scale() const { return FScale; }
    void SetScale(double value) { FScale = value; }
    TAlign Align() const { return FAlign; }
    void SetAlign(TAlign value) { FAlign = value; }
    bool Visible() const { return FVisible; }
    void SetVisible(bool value) { FVisible = value; }
    const std::wstring& Caption() const { return FCaption; }
    void SetCaption(const std::wstring& value);
    TAnchors Anchors() const { return FAnchors; }
    void SetAnchors(TAnchors value) { FAnchors = value; }
    TTestFont* Font() const { return FFont.get(); }
    // Leaves the control's own font as it is. Values such as Font.Name are set on the object that
    // Font returns.
    void SetFont(TTestFont*) {}
    TFill* MarginsFill() const { return FMarginsFill.get(); }
    void SetMarginsFill(TFill*) {}
    Cl::Graphics::TPicture* Picture() const { return FPicture.get(); }
    // Hands the contents to the picture the control already has, so the pointer returned by
    // Picture does not change. Lines and Buttons work the same way.
    void SetPicture(Cl::Graphics::TPicture* value) { FPicture->Assign(value); }
    Cl::Strings::TStrings* Lines() const { return FLines.get(); }
    void SetLines(Cl::Strings::TStrings* value) { FLines->Assign(value); }
    Cl::Collections::TOwnedCollection<TCaptionButton>* Buttons() const { return FButtons.get(); }
    void SetButtons(Cl::Collections::TOwnedCollection<TCaptionButton>* value) { FButtons->Assign(value); }
    TComponent* Buddy() const { return FBuddy; }
    void SetBuddy(TComponent* value) { FBuddy = value; }
    POINT Position() const { return FPosition; }
    void SetPosition(POINT value) { FPosition = value; }
    const TNotifyEvent& OnClick() const { return FOnClick; }
    void SetOnClick(TNotifyEvent value) { FOnClick = std::move(value); }
    const TResizeEvent& OnResize() const { return FOnResize; }
    void SetOnResize(TResizeEvent value) { FOnResize = std::move(value); }

    // What the reader had done when it reached this component.
    TComponentState StateAtCaption;
    // Empty if the parent was set before the component had a name.
    std::wstring NameAtParent;
    TComponentState StateInLoaded;
    // Stays null if Loaded ran before the reference was filled in, or if there was none.
    TComponent* BuddyInLoaded = nullptr;
    // Anything but 1 after a successful read means that Loaded was left out or repeated.
    int LoadedCalls = 0;

private:
    TTestControl* FParent = nullptr;
    // In the order in which the children were given this parent. The pointers do not own; each
    // child takes itself out in its destructor.
    std::vector<TTestControl*> FChildren;
    int FLeft = 0;
    int FWidth = 0;
    int FColor = 0;
    std::int64_t FBig = 0;
    float FOpacity = 1.0f;
    double FScale = 1.0;
    TAlign FAlign = TAlign::alNone;
    bool FVisible = true;
    std::wstring FCaption;
    // The same set as the published default, so a control whose description leaves Anchors out
    // matches it.
    TAnchors FAnchors{TAnchorKind::akLeft, TAnchorKind::akTop};
    std::unique_ptr<TTestFont> FFont = std::make_unique<TTestFont>();
    std::unique_ptr<TFill> FMarginsFill = std::make_unique<TFill>();
    std::unique_ptr<Cl::Graphics::TPicture> FPicture = std::make_unique<Cl::Graphics::TPicture>();
    std::unique_ptr<Cl::Strings::TStringList> FLines = std::make_unique<Cl::Strings::TStringList>();
    // The collection gets the control as its owner, so each control needs a collection of its own.
    std::unique_ptr<Cl::Collections::TOwnedCollection<TCaptionButton>> FButtons =
        std::make_unique<Cl::Collections::TOwnedCollection<TCaptionButton>>(this);
    TComponent* FBuddy = nullptr;
    POINT FPosition{0, 0};
    TNotifyEvent FOnClick;
    TResizeEvent FOnResize;
};

// Does not override HasParent or SetParentComponent, so it is tied to a form by ownership alone
// and does not appear among the form's children.
class TTestTimer : public TComponent {
public:
    explicit TTestTimer(TComponent* AOwner) : TComponent(AOwner) {}
    static const TClassInfo& StaticClassInfo();
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    void Loaded() override;

    int Interval() const { return FInterval; }
    void SetInterval(int value) { FInterval = value; }
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool value) { FEnabled = value; }
    const TNotifyEvent& OnTimer() const { return FOnTimer; }
    void SetOnTimer(TNotifyEvent value) { FOnTimer = std::move(value); }

private:
    int FInterval = 1000;
    bool FEnabled = true;
    TNotifyEvent FOnTimer;
};

// A root: not creatable from a description, it reads one into itself.
class TTestForm : public TTestControl {
public:
    // Without an owner, a test can keep the form in a local variable, and leaving the scope
    // destroys it.
    explicit TTestForm(TComponent* AOwner = nullptr) : TTestControl(AOwner) {}
    static const TClassInfo& StaticClassInfo();
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

    // Keeps the sender, so a test can see which component raised the event and how often.
    void NavClicker(TObject* Sender) { Clicks.push_back(Sender); }
    void TimerTick(TObject* Sender) { Ticks.push_back(Sender); }
    // Writes through the reference, so a caller that passes in another width can tell from 640
    // that the handler ran.
    void FormResize(TObject*, int& NewWidth) { NewWidth = 640; }

    std::vector<TObject*> Clicks;
    std::vector<TObject*> Ticks;
};

// Publishes one handler more; those of TTestForm are inherited.
class TTestChildForm : public TTestForm {
public:
    using TTestForm::TTestForm;
    static const TClassInfo& StaticClassInfo();
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    // Uses a list of its own, which keeps these calls apart from those to the inherited
    // NavClicker.
    void ExtraClick(TObject* Sender) { Extra.push_back(Sender); }
    std::vector<TObject*> Extra;
};

// A component whose Loaded fails, for the clean-up after a late error.
class TFailingLoad : public TComponent {
public:
    explicit TFailingLoad(TComponent* AOwner) : TComponent(AOwner) {}
    static const TClassInfo& StaticClassInfo();
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    // Ends in an exception on each call, so a read that gets as far as loading such a component
    // cannot succeed.
    void Loaded() override;
};

} // namespace FormTest
