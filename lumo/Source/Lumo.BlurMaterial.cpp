/*
 * Paints a control as a see-through pane by copying the part of a shared desktop picture that lies
 * under its screen position and laying a tint over it. The pictures sit in one process-wide
 * record, so a rebuild started by one control changes what the others paint next. Creation, a
 * version change, a form move or the timer leads to SyncroniseImage, which rebuilds a stale
 * picture and then requests a redraw. PaintBuffer only reads the record, and falls back to a plain
 * fill while there is no usable picture.
 */
#include "Lumo.BlurMaterial.h"

#include "Cl.Display.h"
#include "Cl.Files.h"
#include "Cl.Strings.h"
#include "Lumo.Animation.Main.h"
#include "Lumo.BlurFunctions.h"
#include "Lumo.Files.h"
#include "Lumo.GDI.h"
#include "Lumo.ThemeManager.h"
#include "Lumo.Utilities.h"
#include "Lumo.VarHelpers.h"

#include <cstdio>

namespace Lumo::BlurMaterial {

using Cl::Graphics::TRect;
using Cl::TypInfo::TClassInfoBuilder;
using ThemeManager::ThemeManager;

namespace {

// Hands out a reference, so the setter can assign through it. As a function-local static the
// object is constructed on first use, whatever the initialisation order of other source files.
TWallpaperPathFunction& WallpaperPathFunction()
{
    static TWallpaperPathFunction function;
    return function;
}

// The shared pictures live from their first build to the end of the process.
struct FXSharedImages {
    // Holds the sharp picture first during a rebuild; it is blurred in place after WallpaperBitmap
    // has taken its copy.
    std::unique_ptr<TBitmap> BlurredWallpaperBitmap;
    std::unique_ptr<TBitmap> WallpaperBitmap;
    std::unique_ptr<TBitmap> BlurredScreenBitmap;
    // No wallpaper seen yet: any size, also that of a missing file, is a change.
    std::int32_t LastWallpaperSize = 0;
    // Both kinds of rebuild write this one stamp, and the age test for the screenshot reads it.
    std::uint64_t LastImageUpdate = 0;
    // While set, PaintBuffer draws the plain surface instead of a half-built picture.
    bool ImageRebuilding = false;
    int BuildCount = 0;
};

FXSharedImages& Shared()
{
    static FXSharedImages images;
    return images;
}

std::uint64_t NowMs()
{
    return Animation::Main::AnimationTimer().NowMs();
}

bool Usable(const TBitmap* Bitmap)
{
    return Bitmap && !Bitmap->Empty();
}

// A desktop without a window to capture (a platform other than the desktop system) still has its
// wallpaper cache: the picture stretched over the whole desktop stands in for the capture.
void LoadWallpaperFile(std::unique_ptr<TBitmap>& Bitmap)
{
    // On every early return below, Bitmap keeps what it held before, so the caller has to test it
    // again.
    const std::wstring path = GetWallpaperPath(999);
    if (!Cl::Files::FileExists(path))
        return;
    Cl::Graphics::TPicture picture;
    try {
        picture.LoadFromFile(path);
    } catch (const Cl::SysUtils::Exception&) {
        return; // a cache that cannot be read is as good as none
    }
    if (picture.Width() <= 0 || picture.Height() <= 0)
        return;
    const TRect desktop = Cl::Display::DesktopRect();
    Bitmap = std::make_unique<TBitmap>(desktop.right - desktop.left, desktop.bottom - desktop.top);
    Bitmap->Canvas()->StretchDraw(Bitmap->Canvas()->ClipRect(), picture.Graphic());
}

void RebuildWallpaper()
{
    FXSharedImages& shared = Shared();
    shared.ImageRebuilding = true;
    Utilities::CaptureWindow(shared.BlurredWallpaperBitmap, L"Program Manager");
    if (!Usable(shared.BlurredWallpaperBitmap.get()))
        LoadWallpaperFile(shared.BlurredWallpaperBitmap);
    // The sharp copy must be taken before the blur, because BlurBitmap overwrites the bitmap it is
    // given.
    shared.WallpaperBitmap = std::make_unique<TBitmap>();
    shared.WallpaperBitmap->Assign(shared.BlurredWallpaperBitmap.get());
    // Factor 10 means the blur runs on a tenth of each side: a 1920 x 1080 picture is blurred as
    // 192 x 108 and then stretched back.
    if (Usable(shared.BlurredWallpaperBitmap.get()))
        BlurFunctions::BlurBitmap(shared.BlurredWallpaperBitmap.get(), 8, 10, false);
    // Recorded even when no picture came out of the build. With no cache file the size is -1,
    // which differs from the initial 0 once; after that the sizes match and later synchronisations
    // don't repeat the attempt.
    shared.LastWallpaperSize = GetWallpaperSize();
    shared.LastImageUpdate = NowMs();
    ++shared.BuildCount;
    shared.ImageRebuilding = false;
}

void RebuildScreenshot()
{
    FXSharedImages& shared = Shared();
    shared.ImageRebuilding = true;
    auto capture = std::make_unique<TBitmap>();
    Utilities::CaptureScreen(capture.get(), -2);
    if (Usable(capture.get()))
        BlurFunctions::BlurBitmap(capture.get(), 3, 8, false);
    // An empty capture is stored as well. The pointer is then no longer null, so the next attempt
    // waits until the age limit in SyncroniseImage has passed.
    shared.BlurredScreenBitmap = std::move(capture);
    shared.LastImageUpdate = NowMs();
    ++shared.BuildCount;
    shared.ImageRebuilding = false;
}

} // namespace

// ---- the desktop wallpaper cache -------------------------------------------------------------------

std::wstring GetWallpaperPath(int Monitor)
{
    // An installed function decides alone; none of the file name rules below apply then.
    if (WallpaperPathFunction())
        return WallpaperPathFunction()(Monitor);
    const std::wstring themes = Files::GetUserFolder(Files::TUserFolder::AppData) + L"\\Microsoft\\Windows\\Themes\\";
    if (Utilities::GetWindowsVersionNumber() <= 6.1f)
        return themes + L"TranscodedWallpaper.jpg";
    wchar_t number[16];
    // Pads the number to three digits, so monitor 0 gives Transcoded_000 and 999 gives
    // Transcoded_999. The longest int takes 11 characters and fits the buffer.
    std::swprintf(number, 16, L"%03d", Monitor);
    const std::wstring perMonitor = themes + L"Transcoded_" + number;
    if (Cl::Files::FileExists(perMonitor))
        return perMonitor;
    return themes + L"TranscodedWallpaper";
}

void SetWallpaperPathFunction(TWallpaperPathFunction Function)
{
    WallpaperPathFunction() = std::move(Function);
}

std::int32_t GetWallpaperSize()
{
    return static_cast<std::int32_t>(Files::GetFileSize(GetWallpaperPath(999)));
}

// ---- the shared pictures ------------------------------------------------------------------------------

TBitmap* BlurredWallpaperBitmap()
{
    // The record keeps ownership. A caller must not delete the bitmap or hold the pointer across a
    // rebuild or ReleaseSharedImages, which replace it.
    return Shared().BlurredWallpaperBitmap.get();
}

TBitmap* WallpaperBitmap()
{
    return Shared().WallpaperBitmap.get();
}

TBitmap* BlurredScreenBitmap()
{
    return Shared().BlurredScreenBitmap.get();
}

std::int32_t LastWallpaperSize()
{
    return Shared().LastWallpaperSize;
}

std::uint64_t LastImageUpdate()
{
    return Shared().LastImageUpdate;
}

bool ImageRebuilding()
{
    return Shared().ImageRebuilding;
}

int ImageBuildCount()
{
    return Shared().BuildCount;
}

void ReleaseSharedImages()
{
    // Frees the bitmaps and also resets the size, time stamp and build count, so the next
    // wallpaper synchronisation sees a changed size and builds again.
    Shared() = FXSharedImages{};
}

// ---- FXBlurMaterial -----------------------------------------------------------------------------------

const TClassInfo& FXBlurMaterial::StaticClassInfo()
{
    using C = FXBlurMaterial;
    // The defaults listed here repeat the values the constructor assigns, such as 75 and 200 for
    // the opacities; change both together.
    static const TClassInfo info =
        TClassInfoBuilder<C>(L"FXBlurMaterial", &Controls::FXWindowsControl::StaticClassInfo())
            .Enumeration(L"Version", Types::FXBlurVersionInfo(), &C::Version, &C::SetVersion,
                         FXBlurVersion::WallpaperBlurred)
            .Enumeration(L"RefreshMode", Types::FXGlassRefreshModeInfo(), &C::RefreshMode, &C::SetRefreshMode,
                         FXGlassRefreshMode::Automatic)
            .Boolean(L"EnableTinting", &C::EnableTinting, &C::SetEnableTinting, true)
            .Integer(L"DarkTintOpacity", &C::DarkTintOpacity, &C::SetDarkTintOpacity, 75)
            .Integer(L"WhiteTintOpacity", &C::WhiteTintOpacity, &C::SetWhiteTintOpacity, 200)
            .Class(L"CustomColors", FXColorSets::StaticClassInfo(), &C::CustomColors, &C::SetCustomColors)
            .Method(L"OnPaint", &C::OnPaint, &C::SetOnPaint)
            .Method(L"OnPaintBuffer", &C::OnPaintBuffer, &C::SetOnPaintBuffer)
            .Creatable()
            .Build();
    return info;
}

FXBlurMaterial::FXBlurMaterial(TComponent* AOwner) : Controls::FXWindowsControl(AOwner)
{
    FDrawColors = std::make_unique<FXColorSet>(this);
    FCustomColors = std::make_unique<FXColorSets>(this, false);
    FCustomColors->SetByIndex(3, 0x000000);
    FCustomColors->SetByIndex(1, 0xFFFFFF);
    FCustomColors->SetByIndex(0, ThemeManager->AccentColor());
    // Without a component owner, the unique_ptr alone decides when the timer is destroyed.
    Tick = std::make_unique<Cl::ExtCtrls::TTimer>(nullptr);
    Tick->SetEnabled(false);
    Tick->SetInterval(1);
    Tick->SetOnTimer([this](TObject*) {
        if (!IsDesigning())
            SyncroniseImage();
    });
    FRefreshMode = FXGlassRefreshMode::Automatic;
    FVersion = FXBlurVersion::WallpaperBlurred;
    Cl::Controls::TControl::SetBounds(Left(), Top(), 150, 200);
    FEnableTinting = true;
    FWhiteTintOpacity = 200;
    FDarkTintOpacity = 75;
}

FXBlurMaterial::~FXBlurMaterial()
{
    // The timer's handler captures this. Members are destroyed in reverse order of declaration,
    // which would take the colour sets before the timer, so it is stopped and freed here first.
    Tick->SetEnabled(false);
    Tick.reset();
}

TBitmap* FXBlurMaterial::VersionImage() const
{
    switch (FVersion) {
    case FXBlurVersion::WallpaperBlurred:
        return BlurredWallpaperBitmap();
    case FXBlurVersion::Wallpaper:
        return WallpaperBitmap();
    case FXBlurVersion::Screenshot:
        return BlurredScreenBitmap();
    case FXBlurVersion::None:
        break;
    }
    return nullptr;
}

void FXBlurMaterial::RebuildImage()
{
    switch (FVersion) {
    case FXBlurVersion::WallpaperBlurred:
    case FXBlurVersion::Wallpaper:
        RebuildWallpaper();
        break;
    case FXBlurVersion::Screenshot:
        RebuildScreenshot();
        break;
    case FXBlurVersion::None:
        break;
    }
}

void FXBlurMaterial::SyncroniseImage()
{
    switch (FVersion) {
    case FXBlurVersion::WallpaperBlurred:
    case FXBlurVersion::Wallpaper:
        if (GetWallpaperSize() != LastWallpaperSize())
            RebuildImage();
        break;
    case FXBlurVersion::Screenshot:
        // Limits full-screen captures to about one a second, however often the timer or form moves
        // call in. At an age of 1000 ms the picture is kept; at 1001 ms it is rebuilt.
        if (!BlurredScreenBitmap() || NowMs() - LastImageUpdate() > 1000)
            RebuildImage();
        break;
    case FXBlurVersion::None:
        break;
    }
    // Redraws even when the picture was current, since the control may have moved and now covers
    // another part of it.
    Redraw();
}

TColor FXBlurMaterial::Background()
{
    return FDrawColors->BackGround();
}

void FXBlurMaterial::SetVersion(FXBlurVersion Value)
{
    FVersion = Value;
    // Before the control is ready only the value is stored; ComponentCreated does the first
    // synchronisation.
    if (IsReady())
        SyncroniseImage();
}

void FXBlurMaterial::SetRefreshMode(FXGlassRefreshMode Value)
{
    if (FRefreshMode == Value)
        return;
    FRefreshMode = Value;
    // The timer runs in Timer mode only. At design time it is left alone, and its handler checks
    // for designing too.
    if (!IsDesigning())
        Tick->SetEnabled(FRefreshMode == FXGlassRefreshMode::Timer);
}

void FXBlurMaterial::SetEnableTinting(bool Value)
{
    FEnableTinting = Value;
    RedrawIfReady();
}

void FXBlurMaterial::SetDarkTintOpacity(int Value)
{
    FDarkTintOpacity = Value;
    RedrawIfReady();
}

void FXBlurMaterial::SetWhiteTintOpacity(int Value)
{
    FWhiteTintOpacity = Value;
    RedrawIfReady();
}

void FXBlurMaterial::SetCustomColors(FXColorSets* Value)
{
    // The contents go into the control's own set, so pointers handed out by CustomColors stay
    // valid and Value remains the caller's.
    FCustomColors->Assign(Value);
    UpdateTheme(false);
}

void FXBlurMaterial::UpdateColors()
{
    // High contrast takes the custom set even when it is not enabled.
    if (FCustomColors->Enabled() || ThemeManager->HighContrast()) {
        FDrawColors->LoadFrom(FCustomColors.get(), ThemeManager->DarkTheme());
    } else {
        FDrawColors->SetAccent(ThemeManager->AccentColor());
        FDrawColors->SetBackGround(ThemeManager->DarkTheme() ? 0x000000 : 0xFFFFFF);
    }
}

void FXBlurMaterial::ComponentCreated()
{
    Controls::FXWindowsControl::ComponentCreated();
    SyncroniseImage();
}

void FXBlurMaterial::InteractionStateChanged(Types::FXControlState) {}

void FXBlurMaterial::PaintBuffer()
{
    SetColor(FDrawColors->BackGround());
    DrawBackground(false);
    Cl::Graphics::TCanvas* canvas = Buffer();
    const TRect client = ClientRect();

    if (IsDesigning()) {
        canvas->Pen()->SetStyle(Cl::Graphics::TPenStyle::psDash);
        canvas->Pen()->SetColor(0xFFFF00);
        canvas->Brush()->SetStyle(Cl::Graphics::TBrushStyle::bsClear);
        canvas->Rectangle(client);
        return;
    }

    TBitmap* image = VersionImage();
    // High contrast shows no see-through effects: the material is a plain surface of the scheme.
    if (!ImageRebuilding() && Usable(image) && !ThemeManager->HighContrast()) {
        const TRect desktop = Cl::Display::DesktopRect();
        const POINT topLeft = ClientToScreen(POINT{client.left, client.top});
        const int width = client.right - client.left;
        const int height = client.bottom - client.top;
        // Screen coordinates can be negative on a desktop with several monitors, while the picture
        // starts at 0. With desktop.left at -1920, a control at screen x -1820 reads from column
        // 100.
        TRect source{topLeft.x - desktop.left, topLeft.y - desktop.top, 0, 0};
        source.right = source.left + width;
        source.bottom = source.top + height;

        TBitmap piece(width, height);
        piece.Canvas()->CopyRect(TRect{0, 0, width, height}, image->Canvas(), source);
        VarHelpers::DrawHighQuality(canvas, client, &piece, 255, false);

        if (FEnableTinting) {
            const TRect tint{client.left - 1, client.top - 1, client.right + 1, client.bottom + 1};
            const int opacity = ThemeManager->DarkTheme() ? FDarkTintOpacity : FWhiteTintOpacity;
            // Only the low eight bits of the opacity count: 200 stays 200, while 256 becomes 0 and
            // leaves no tint strength.
            GDI::GDIRectangle(canvas, tint, FDrawColors->BackGround(), static_cast<std::uint8_t>(opacity & 0xFF));
        }
    } else {
        canvas->Brush()->SetStyle(Cl::Graphics::TBrushStyle::bsSolid);
        canvas->Brush()->SetColor(FDrawColors->BackGround());
        canvas->FillRect(canvas->ClipRect());
    }

    // Reached after both the picture and the plain fill, but not at design time, where the dashed
    // outline returns early.
    Controls::FXWindowsControl::PaintBuffer();
}

void FXBlurMaterial::WndProc(Cl::Controls::TMessage& Message)
{
    Controls::FXWindowsControl::WndProc(Message);
    // The base class handles the message first. In Automatic mode a form move shifts the area
    // behind the control, so the picture is checked and the new part painted.
    if (Message.Msg == FX_FORM_MOVED && FRefreshMode == FXGlassRefreshMode::Automatic && IsReady() && !IsCreating())
        SyncroniseImage();
}

void RegisterClasses()
{
    Cl::TypInfo::RegisterClass(FXBlurMaterial::StaticClassInfo());
}

} // namespace Lumo::BlurMaterial
