#pragma once
// A frosted-glass surface: the control shows the part of the desktop wallpaper (blurred or not), or
// of a blurred capture of the whole screen, that lies behind it, tinted with the theme's background.
//
// The pictures are captured and blurred once per process and shared by every instance; a control
// only copies and tints the rectangle under its own screen position when it paints.

#include "Cl.ExtCtrls.h"
#include "Cl.Graphics.h"
#include "Lumo.Colors.h"
#include "Lumo.Controls.h"
#include "Lumo.Types.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace Lumo::BlurMaterial {

using Cl::Classes::TComponent;
using Cl::Graphics::TBitmap;
using Cl::Graphics::TColor;
using Cl::TypInfo::TClassInfo;
using Colors::FXColorSet;
using Colors::FXColorSets;
using Types::FXBlurVersion;
using Types::FXGlassRefreshMode;

// Broadcast by a framework form to its controls after it moved.
constexpr UINT FX_FORM_MOVED = 0x601;

// ---- the desktop wallpaper cache -------------------------------------------------------------------

// The system's cached copy of the wallpaper of a monitor (999: the one all monitors share).
std::wstring GetWallpaperPath(int Monitor);
// Where the material looks for that cache; tests point it at a fixture picture. An empty function
// puts the system's own path back.
using TWallpaperPathFunction = std::function<std::wstring(int Monitor)>;
void SetWallpaperPathFunction(TWallpaperPathFunction Function);
// The size of the wallpaper cache file, -1 when there is none; only used to notice a new wallpaper.
std::int32_t GetWallpaperSize();

// ---- the pictures every material shares ------------------------------------------------------------

// Null until first built. The wallpaper pictures come from the desktop window; where the platform
// has none to capture, from the wallpaper cache file, stretched over the desktop.
TBitmap* BlurredWallpaperBitmap();
TBitmap* WallpaperBitmap();
TBitmap* BlurredScreenBitmap();
std::int32_t LastWallpaperSize();
// Milliseconds on the animation clock (Lumo.Animation.Main) when a picture was last built.
std::uint64_t LastImageUpdate();
bool ImageRebuilding();
// How many pictures were built in this process so far, each wallpaper or screen build counting once.
int ImageBuildCount();
// Forgets every shared picture, as at the start of the process.
void ReleaseSharedImages();

// ---- the control -------------------------------------------------------------------------------------

class FXBlurMaterial : public Controls::FXWindowsControl {
public:
    explicit FXBlurMaterial(TComponent* AOwner);
    ~FXBlurMaterial() override;

    static const TClassInfo& StaticClassInfo();
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

    // Brings the shared picture of the current version up to date, then redraws.
    void SyncroniseImage();
    // Builds the shared pictures of the current version anew.
    void RebuildImage();
    TColor Background() override;

    FXBlurVersion Version() const { return FVersion; }
    void SetVersion(FXBlurVersion Value);
    FXGlassRefreshMode RefreshMode() const { return FRefreshMode; }
    void SetRefreshMode(FXGlassRefreshMode Value);
    bool EnableTinting() const { return FEnableTinting; }
    void SetEnableTinting(bool Value);
    int DarkTintOpacity() const { return FDarkTintOpacity; }
    void SetDarkTintOpacity(int Value);
    int WhiteTintOpacity() const { return FWhiteTintOpacity; }
    void SetWhiteTintOpacity(int Value);
    FXColorSets* CustomColors() const { return FCustomColors.get(); }
    void SetCustomColors(FXColorSets* Value);
    FXColorSet* DrawColors() const { return FDrawColors.get(); }
    // The re-synchronisation timer of the Timer mode.
    Cl::ExtCtrls::TTimer* Timer() const { return Tick.get(); }

protected:
    void UpdateColors() override;
    void ComponentCreated() override;
    void InteractionStateChanged(Types::FXControlState AState) override;
    void PaintBuffer() override;
    void WndProc(Cl::Controls::TMessage& Message) override;

private:
    TBitmap* VersionImage() const;

    FXGlassRefreshMode FRefreshMode = FXGlassRefreshMode::Automatic;
    std::unique_ptr<Cl::ExtCtrls::TTimer> Tick;
    FXBlurVersion FVersion = FXBlurVersion::WallpaperBlurred;
    std::int32_t FDarkTintOpacity = 75;
    std::int32_t FWhiteTintOpacity = 200;
    std::unique_ptr<FXColorSets> FCustomColors;
    std::unique_ptr<FXColorSet> FDrawColors;
    bool FEnableTinting = true;
};

// Makes FXBlurMaterial known to form descriptions.
void RegisterClasses();

} // namespace Lumo::BlurMaterial
