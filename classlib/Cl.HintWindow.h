#pragma once
// Hints: the small window with a control's Hint that appears when the pointer has rested on the
// control for the hint pause and goes again after the hide time, when the pointer leaves the
// control, or on a click or a key. The application's message loop tells the hint manager about the
// pointer (THintManager::MouseMessage); the manager's timers do the rest. Which window class shows
// the hint is the application's HintWindowClass: THintWindow or a descendant registered with its
// class information (a creatable class).

#include "Cl.Classes.h"
#include "Cl.Controls.h"
#include "Cl.ExtCtrls.h"

#include <windows.h>

#include <memory>
#include <string>

namespace Cl::HintWindow {

using Classes::TComponent;
using Controls::TControl;
using Controls::TMessage;
using Graphics::TRect;

class THintWindow : public Controls::TCustomControl {
public:
    explicit THintWindow(TComponent* AOwner);

    static const TypInfo::TClassInfo& StaticClassInfo();
    const TypInfo::TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

    void WndProc(TMessage& Message) override;

    // The window's size for the hint, at (0, 0), text at most MaxWidth wide.
    virtual TRect CalcHintRect(int MaxWidth, const std::wstring& AHint, void* AData);
    // Shows the hint in Rect (screen coordinates) above every other window, without activating.
    virtual void ActivateHint(TRect Rect, const std::wstring& AHint);
    // Hides the window and lets its handle go.
    void ReleaseHandle();
    bool Showing() const override;

protected:
    void CreateParams(Controls::TCreateParams& Params) override;
    void Paint() override;
    // Draws the frame of the window into the window's device context.
    virtual void NCPaint(HDC DC);
};

// The first part of a hint "short|long", and the second (the whole hint without a bar).
std::wstring GetShortHint(const std::wstring& Hint);
std::wstring GetLongHint(const std::wstring& Hint);

class THintManager : public TComponent {
public:
    explicit THintManager(TComponent* AOwner);
    ~THintManager() override;

    static const TypInfo::TClassInfo& StaticClassInfo();
    const TypInfo::TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

    // Hints show at all (true).
    bool ShowHint() const { return FShowHint; }
    void SetShowHint(bool value);
    // Milliseconds the pointer rests before a hint shows (500), before the next control's hint
    // shows when the pointer comes straight from a shown hint (50), and before a shown hint hides
    // (2500).
    int HintPause() const { return FHintPause; }
    void SetHintPause(int value) { FHintPause = std::max(value, 0); }
    int HintShortPause() const { return FHintShortPause; }
    void SetHintShortPause(int value) { FHintShortPause = std::max(value, 0); }
    int HintHidePause() const { return FHintHidePause; }
    void SetHintHidePause(int value) { FHintHidePause = std::max(value, 0); }
    // THintWindow or a creatable descendant; the next hint shows in a window of it.
    const TypInfo::TClassInfo& HintWindowClass() const { return *FHintWindowClass; }
    void SetHintWindowClass(const TypInfo::TClassInfo& value);

    // A message of the loop: the pointer moved or left (the control under it is looked up), or a
    // button or key went down (the hint goes until the pointer comes to another control).
    void MouseMessage(const MSG& Msg);
    // Hides the hint and forgets its control.
    void CancelHint();

    // The control whose hint is waiting or shown, and the window showing it (nullptr when none).
    TControl* HintControl() const { return FHintControl; }
    THintWindow* ActiveHintWindow() const;

    void Notification(TComponent* AComponent, Classes::TOperation Operation) override;

private:
    // The control of ours under the pointer, graphic controls included.
    static TControl* ControlAtPointer();
    // ShowHint of the control, or of the parent it follows by ParentShowHint.
    static bool ShowsHint(const TControl* Control);
    // The hint of the control, or of the nearest parent that has one.
    static std::wstring HintOf(const TControl* Control);
    void SetHintControl(TControl* Control);
    void PauseElapsed();
    void ShowHintWindow();
    void HideHintWindow();

    bool FShowHint = true;
    int FHintPause = 500;
    int FHintShortPause = 50;
    int FHintHidePause = 2500;
    const TypInfo::TClassInfo* FHintWindowClass;
    TControl* FHintControl = nullptr;
    std::unique_ptr<THintWindow> FHintWindow;
    std::unique_ptr<ExtCtrls::TTimer> FPauseTimer;
    std::unique_ptr<ExtCtrls::TTimer> FHideTimer;
};

// Makes the classes of this unit known to form descriptions.
void RegisterClasses();

} // namespace Cl::HintWindow
