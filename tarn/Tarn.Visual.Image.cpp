/*
 * Places a picture in a control, composes it in a 32-bit layer and draws that layer onto the
 * parent's canvas. A paint takes the draw mode's rectangles, inflates and mirrors them, and scales
 * the picture into each one. The same composition can run ahead on a worker thread, and a paint
 * uses the result only while its recorded inputs still match. Changes of the picture arrive at one
 * handler, which waits for the worker, drops the converted copy and the prepared layer, and
 * reapplies the GIF settings. The worker reads the picture's own bitmap, so it has to be joined
 * before that bitmap goes away.
 */
#include "Tarn.Visual.Image.h"

#include "Cl.Forms.h"
#include "Cl.Imaging.h"
#include "Cl.SysUtils.h"
#include "Tarn.GDI.h"

#include <windows.h>

#include <uxtheme.h>

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace Tarn::Visual::Image {

using Cl::Controls::TAlign;
using Cl::Controls::TControlStyleItem;
using Cl::Graphics::RectHeight;
using Cl::Graphics::RectWidth;
using Cl::Graphics::TGraphic;
using Cl::Imaging::TGIFImage;
using Cl::Imaging::TIcon;
using Cl::TypInfo::TClassInfoBuilder;

namespace {

bool Designing(const TComponent* Component)
{
    return Component->ComponentState().Contains(Cl::Classes::TComponentStateItem::csDesigning);
}

// The flag that keeps FDrawing set for one paint, also when drawing fails.
class TDrawingScope {
public:
    // The old value is restored, not false: a paint nested in another leaves the flag true, and
    // only the outer scope clears it.
    explicit TDrawingScope(bool& Flag) : FFlag(Flag), FPrevious(std::exchange(Flag, true)) {}
    ~TDrawingScope() { FFlag = FPrevious; }
    TDrawingScope(const TDrawingScope&) = delete;
    TDrawingScope& operator=(const TDrawingScope&) = delete;

private:
    bool& FFlag;
    bool FPrevious;
};

} // namespace

const Cl::TypInfo::TEnumInfo& TDrawModeInfo()
{
    // Built on the first call and shared afterwards, so no start-up order between units matters.
    static const Cl::TypInfo::TEnumInfo info{
        L"TDrawMode",
        {L"Fill", L"Fit", L"Stretch", L"Center", L"CenterFill", L"Center3Fill", L"CenterFit", L"Normal", L"Tile"}};
    return info;
}

// ---- CImageGif ------------------------------------------------------------------------------------------

const TClassInfo& CImageGif::StaticClassInfo()
{
    using C = CImageGif;
    static const TClassInfo info = TClassInfoBuilder<C>(L"CImageGif", &Components::TMPersistent::StaticClassInfo())
                                       .Boolean(L"Enable", &C::Enable, &C::SetEnable)
                                       .Integer(L"AnimationSpeed", &C::AnimationSpeed, &C::SetAnimationSpeed)
                                       .Build();
    return info;
}

CImageGif::CImageGif(TPersistent* AOwner) : TMPersistent(AOwner) {}

// Null covers three cases: an owner that is no CImage, an image without a picture, and a picture
// that is not a GIF.
CImage* CImageGif::GifOwner() const
{
    auto* image = dynamic_cast<CImage*>(Owner);
    if (image && dynamic_cast<TGIFImage*>(image->Picture()->Graphic()))
        return image;
    return nullptr;
}

void CImageGif::SetEnable(bool Value)
{
    // Stored even when there is no GIF to apply it to; PictureChanged applies the settings again
    // when a picture arrives.
    FEnable = Value;
    if (CImage* image = GifOwner())
        image->ApplyGifSettings();
}

void CImageGif::SetAnimationSpeed(int Value)
{
    // While playback is off the speed is only stored; ApplyGifSettings hands it over when Enable
    // is set.
    FSpeed = Value;
    CImage* image = GifOwner();
    if (!image || !FEnable)
        return;
    // Stopping and starting again restarts the frame that shows at the new speed.
    FEnable = false;
    // Reads FEnable as false here and so stops the GIF; the second call finds it true and starts
    // it.
    image->ApplyGifSettings();
    FEnable = true;
    image->ApplyGifSettings();
}

// ---- CImage: construction -----------------------------------------------------------------------------------

const TClassInfo& CImage::StaticClassInfo()
{
    using C = CImage;
    // The trailing values (true for Smooth, 255 for Opacity, CenterFit for DrawMode) equal what a
    // new CImage starts with. Keep them in step with the constructor and the field initialisers.
    static const TClassInfo info =
        TClassInfoBuilder<C>(L"CImage", &Cl::Controls::TGraphicControl::StaticClassInfo())
            .Boolean(L"FlipX", &C::FlipX, &C::SetFlipX, false)
            .Boolean(L"FlipY", &C::FlipY, &C::SetFlipY, false)
            .Boolean(L"DrawCache", &C::DrawCache, &C::SetDrawCache, false)
            .Boolean(L"TransparentGraphic", &C::TransparentGraphic, &C::SetTransparentGraphic, false)
            .Boolean(L"Smooth", &C::Smooth, &C::SetSmooth, true)
            .Integer(L"Opacity", &C::Opacity, &C::SetOpacity, 255)
            .Integer(L"RotationAngle", &C::RotationAngle, &C::SetRotationAngle, 0)
            .Integer(L"InflationValue", &C::InflationValue, &C::SetInflationValue, 0)
            .Class(L"GifSettings", CImageGif::StaticClassInfo(), &C::GifSettings, &C::SetGifSettings)
            .Enumeration(L"DrawMode", TDrawModeInfo(), &C::DrawMode, &C::SetDrawMode, TDrawMode::CenterFit)
            .Boolean(L"IncrementalDisplay", &C::IncrementalDisplay, &C::SetIncrementalDisplay, false)
            .Method(L"OnProgress", &C::OnProgress, &C::SetOnProgress)
            .Class(L"Picture", TPicture::StaticClassInfo(), &C::Picture, &C::SetPicture)
            .Boolean(L"Transparent", &C::Transparent, &C::SetTransparent, true)
            .String(L"AccessibleName", &C::AccessibleName, &C::SetAccessibleName, std::wstring())
            .Creatable()
            .Build();
    return info;
}

CImage::CImage(TComponent* AOwner) : TGraphicControl(AOwner)
{
    FGifSettings = std::make_unique<CImageGif>(this);
    FTransparent = true;
    FTransparentGraphic = false;
    FOpacity = 255;
    FDrawCache = false;
    FCacheCreated = false;
    FInflationValue = 0;
    FSmoothPicure = true;
    // Read, extended and written back whole, so the flags the base class has set survive.
    Cl::Controls::TControlStyle style = ControlStyle();
    style.Include(TControlStyleItem::csReplicatable);
    style.Include(TControlStyleItem::csPannable);
    SetControlStyle(style);
    FPicture = std::make_unique<TPicture>();
    // Both handlers capture this, so they must not outlive the control; the destructor clears them
    // before it releases the picture.
    FPicture->OnChange = [this](TObject* Sender) { PictureChanged(Sender); };
    FPicture->OnProgress = [this](TObject* Sender, Cl::Graphics::TProgressStage Stage, std::uint8_t PercentDone,
                                  bool RedrawNow, const TRect& R, const std::wstring& Msg) {
        PictureProgress(Sender, Stage, PercentDone, RedrawNow, R, Msg);
    };
    FDrawMode = TDrawMode::CenterFit;
    SetWidth(150);
    SetHeight(100);
}

CImage::~CImage()
{
    // Joined first: the worker reads the picture's bitmap, and destroying a std::thread that is
    // still joinable ends the process.
    FinishPreparing();
    // A playing GIF must not step into a control that is going away.
    FPicture->OnChange = nullptr;
    FPicture->OnProgress = nullptr;
    FPicture.reset();
    FCached.reset();
}

// ---- setters ------------------------------------------------------------------------------------------

void CImage::SetDrawMode(TDrawMode Value)
{
    // A layer prepared under another mode needs no dropping here: TakePreparedLayer compares
    // rectangles and rejects it if they differ.
    FDrawMode = Value;
    Repaint();
}

void CImage::SetGifSettings(CImageGif* Value)
{
    // Assigning the image's own settings object skips the copy but still applies the values.
    if (Value != FGifSettings.get())
        FGifSettings->Assign(Value);
    ApplyGifSettings();
}

void CImage::SetOpacity(int Value)
{
    // Clamped before narrowing: 300 becomes 255 and -5 becomes 0, where a bare cast would give 44
    // and 251.
    FOpacity = static_cast<std::uint8_t>(std::clamp(Value, 0, 255));
    Repaint();
}

void CImage::SetSmooth(bool Value)
{
    FSmoothPicure = Value;
    Invalidate();
}

void CImage::SetFlipX(bool Value)
{
    FFlipX = Value;
    Invalidate();
}

void CImage::SetFlipY(bool Value)
{
    FFlipY = Value;
    Invalidate();
}

void CImage::SetInflationValue(int Value)
{
    FInflationValue = Value;
    Repaint();
}

void CImage::SetRotationAngle(int Value)
{
    FRotationValue = Value;
    Repaint();
}

void CImage::SetTransparent(bool Value)
{
    // An unchanged value stops here, because PictureChanged would throw away the converted copy
    // and any prepared layer for nothing.
    if (Value == FTransparent)
        return;
    FTransparent = Value;
    PictureChanged(this);
}

void CImage::SetTransparentGraphic(bool Value)
{
    FTransparentGraphic = Value;
    // This is the path that hands the flag to the graphic and works out again whether the control
    // is opaque.
    PictureChanged(this);
}

void CImage::SetDrawCache(bool Value)
{
    if (Value == FDrawCache)
        return;
    FDrawCache = Value;
    // Creates or frees the copy only; a new one gets the picture when DrawRects next runs.
    UpdateCache();
}

// ---- public operations ------------------------------------------------------------------------------------

TCanvas* CImage::Canvas()
{
    if (!FPicture->Graphic()) {
        // This bitmap ends with the block, so the canvas returned below is taken from the graphic
        // the picture holds, not from this local.
        TBitmap bitmap(Width(), Height());
        FPicture->SetGraphic(&bitmap);
    }
    auto* bitmap = dynamic_cast<TBitmap*>(FPicture->Graphic());
    if (!bitmap)
        throw Cl::SysUtils::EInvalidOperation(L"Can only modify an image if it contains a bitmap");
    return bitmap->Canvas();
}

TCanvas* CImage::CachedCanvas()
{
    return FCacheCreated ? FCached->Canvas() : Canvas();
}

void CImage::Inflate(int Up, int Right, int Down, int Left)
{
    // For a control at 100,50 of 150 x 100, Inflate(5, 10, 5, 10) gives 90,45 and 170 x 110. The
    // parameter Left hides the method, hence this->Left().
    SetBounds(this->Left() - Left, Top() - Up, Width() + Left + Right, Height() + Up + Down);
}

void CImage::InvalidateControl()
{
    Invalidate();
    Update();
}

// The result holds at least one rectangle on every return, and PaintOnGlass and PictureChanged
// rely on that when they call front().
std::vector<RECT> CImage::GetDrawRects() const
{
    const RECT whole{0, 0, Width(), Height()};
    TGraphic* graphic = FPicture->Graphic();
    if (!graphic || graphic->Empty() || graphic->Width() < 1 || graphic->Height() < 1)
        return {whole};
    try {
        std::vector<RECT> rects = Graphics::GetPlacementRects(graphic->Width(), graphic->Height(), whole,
                                                              Graphics::GetDrawModeSettings(FDrawMode));
        if (rects.empty())
            return {whole};
        return rects;
    } catch (const Cl::SysUtils::Exception&) {
        // A class library error during placement falls back to the whole control, so a paint can
        // go on.
        return {whole};
    }
}

// ---- painting ------------------------------------------------------------------------------------------

std::vector<RECT> CImage::LayerRects() const
{
    std::vector<RECT> rects = GetDrawRects();
    for (RECT& rect : rects) {
        // An inflation of 10 turns 0,0,150,100 into -10,-10,160,110; a negative value shrinks the
        // rectangle.
        InflateRect(&rect, FInflationValue, FInflationValue);
        // Swapped edges, and so a negative width or height, are how mirroring reaches the drawing
        // code. This has to follow the inflation: InflateRect lowers left and raises right, so
        // 150..0 inflated by 10 would become 140..10 and shrink.
        if (FFlipX)
            std::swap(rect.left, rect.right);
        if (FFlipY)
            std::swap(rect.top, rect.bottom);
    }
    return rects;
}

void CImage::Paint()
{
    // Qualified because CImage::Canvas hides the base method and returns the canvas of the
    // picture's bitmap instead of the control's.
    TCanvas* canvas = TGraphicControl::Canvas();
    if (Designing(this)) {
        canvas->Pen()->SetStyle(Cl::Graphics::TPenStyle::psDash);
        canvas->Brush()->SetStyle(Cl::Graphics::TBrushStyle::bsClear);
        canvas->Rectangle(0, 0, Width(), Height());
    }
    // While this is set, a change raised by the drawing itself does not invalidate the control
    // again, and a palette request goes to the form at once instead of being posted.
    TDrawingScope drawing(FDrawing);
    const TGraphic* graphic = FPicture->Graphic();
    if (ControlState().Contains(Cl::Controls::TControlStateItem::csGlassPaint) && graphic &&
        !graphic->SupportsPartialTransparency()) {
        // On glass the picture is drawn opaque: a layer composed at the control's opacity is no use.
        TakePreparedLayer();
        PaintOnGlass(canvas);
        return;
    }
    // The layer is moved out, so it serves one paint; the next one composes afresh unless
    // PreparePaint runs again.
    if (const std::unique_ptr<TBitmap> prepared = TakePreparedLayer()) {
        prepared->Draw(canvas, {0, 0, Width(), Height()});
        canvas->Changed();
        return;
    }
    // The parent's paint context is moved and clipped to the control, which GDI+ does not follow on
    // every platform: the picture is composed in a layer of the control's size and blended on by GDI.
    TBitmap layer(Width(), Height(), Cl::Graphics::TPixelFormat::pf32bit);
    layer.SetAlphaFormat(Cl::Graphics::TAlphaFormat::afPremultiplied);
    // The opacity goes in while composing, so the finished layer is drawn below without one.
    DrawRects(layer, FOpacity);
    layer.Draw(canvas, {0, 0, Width(), Height()});
    canvas->Changed();
}

void CImage::DrawRects(TBitmap& Target, std::uint8_t Opacity)
{
    for (const RECT& rect : LayerRects()) {
        DrawPicture(&Target, rect, Opacity);
        // The copy is filled only here. A paint from a prepared layer would skip it, which is why
        // PreparePaint and TakePreparedLayer both refuse while DrawCache is on.
        if (FDrawCache && FCacheCreated)
            DrawPicture(FCached.get(), rect, Opacity);
    }
}

namespace {

// A buffered paint over part of a device context, ended (and copied to the target) on every path.
class TBufferedPaint {
public:
    TBufferedPaint(HDC Target, const RECT& Area)
    {
        // Kept apart from the buffer's own state: the start-up can succeed and BeginBufferedPaint
        // still fail, and the destructor must then undo only the first.
        if (SUCCEEDED(BufferedPaintInit())) {
            FInitialised = true;
            // Cleared first: whatever the picture leaves of the area stays see-through.
            BP_PAINTPARAMS params{sizeof(params), BPPF_ERASE, nullptr, nullptr};
            FBuffer = BeginBufferedPaint(Target, &Area, BPBF_TOPDOWNDIB, &params, &FDC);
        }
    }
    // A copy would end the same buffer twice.
    TBufferedPaint(const TBufferedPaint&) = delete;
    TBufferedPaint& operator=(const TBufferedPaint&) = delete;
    ~TBufferedPaint()
    {
        // TRUE copies the buffer to the target. It comes before BufferedPaintUnInit, which has to
        // be the last call of the pair opened in the constructor.
        if (FBuffer)
            EndBufferedPaint(FBuffer, TRUE);
        if (FInitialised)
            BufferedPaintUnInit();
    }
    HPAINTBUFFER Buffer() const { return FBuffer; }
    HDC DC() const { return FDC; }

private:
    bool FInitialised = false;
    HPAINTBUFFER FBuffer = nullptr;
    HDC FDC = nullptr;
};

} // namespace

void CImage::PaintOnGlass(TCanvas* Canvas)
{
    // Taken from GetDrawRects and not LayerRects, so FlipX and FlipY do not swap the edges of the
    // area asked for.
    const RECT area = GetDrawRects().front();
    TBitmap layer(Width(), Height(), Cl::Graphics::TPixelFormat::pf32bit);
    layer.SetAlphaFormat(Cl::Graphics::TAlphaFormat::afPremultiplied);
    DrawRects(layer, 255);
    TBufferedPaint paint(Canvas->Handle(), area);
    if (!paint.Buffer()) {
        // Without a paint buffer the picture is drawn as anywhere else.
        layer.Draw(Canvas, {0, 0, Width(), Height()});
        Canvas->Changed();
        return;
    }
    // The buffer keeps the target's coordinates: the layer goes where it would have gone.
    TCanvas buffer;
    buffer.SetHandle(paint.DC());
    layer.Draw(&buffer, {0, 0, Width(), Height()});
    // The device context belongs to the paint buffer, so the canvas lets go of it before either is
    // destroyed.
    buffer.SetHandle(nullptr);
    // A null rectangle means the whole buffer. It runs after the drawing, so it has the last word
    // on alpha, and before the destructor of paint copies the result to the target.
    BufferedPaintSetAlpha(paint.Buffer(), nullptr, 255);
}

void CImage::PreparePaint()
{
    // An earlier worker is joined before its record is freed on the next line, since that record
    // holds the layer it writes to.
    FinishPreparing();
    FPrepared.reset();
    TGraphic* graphic = FPicture->Graphic();
    // An animated picture, a copy kept beside the screen and a designer draw as they always do.
    if (!graphic || graphic->Empty() || FGifSettings->Enable() || FDrawCache || Designing(this) || Width() < 1 ||
        Height() < 1)
        return;
    // Only scaling is worth a thread (and the memory one costs): a picture at its own size is
    // composed at once.
    std::vector<RECT> rects = LayerRects();
    // The absolute values let mirrored rectangles count too: a 64 x 64 picture flipped into 64..0
    // is still at its own size.
    if (std::all_of(rects.begin(), rects.end(), [graphic](const RECT& rect) {
            return std::abs(rect.right - rect.left) == graphic->Width() &&
                   std::abs(rect.bottom - rect.top) == graphic->Height();
        }))
        return;
    // A snapshot of what the composition depends on: the worker reads these values instead of the
    // control's fields, and TakePreparedLayer compares them with the current ones.
    auto prepared = std::make_unique<TPreparedLayer>();
    prepared->Width = Width();
    prepared->Height = Height();
    prepared->Rects = std::move(rects);
    prepared->Opacity = FOpacity;
    prepared->Smooth = FSmoothPicure;
    prepared->Graphic = graphic;
    prepared->Layer = std::make_unique<TBitmap>(Width(), Height(), Cl::Graphics::TPixelFormat::pf32bit);
    prepared->Layer->SetAlphaFormat(Cl::Graphics::TAlphaFormat::afPremultiplied);
    // Called on this thread because it may create FConverted; the worker gets only the finished
    // pointer.
    TBitmap* source = PictureBitmap();
    // Both bitmaps' pixels exist before the worker touches them; nothing else touches them until
    // it is done (a change of the picture waits for it).
    source->ScanLine(0);
    prepared->Layer->ScanLine(0);
    // The record lives on the heap, so this pointer stays valid when the unique_ptr moves into
    // FPrepared below.
    TPreparedLayer* work = prepared.get();
    // An exception leaving a thread's function would end the process, so a failure is only noted
    // and the paint composes the picture itself. Failed needs no lock, as it is read after the
    // join.
    prepared->Worker = std::thread([work, source] {
        try {
            for (const RECT& rect : work->Rects)
                GDI::DrawHighQuality(work->Layer.get(), rect, source, work->Opacity, !work->Smooth);
        } catch (...) {
            work->Failed = true;
        }
    });
    FPrepared = std::move(prepared);
}

void CImage::FinishPreparing()
{
    // Blocks until the worker is done. A joined thread is no longer joinable, so repeated calls do
    // nothing.
    if (FPrepared && FPrepared->Worker.joinable())
        FPrepared->Worker.join();
}

void CImage::DropPreparedLayer()
{
    FinishPreparing();
    FPrepared.reset();
}

std::unique_ptr<TBitmap> CImage::TakePreparedLayer()
{
    if (!FPrepared)
        return nullptr;
    FinishPreparing();
    // Moved into a local, so FPrepared is empty and the record is freed whichever return follows.
    const std::unique_ptr<TPreparedLayer> prepared = std::move(FPrepared);
    // Graphic is compared by address only; a change inside the same graphic is covered by
    // PictureChanged, which drops the layer.
    if (prepared->Failed || prepared->Width != Width() || prepared->Height != Height() ||
        prepared->Opacity != FOpacity || prepared->Smooth != FSmoothPicure ||
        prepared->Graphic != FPicture->Graphic() || FGifSettings->Enable() || FDrawCache)
        return nullptr;
    // Draw mode, inflation and mirroring are not recorded one by one, because they show in these
    // rectangles. A layer made before FlipX was set has left and right the other way round and is
    // refused.
    const std::vector<RECT> rects = LayerRects();
    // With both end iterators given, lists of different length compare unequal instead of being
    // read past the end.
    if (!std::equal(rects.begin(), rects.end(), prepared->Rects.begin(), prepared->Rects.end(),
                    [](const RECT& a, const RECT& b) { return EqualRect(&a, &b) != FALSE; }))
        return nullptr;
    return std::move(prepared->Layer);
}

// Needs a graphic, which both callers check first. The pointer is borrowed: for a converted copy
// it lasts until FConverted is reset.
TBitmap* CImage::PictureBitmap()
{
    TGraphic* graphic = FPicture->Graphic();
    if (auto* bitmap = dynamic_cast<TBitmap*>(graphic))
        return bitmap;
    if (!FConverted) {
        // Built aside: a picture that changes while it is drawn drops the copy being made.
        auto converted = std::make_unique<TBitmap>();
        graphic->AssignToBitmap(*converted);
        FConverted = std::move(converted);
    }
    return FConverted.get();
}

void CImage::DrawPicture(TBitmap* Target, const TRect& Rect, std::uint8_t Opacity)
{
    TGraphic* graphic = FPicture->Graphic();
    if (!graphic || graphic->Empty())
        return;
    // Enable decides here, whatever the picture's kind: at 255 the graphic draws itself, below
    // that its bitmap is blended at the opacity.
    if (FGifSettings->Enable()) {
        if (Opacity == 255)
            graphic->Draw(Target->Canvas(), Rect);
        else
            PictureBitmap()->DrawTransparent(Target->Canvas(), Rect, Opacity);
        return;
    }
    // The smooth picture takes the bilinear filter; the other one the sharper high-quality one.
    GDI::DrawHighQuality(Target, Rect, PictureBitmap(), Opacity, !FSmoothPicure);
    Target->Canvas()->Changed();
}

// ---- the picture and its size -------------------------------------------------------------------------------

void CImage::PictureChanged(TObject* Sender)
{
    (void)Sender;
    // A worker may be reading the converted copy, and what it composes shows the picture as it was.
    DropPreparedLayer();
    // Frames of a playing GIF and edits through Canvas both arrive here: the converted copy is old.
    FConverted.reset();
    TGraphic* graphic = FPicture->Graphic();
    // A picture without a size leaves the control as it is, so clearing the picture does not
    // collapse it to nothing.
    if (AutoSize() && FPicture->Width() > 0 && FPicture->Height() > 0)
        SetBounds(Left(), Top(), FPicture->Width(), FPicture->Height());
    Cl::Controls::TControlStyle style = ControlStyle();
    if (graphic) {
        if (!dynamic_cast<TIcon*>(graphic))
            graphic->SetTransparent(FTransparentGraphic);
        const RECT first = GetDrawRects().front();
        const bool coversControl =
            first.left <= 0 && first.top <= 0 && first.right >= Width() && first.bottom >= Height();
        // The control counts as opaque only if the picture hides everything behind it. In a
        // control 150 wide, a first rectangle from 25 to 125 leaves strips at both sides that the
        // parent has to paint.
        if (graphic->Transparent() || !coversControl)
            style.Exclude(TControlStyleItem::csOpaque);
        else
            style.Include(TControlStyleItem::csOpaque);
    } else {
        style.Exclude(TControlStyleItem::csOpaque);
    }
    SetControlStyle(style);
    if (graphic && DoPaletteChange() && FDrawing)
        Update();
    // A change that arrives during a paint asks for no further one, or each paint that raises a
    // change would request the next.
    if (!FDrawing)
        Invalidate();
    // Lets a newly loaded GIF start with the stored settings; other pictures are ignored there.
    ApplyGifSettings();
}

bool CImage::DoPaletteChange()
{
    TGraphic* graphic = FPicture->Graphic();
    if (!graphic || !graphic->PaletteModified() || !Visible() ||
        ComponentState().Contains(Cl::Classes::TComponentStateItem::csLoading))
        return false;
    // Nothing to realise, so the flag is cleared and later calls return early.
    if (!graphic->Palette()) {
        graphic->SetPaletteModified(false);
        return false;
    }
    // Without an active form that has a handle, PaletteModified stays set, so a later call tries
    // again.
    auto* form = dynamic_cast<Cl::Forms::TCustomForm*>(Cl::Controls::GetParentForm(this));
    if (!form || !form->Active() || !form->HandleAllocated())
        return false;
    if (FDrawing)
        form->Perform(WM_QUERYNEWPALETTE);
    else
        PostMessageW(form->Handle(), WM_QUERYNEWPALETTE, 0, 0);
    graphic->SetPaletteModified(false);
    return true;
}

HPALETTE CImage::GetPalette()
{
    const TGraphic* graphic = FPicture->Graphic();
    return graphic ? graphic->Palette() : nullptr;
}

void CImage::PictureProgress(TObject* Sender, Cl::Graphics::TProgressStage Stage, std::uint8_t PercentDone,
                             bool RedrawNow, const TRect& R, const std::wstring& Msg)
{
    if (FIncrementalDisplay && RedrawNow) {
        // The picture has decoded more since it was last converted (and a worker may be reading the
        // converted copy).
        DropPreparedLayer();
        FConverted.reset();
        // Either way the new part is drawn before OnProgress is called below.
        if (DoPaletteChange())
            Update();
        else
            Paint();
    }
    if (FOnProgress)
        FOnProgress(Sender, Stage, PercentDone, RedrawNow, R, Msg);
}

void CImage::WndProc(Cl::Controls::TMessage& Message)
{
    TGraphicControl::WndProc(Message);
    if (Message.Msg != Cl::Controls::CM_STYLECHANGED)
        return;
    // The picture takes the new style only when its transparency is made again.
    TGraphic* graphic = FPicture->Graphic();
    // Icons are left out, as they are in PictureChanged, which never sets their transparency
    // either.
    if (FTransparent && graphic && !dynamic_cast<TIcon*>(graphic) && graphic->Transparent()) {
        graphic->SetTransparent(false);
        graphic->SetTransparent(true);
    }
}

void CImage::ApplyGifSettings()
{
    auto* gif = dynamic_cast<TGIFImage*>(FPicture->Graphic());
    if (!gif)
        return;
    // Looping and speed are set before SetAnimate, so playback starts with both in place.
    gif->SetAnimateLoop(Cl::Imaging::TGIFAnimationLoop::glContinously);
    gif->SetAnimationSpeed(FGifSettings->AnimationSpeed());
    gif->SetAnimate(FGifSettings->Enable());
}

bool CImage::CanAutoSize(int& NewWidth, int& NewHeight)
{
    // An empty image keeps its size in the designer, so it can still be seen and selected.
    if (Designing(this) && (!FPicture->Graphic() || FPicture->Graphic()->Empty()))
        return true;
    const TAlign align = Align();
    // Only the sides the alignment leaves free follow the picture: a 320 x 200 picture aligned to
    // the top sets the height to 200 and leaves the width alone, and alClient changes neither.
    if (align == TAlign::alNone || align == TAlign::alLeft || align == TAlign::alRight)
        NewWidth = FPicture->Width();
    if (align == TAlign::alNone || align == TAlign::alTop || align == TAlign::alBottom)
        NewHeight = FPicture->Height();
    return true;
}

void CImage::Resize()
{
    TGraphicControl::Resize();
    // The off-screen copy has to keep the control's size, because DrawRects uses the same
    // rectangles for it as for the layer.
    UpdateCache();
}

// FCached and FCacheCreated change together here, so CachedCanvas can test the flag and use the
// pointer.
void CImage::UpdateCache()
{
    if (!FDrawCache) {
        FCached.reset();
        FCacheCreated = false;
        return;
    }
    if (!FCacheCreated) {
        FCached = std::make_unique<TBitmap>();
        FCacheCreated = true;
    }
    // Reached for a new copy and for an existing one, so it serves both switching the cache on and
    // resizing.
    FCached->SetSize(Width(), Height());
}

void RegisterClasses()
{
    Cl::TypInfo::RegisterClass(CImage::StaticClassInfo());
}

} // namespace Tarn::Visual::Image
