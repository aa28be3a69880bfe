#pragma once
// A light-weight picture control (no window of its own): it holds a picture of any format the class
// library loads, places it in its rectangle by a draw mode (fit, fill, stretch, centre, tile and
// their variants), and draws it scaled with high quality, optionally mirrored, at one opacity, and
// optionally into an off-screen copy as well. Animated GIF pictures can play.

#include "Cl.Classes.h"
#include "Cl.Controls.h"
#include "Cl.Graphics.h"
#include "Tarn.Components.h"
#include "Tarn.Graphics.h"

#include <windows.h>

#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

namespace Tarn::Visual::Image {

using Cl::Classes::TComponent;
using Cl::Classes::TObject;
using Cl::Classes::TPersistent;
using Cl::Graphics::TBitmap;
using Cl::Graphics::TCanvas;
using Cl::Graphics::TPicture;
using Cl::Graphics::TProgressEvent;
using Cl::Graphics::TRect;
using Cl::TypInfo::TClassInfo;
using Tarn::Graphics::TDrawMode;

const Cl::TypInfo::TEnumInfo& TDrawModeInfo();

// The class library's default speed of GIF playback, in percent of the file's own.
constexpr int DefaultGifAnimationSpeed = 100;

class CImage;

// Whether an image plays its GIF picture, and how fast.
class CImageGif : public Components::TMPersistent {
public:
    explicit CImageGif(TPersistent* AOwner);

    static const TClassInfo& StaticClassInfo();
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

    bool Enable() const { return FEnable; }
    void SetEnable(bool Value);
    int AnimationSpeed() const { return FSpeed; }
    void SetAnimationSpeed(int Value);

private:
    // The image this belongs to when its picture is a GIF.
    CImage* GifOwner() const;

    bool FEnable = false;
    int FSpeed = DefaultGifAnimationSpeed;
};

class CImage : public Cl::Controls::TGraphicControl {
public:
    explicit CImage(TComponent* AOwner);
    ~CImage() override;

    static const TClassInfo& StaticClassInfo();
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

    // ---- published properties
    TPicture* Picture() const { return FPicture.get(); }
    // What a screen reader calls the picture (a picture that says something: a logo, say); the
    // framework's accessibility reads it by this published name.
    const std::wstring& AccessibleName() const { return FAccessibleName; }
    void SetAccessibleName(const std::wstring& Value) { FAccessibleName = Value; }
    void SetPicture(TPicture* Value) { FPicture->Assign(Value); }
    TDrawMode DrawMode() const { return FDrawMode; }
    void SetDrawMode(TDrawMode Value);
    CImageGif* GifSettings() const { return FGifSettings.get(); }
    // Takes the settings' values (the image keeps its own object) and applies them.
    void SetGifSettings(CImageGif* Value);
    int Opacity() const { return FOpacity; }
    // 0..255; anything else is cut to that range.
    void SetOpacity(int Value);
    bool Smooth() const { return FSmoothPicure; }
    void SetSmooth(bool Value);
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool Value);
    bool TransparentGraphic() const { return FTransparentGraphic; }
    void SetTransparentGraphic(bool Value);
    // With IncrementalDisplay, a picture that decodes in steps is drawn whenever it asks for it.
    bool IncrementalDisplay() const { return FIncrementalDisplay; }
    void SetIncrementalDisplay(bool Value) { FIncrementalDisplay = Value; }
    // The picture's progress while it decodes in steps, after the image has drawn what it asks for.
    const TProgressEvent& OnProgress() const { return FOnProgress; }
    void SetOnProgress(TProgressEvent Value) { FOnProgress = std::move(Value); }
    int InflationValue() const { return FInflationValue; }
    void SetInflationValue(int Value);
    // Stored and repainting, but nothing is drawn rotated.
    int RotationAngle() const { return FRotationValue; }
    void SetRotationAngle(int Value);
    bool DrawCache() const { return FDrawCache; }
    void SetDrawCache(bool Value);
    bool FlipX() const { return FFlipX; }
    void SetFlipX(bool Value);
    bool FlipY() const { return FFlipY; }
    void SetFlipY(bool Value);

    // ---- public
    // The canvas of the picture's bitmap; an empty picture first gets a bitmap of the control's size.
    // EInvalidOperation when the picture is of another kind.
    TCanvas* Canvas();
    // The off-screen copy's canvas when there is one, otherwise Canvas.
    TCanvas* CachedCanvas();
    TBitmap* Cached() const { return FCached.get(); }
    // Grows the control by the amounts on each side; its top moves up and its left moves left.
    void Inflate(int Up, int Right, int Down, int Left);
    // Invalidates, then paints at once.
    void InvalidateControl();
    // Where the picture goes, before inflation and mirroring: the draw mode's rectangles, or the
    // whole control for a missing or empty picture.
    std::vector<RECT> GetDrawRects() const;

    void Paint() override;
    // The picture's palette, for displays of 256 colours or fewer.
    HPALETTE GetPalette() override;
    // A change of the system's visual style reaches a transparent picture as well.
    void WndProc(Cl::Controls::TMessage& Message) override;
    // Composes the picture for the next paint on a worker thread, while the rest of the window is
    // still being made and drawn; that paint then only copies it. A paint that finds anything
    // changed since (size, places, opacity, picture) composes the picture itself.
    void PreparePaint();
    // A picture is being composed (or was) for the next paint.
    bool PaintPrepared() const { return FPrepared != nullptr; }

    // Applies the GIF settings to a GIF picture: plays it (looping continuously) or stops it.
    void ApplyGifSettings();

protected:
    bool CanAutoSize(int& NewWidth, int& NewHeight) override;
    void Resize() override;

private:
    void PictureChanged(TObject* Sender);
    void PictureProgress(TObject* Sender, Cl::Graphics::TProgressStage Stage, std::uint8_t PercentDone, bool RedrawNow,
                         const TRect& R, const std::wstring& Msg);
    // A new palette of the picture is realised by the active form: at once while the image paints,
    // else by a posted request. True when the form was asked.
    bool DoPaletteChange();
    // Draws the picture into every draw rectangle of Target (and of the cache) at the opacity.
    void DrawRects(TBitmap& Target, std::uint8_t Opacity);
    // On glass, a picture without an alpha channel of its own is drawn opaque through a buffered
    // paint whose alpha is then set, so that the glass does not show through it.
    void PaintOnGlass(TCanvas* Canvas);
    void UpdateCache();
    // Draws the picture into one rectangle of Target at the opacity.
    void DrawPicture(TBitmap* Target, const TRect& Rect, std::uint8_t Opacity);
    // The rectangles the picture is drawn into, inflated and mirrored as set.
    std::vector<RECT> LayerRects() const;
    // The picture composed by PreparePaint, once its worker is done, when it is what a paint now
    // draws; nothing otherwise. Either way the prepared picture is gone afterwards.
    std::unique_ptr<TBitmap> TakePreparedLayer();
    void FinishPreparing();
    // Waits for a worker still composing and forgets what it composed: the picture has changed.
    void DropPreparedLayer();
    // The picture as a bitmap: the graphic itself when it is one, else a converted copy kept until
    // the picture changes.
    TBitmap* PictureBitmap();

    std::unique_ptr<TPicture> FPicture;
    TProgressEvent FOnProgress;
    bool FIncrementalDisplay = false;
    bool FTransparent = true;
    bool FDrawing = false;
    TDrawMode FDrawMode = TDrawMode::CenterFit;
    std::unique_ptr<CImageGif> FGifSettings;
    std::uint8_t FOpacity = 255;
    bool FSmoothPicure = true;
    bool FTransparentGraphic = false;
    int FInflationValue = 0;
    int FRotationValue = 0;
    bool FDrawCache = false;
    std::unique_ptr<TBitmap> FCached;
    bool FCacheCreated = false;
    bool FFlipX = false;
    bool FFlipY = false;
    std::unique_ptr<TBitmap> FConverted;
    // What PreparePaint composes, and for what.
    struct TPreparedLayer {
        int Width = 0;
        int Height = 0;
        std::vector<RECT> Rects;
        std::uint8_t Opacity = 255;
        bool Smooth = true;
        const Cl::Graphics::TGraphic* Graphic = nullptr;
        std::unique_ptr<TBitmap> Layer;
        bool Failed = false;
        std::thread Worker;
    };
    std::unique_ptr<TPreparedLayer> FPrepared;
    std::wstring FAccessibleName;
};

// Makes CImage known to form descriptions; part of the start-up sequence.
void RegisterClasses();

} // namespace Tarn::Visual::Image
