#pragma once
// GIF (every frame composed, with its delay, and playback) and JPEG pictures decoded through the
// platform's Windows Imaging Component, and icons.

#include "Cl.Graphics.h"
#include "Cl.Handles.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace Cl::Imaging {

using Graphics::TBitmap;
using Graphics::TCanvas;
using Graphics::TGraphic;
using Graphics::TRect;

// The frames of a multi-frame picture as the decoder delivers them: each a 32-bit straight-alpha
// BGRA image of its own size, placed at (Left, Top) of the logical screen.
struct TWicFrame {
    int Left = 0, Top = 0, Width = 0, Height = 0;
    int DelayCentiseconds = 0;
    int Disposal = 0; // 0/1 keep, 2 clear to transparent, 3 restore the previous picture
    std::vector<std::uint8_t> Bgra;
};
struct TWicPicture {
    bool IsGif = false;
    int Width = 0, Height = 0; // the logical screen for a GIF, else the first frame's size
    int LoopCount = 0;         // GIF: repetitions after the first play; 0 = forever
    std::vector<TWicFrame> Frames;
};
// EInvalidGraphic with the reason when the platform cannot decode the bytes.
TWicPicture DecodeWithWic(std::span<const std::uint8_t> bytes);

enum class TGIFAnimationLoop { glDisabled, glEnabled, glContinously };

// What paces GIF playback: by default thread timers of the calling (window) thread. Tests put in a
// clock of their own and step it, so that playback follows the file's delays without waiting.
class IGifPlaybackTimer {
public:
    virtual ~IGifPlaybackTimer() = default;
    // Calls Tick every IntervalMs on the calling thread until stopped; a non-zero id, or 0.
    virtual UINT_PTR Start(UINT IntervalMs, TIMERPROC Tick) = 0;
    virtual void Stop(UINT_PTR Id) = 0;
};
// Installs Timer for every GIF that schedules its next frame from now on (nullptr restores the
// thread timers) and returns the previous one. A playing GIF stops through the timer it started on,
// so swap it only while none plays.
IGifPlaybackTimer* SetGifPlaybackTimer(IGifPlaybackTimer* Timer);

class TGIFImage : public TGraphic {
public:
    TGIFImage();
    ~TGIFImage() override;

    static const TypInfo::TClassInfo& StaticClassInfo();
    const TypInfo::TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    void Assign(Classes::TPersistent* Source) override;

    int Width() const override { return FWidth; }
    int Height() const override { return FHeight; }
    bool Transparent() const override { return true; }
    // Draws the current frame.
    void Draw(TCanvas* canvas, const TRect& rect) override;
    void DrawTransparent(TCanvas* canvas, const TRect& rect, std::uint8_t opacity) override;
    void LoadFromStream(Streams::TStream& stream) override;
    void SaveToStream(Streams::TStream& stream) override;
    std::unique_ptr<TGraphic> NewInstance() const override { return std::make_unique<TGIFImage>(); }
    void AssignToBitmap(TBitmap& dest) override;

    int FrameCount() const { return static_cast<int>(FFrames.size()); }
    // Frame i composed over the frames before it (as a viewer shows it), 32-bit premultiplied.
    TBitmap* Frame(int index) const;
    // Milliseconds frame i stays on screen, as the file gives it.
    int Delay(int index) const;
    // Repetitions after the first play, as the file stores it (0 = forever); glEnabled honours it.
    int LoopCount() const { return FLoopCount; }
    int CurrentFrame() const { return FCurrentFrame; }
    void SetCurrentFrame(int index);

    // Playback on a thread timer of the calling (window) thread; each step raises OnChange.
    bool Animate() const { return FAnimate; }
    void SetAnimate(bool value);
    // Percent of the file's speed; the class library's default is 100.
    int AnimationSpeed() const { return FAnimationSpeed; }
    void SetAnimationSpeed(int value);
    TGIFAnimationLoop AnimateLoop() const { return FAnimateLoop; }
    void SetAnimateLoop(TGIFAnimationLoop value) { FAnimateLoop = value; }
    // One playback step: the next frame (or stop at the end when not looping). The timer calls
    // it; answers whether the frame changed.
    bool Step();

private:
    void Schedule();
    void Unschedule();
    static void CALLBACK TimerProc(HWND, UINT, UINT_PTR id, DWORD);

    int FWidth = 0;
    int FHeight = 0;
    std::vector<std::unique_ptr<TBitmap>> FFrames;
    std::vector<int> FDelays;
    int FLoopCount = 0;
    int FCurrentFrame = 0;
    bool FAnimate = false;
    int FAnimationSpeed = 100;
    TGIFAnimationLoop FAnimateLoop = TGIFAnimationLoop::glEnabled;
    int FLoopsDone = 0;
    UINT_PTR FTimer = 0;
    IGifPlaybackTimer* FTimerSource = nullptr; // the timer FTimer came from
    std::vector<std::uint8_t> FData;           // the file, for saving
};

// A JPEG (or any single-frame picture WIC reads) as a 24-bit bitmap.
class TJPEGImage : public TGraphic {
public:
    static const TypInfo::TClassInfo& StaticClassInfo();
    const TypInfo::TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    void Assign(Classes::TPersistent* Source) override;

    int Width() const override { return FBitmap.Width(); }
    int Height() const override { return FBitmap.Height(); }
    void Draw(TCanvas* canvas, const TRect& rect) override { FBitmap.Draw(canvas, rect); }
    void DrawTransparent(TCanvas* canvas, const TRect& rect, std::uint8_t opacity) override
    {
        FBitmap.DrawTransparent(canvas, rect, opacity);
    }
    void LoadFromStream(Streams::TStream& stream) override;
    void SaveToStream(Streams::TStream& stream) override;
    std::unique_ptr<TGraphic> NewInstance() const override { return std::make_unique<TJPEGImage>(); }
    void AssignToBitmap(TBitmap& dest) override { dest.Assign(&FBitmap); }
    const TBitmap& Bitmap() const { return FBitmap; }

private:
    TBitmap FBitmap;
    std::vector<std::uint8_t> FData;
};

// An icon: an owned HICON, from a .ico file or from a handle.
class TIcon : public TGraphic {
public:
    static const TypInfo::TClassInfo& StaticClassInfo();
    const TypInfo::TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    // Another icon is copied (its handle duplicated).
    void Assign(Classes::TPersistent* Source) override;

    int Width() const override { return FWidth; }
    int Height() const override { return FHeight; }
    bool Transparent() const override { return true; }
    void Draw(TCanvas* canvas, const TRect& rect) override;
    // Picks the largest image of the file (deepest colour among equals).
    void LoadFromStream(Streams::TStream& stream) override;
    // Writes the file it was loaded from; EInvalidGraphicOperation for an icon made from a handle.
    void SaveToStream(Streams::TStream& stream) override;
    std::unique_ptr<TGraphic> NewInstance() const override { return std::make_unique<TIcon>(); }
    // Exact premultiplied alpha, whatever form the icon's own bits have.
    void AssignToBitmap(TBitmap& dest) override;

    HICON Handle() const { return FHandle.Get(); }
    // Takes ownership of the handle.
    void SetHandle(HICON value);
    // Gives up ownership: the caller destroys the handle.
    HICON ReleaseHandle();

private:
    Handles::TIconHandle FHandle;
    int FWidth = 0;
    int FHeight = 0;
    std::vector<std::uint8_t> FData;
};

} // namespace Cl::Imaging
