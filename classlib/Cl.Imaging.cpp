/*
 * Decodes GIF, JPEG and icon data into bitmaps or an icon handle, and keeps the original bytes in
 * FData so that saving writes them back without encoding again. DecodeWithWic turns GIF and JPEG
 * bytes into frames of plain BGRA pixels; TGIFImage lays these over one another into complete
 * pictures, and TJPEGImage keeps the first as a 24-bit bitmap. GIF animation runs on one timer per
 * picture, set anew for each frame and found again through the map in Animations. Icon files are
 * read here directly: the directory is searched for the best image, which the platform then turns
 * into a handle.
 */
#include "Cl.Imaging.h"

#include <propidl.h>
#include <wincodec.h>

#include <algorithm>
#include <cstring>
#include <map>

namespace Cl::Imaging {

using namespace Cl::SysUtils;
using Graphics::TAlphaFormat;
using Graphics::TPixelFormat;
using Handles::TComPtr;
using TypInfo::TClassInfo;
using TypInfo::TClassInfoBuilder;

namespace {

[[noreturn]] void Fail(const std::wstring& what, HRESULT hr)
{
    // Eight hexadecimal digits and the terminator fit easily; E_FAIL appears as "(error
    // 0x80004005)".
    wchar_t code[16];
    swprintf(code, 16, L"%08X", static_cast<unsigned>(hr));
    throw EInvalidGraphic(what + L" (error 0x" + code + L")");
}

void Check(HRESULT hr, const wchar_t* what)
{
    if (FAILED(hr))
        Fail(what, hr);
}

// A metadata value as an integer, or fallback when the query has no such item.
int QueryInt(IWICMetadataQueryReader* reader, const wchar_t* path, int fallback)
{
    // Callers pass a null reader for pictures that are not GIFs, and when the picture offers no
    // metadata.
    if (!reader)
        return fallback;
    PROPVARIANT value;
    PropVariantInit(&value);
    int result = fallback;
    if (SUCCEEDED(reader->GetMetadataByName(path, &value))) {
        switch (value.vt) {
        case VT_UI1:
            result = value.bVal;
            break;
        case VT_UI2:
            result = value.uiVal;
            break;
        case VT_UI4:
            result = static_cast<int>(value.ulVal);
            break;
        case VT_I2:
            result = value.iVal;
            break;
        case VT_I4:
            result = value.lVal;
            break;
        default:
            break;
        }
    }
    // Runs on every path, because a value of an unexpected type may own memory.
    PropVariantClear(&value);
    return result;
}

// The NETSCAPE2.0 extension's loop count; 0 (forever) without one.
int QueryLoopCount(IWICMetadataQueryReader* reader)
{
    if (!reader)
        return 0;
    PROPVARIANT value;
    PropVariantInit(&value);
    int result = 0;
    // The data has to start with a block length of 3 and the block number 1; the count follows,
    // low byte first. The bytes 3, 1, 5, 0 give 5, and 3, 1, 0, 1 give 256.
    if (SUCCEEDED(reader->GetMetadataByName(L"/appext/Data", &value)) && value.vt == (VT_VECTOR | VT_UI1) &&
        value.caub.cElems >= 4 && value.caub.pElems[0] == 3 && value.caub.pElems[1] == 1)
        result = value.caub.pElems[2] | (value.caub.pElems[3] << 8);
    PropVariantClear(&value);
    return result;
}

std::unique_ptr<TBitmap> PremultipliedBitmap(int width, int height, const std::uint8_t* bgra)
{
    auto bitmap = std::make_unique<TBitmap>(width, height, TPixelFormat::pf32bit);
    bitmap->SetAlphaFormat(TAlphaFormat::afPremultiplied);
    for (int y = 0; y < height; ++y) {
        auto* to = static_cast<std::uint8_t*>(bitmap->ScanLine(y));
        // The source rows lie back to back, while each target row is asked for by number, so
        // padding or row order in the bitmap does not matter. The cast makes the offset a size_t
        // before it is multiplied.
        const std::uint8_t* from = bgra + static_cast<size_t>(y) * width * 4;
        for (int x = 0; x < width * 4; x += 4) {
            // Adding 127 rounds to the nearest value: colour 200 at alpha 128 becomes 100, at
            // alpha 255 it stays 200, and at alpha 0 it becomes 0.
            const unsigned a = from[x + 3];
            for (int c = 0; c < 3; ++c)
                to[x + c] = static_cast<std::uint8_t>((from[x + c] * a + 127) / 255);
            to[x + 3] = static_cast<std::uint8_t>(a);
        }
    }
    return bitmap;
}

} // namespace

TWicPicture DecodeWithWic(std::span<const std::uint8_t> bytes)
{
    // COM for the duration of the decoding; harmless when the thread has it already.
    Handles::TComScope com;
    // Declared after the COM scope, so this and the other interface pointers are released before
    // the scope ends.
    TComPtr<IWICImagingFactory> factory;
    Check(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                           factory.ReceiveVoid()),
          L"The imaging component is not available");
    TComPtr<IWICStream> stream;
    Check(factory->CreateStream(stream.Receive()), L"Cannot read the picture");
    // The stream reads the caller's memory in place, so the bytes must stay valid until the
    // decoder is gone. The cast only satisfies the parameter type; decoding does not write.
    Check(stream->InitializeFromMemory(const_cast<BYTE*>(bytes.data()), static_cast<DWORD>(bytes.size())),
          L"Cannot read the picture");
    TComPtr<IWICBitmapDecoder> decoder;
    Check(factory->CreateDecoderFromStream(stream.Get(), nullptr, WICDecodeMetadataCacheOnLoad, decoder.Receive()),
          L"Picture format not recognised or the file is damaged");
    GUID container{};
    decoder->GetContainerFormat(&container);
    TWicPicture picture;
    picture.IsGif = IsEqualGUID(container, GUID_ContainerFormatGif);

    TComPtr<IWICMetadataQueryReader> global;
    // The result is not checked: a missing reader stays null and the queries below then give their
    // defaults.
    if (picture.IsGif)
        decoder->GetMetadataQueryReader(global.Receive());
    UINT count = 0;
    Check(decoder->GetFrameCount(&count), L"Cannot read the picture's frames");
    if (count == 0)
        throw EInvalidGraphic(L"The picture has no frames");
    for (UINT i = 0; i < count; ++i) {
        TComPtr<IWICBitmapFrameDecode> frame;
        Check(decoder->GetFrame(i, frame.Receive()), L"Cannot read a frame of the picture");
        TWicFrame out;
        UINT w = 0, h = 0;
        Check(frame->GetSize(&w, &h), L"Cannot read a frame of the picture");
        // At most 67,108,864 pixels, so a frame of 8192 by 8192 just passes and needs 256 MB. The
        // product is formed in 64 bits, and the test comes before memory is reserved. The limit
        // also keeps the byte count within the UINT that CopyPixels takes.
        if (w == 0 || h == 0 || static_cast<std::uint64_t>(w) * h > (std::uint64_t{1} << 26))
            throw EInvalidGraphic(L"Invalid picture size");
        out.Width = static_cast<int>(w);
        out.Height = static_cast<int>(h);
        if (picture.IsGif) {
            TComPtr<IWICMetadataQueryReader> reader;
            frame->GetMetadataQueryReader(reader.Receive());
            out.Left = QueryInt(reader.Get(), L"/imgdesc/Left", 0);
            out.Top = QueryInt(reader.Get(), L"/imgdesc/Top", 0);
            out.DelayCentiseconds = QueryInt(reader.Get(), L"/grctlext/Delay", 0);
            out.Disposal = QueryInt(reader.Get(), L"/grctlext/Disposal", 0);
        }
        TComPtr<IWICBitmapSource> converted;
        // Alpha is not multiplied into the colours in this format; PremultipliedBitmap does that
        // later for GIF frames.
        Check(WICConvertBitmapSource(GUID_WICPixelFormat32bppBGRA, frame.Get(), converted.Receive()),
              L"Cannot convert the picture");
        out.Bgra.resize(static_cast<size_t>(w) * h * 4);
        Check(converted->CopyPixels(nullptr, w * 4, static_cast<UINT>(out.Bgra.size()), out.Bgra.data()),
              L"Cannot decode the picture");
        picture.Frames.push_back(std::move(out));
    }
    // Taken only after the loop, since adding frames may move them in memory.
    const TWicFrame& first = picture.Frames.front();
    picture.Width = QueryInt(global.Get(), L"/logscrdesc/Width", 0);
    picture.Height = QueryInt(global.Get(), L"/logscrdesc/Height", 0);
    // Without a logical screen size, the picture reaches to the first frame's far edges: a frame
    // at left 10 that is 90 wide makes it 100 wide.
    if (picture.Width <= 0 || picture.Height <= 0) {
        picture.Width = first.Left + first.Width;
        picture.Height = first.Top + first.Height;
    }
    picture.LoopCount = QueryLoopCount(global.Get());
    return picture;
}

// ---- TGIFImage ---------------------------------------------------------------------------------

namespace {

// Thread timers carry no pointer of their own: the running animations by timer id.
std::map<UINT_PTR, TGIFImage*>& Animations()
{
    static std::map<UINT_PTR, TGIFImage*> animations;
    return animations;
}

class TThreadTimers final : public IGifPlaybackTimer {
public:
    // A timer without a window gets a new id from the system. Its ticks come through the message
    // loop of the thread that started it, so a picture moves only while that thread dispatches
    // messages.
    UINT_PTR Start(UINT IntervalMs, TIMERPROC Tick) override { return SetTimer(nullptr, 0, IntervalMs, Tick); }
    void Stop(UINT_PTR Id) override { KillTimer(nullptr, Id); }
};

TThreadTimers ThreadTimers;
IGifPlaybackTimer* PlaybackTimer = &ThreadTimers;

} // namespace

IGifPlaybackTimer* SetGifPlaybackTimer(IGifPlaybackTimer* Timer)
{
    // The built-in timer is reported as nullptr, so passing the result back later restores the
    // former state in either case. The timer passed in is not owned here and must outlive its use.
    IGifPlaybackTimer* previous = PlaybackTimer;
    PlaybackTimer = Timer ? Timer : &ThreadTimers;
    return previous == &ThreadTimers ? nullptr : previous;
}

TGIFImage::TGIFImage()
{
    FTransparent = true;
}

TGIFImage::~TGIFImage()
{
    // Takes the picture out of the map too, so that a late tick cannot find a destroyed object.
    Unschedule();
}

const TClassInfo& TGIFImage::StaticClassInfo()
{
    static const TClassInfo info = TClassInfoBuilder<TGIFImage>(L"TGIFImage", &TGraphic::StaticClassInfo()).Build();
    return info;
}

void TGIFImage::LoadFromStream(Streams::TStream& stream)
{
    // Decoding and composing work on local variables; if either throws, the picture shown so far
    // is left as it was.
    std::vector<std::uint8_t> data = stream.ReadRemaining();
    TWicPicture picture = DecodeWithWic(data);
    if (!picture.IsGif)
        throw EInvalidGraphic(L"The picture is not a GIF image");
    const int width = picture.Width, height = picture.Height;
    // The logical screen as a viewer keeps it, frame after frame.
    std::vector<std::uint8_t> screen(static_cast<size_t>(width) * height * 4, 0);
    std::vector<std::unique_ptr<TBitmap>> frames;
    std::vector<int> delays;
    for (const TWicFrame& frame : picture.Frames) {
        // Disposal 3 puts the screen back as it was before the frame, so a copy is needed only
        // then.
        const std::vector<std::uint8_t> before = frame.Disposal == 3 ? screen : std::vector<std::uint8_t>{};
        const int x0 = std::max(0, frame.Left), y0 = std::max(0, frame.Top);
        const int x1 = std::min(width, frame.Left + frame.Width), y1 = std::min(height, frame.Top + frame.Height);
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const std::uint8_t* from =
                    frame.Bgra.data() + (static_cast<size_t>(y - frame.Top) * frame.Width + (x - frame.Left)) * 4;
                // A fully transparent pixel lets the earlier frames show through. GIF alpha is all
                // or nothing, so no blending is needed.
                if (from[3] != 0)
                    std::memcpy(screen.data() + (static_cast<size_t>(y) * width + x) * 4, from, 4);
            }
        // The copy is made before disposal, which affects only what the next frame is drawn on.
        frames.push_back(PremultipliedBitmap(width, height, screen.data()));
        // Hundredths of a second become milliseconds: 5 gives 50.
        delays.push_back(frame.DelayCentiseconds * 10);
        if (frame.Disposal == 2) {
            for (int y = y0; y < y1; ++y)
                std::memset(screen.data() + (static_cast<size_t>(y) * width + x0) * 4, 0,
                            static_cast<size_t>(x1 - x0) * 4);
        } else if (frame.Disposal == 3) {
            screen = before;
        }
    }
    const bool wasAnimating = FAnimate;
    // The timer must not run while frames and delays are exchanged. Switching back on below starts
    // the new picture at its first frame, with its loop count at zero and its own delay.
    SetAnimate(false);
    FWidth = width;
    FHeight = height;
    FFrames = std::move(frames);
    FDelays = std::move(delays);
    FLoopCount = picture.LoopCount;
    FCurrentFrame = 0;
    FData = std::move(data);
    SetAnimate(wasAnimating);
    Changed();
}

void TGIFImage::SaveToStream(Streams::TStream& stream)
{
    if (FData.empty())
        throw EInvalidGraphicOperation(L"Cannot save an empty GIF image");
    stream.WriteBuffer(FData.data(), FData.size());
}

void TGIFImage::Assign(Classes::TPersistent* Source)
{
    auto* gif = dynamic_cast<TGIFImage*>(Source);
    if (!gif) {
        TGraphic::Assign(Source);
        return;
    }
    if (gif == this)
        return;
    Streams::TMemoryStream copy(gif->FData);
    if (gif->FData.empty()) {
        SetAnimate(false);
        FFrames.clear();
        FDelays.clear();
        FWidth = FHeight = 0;
        Changed();
    } else {
        // Decodes the other picture's bytes again, so the two share no bitmaps. This one starts at
        // its first frame, whichever the other is showing, and keeps its own animation state.
        LoadFromStream(copy);
    }
    FAnimationSpeed = gif->FAnimationSpeed;
    FAnimateLoop = gif->FAnimateLoop;
}

TBitmap* TGIFImage::Frame(int index) const
{
    // An empty picture has no valid index, so even 0 throws. The bitmap returned still belongs to
    // the picture and is gone after the next load.
    if (index < 0 || index >= FrameCount())
        throw EListError(L"List index out of bounds (" + std::to_wstring(index) + L")");
    return FFrames[static_cast<size_t>(index)].get();
}

int TGIFImage::Delay(int index) const
{
    Frame(index); // range check
    // The delay as stored in the file, in milliseconds; the minimum and the speed used for playing
    // are applied in Schedule.
    return FDelays[static_cast<size_t>(index)];
}

void TGIFImage::SetCurrentFrame(int index)
{
    Frame(index);
    if (index == FCurrentFrame)
        return;
    // A running timer is left alone, so the chosen frame stays for the rest of the interval
    // already started.
    FCurrentFrame = index;
    Changed();
}

void TGIFImage::Draw(TCanvas* canvas, const TRect& rect)
{
    if (!FFrames.empty())
        FFrames[static_cast<size_t>(FCurrentFrame)]->Draw(canvas, rect);
}

void TGIFImage::DrawTransparent(TCanvas* canvas, const TRect& rect, std::uint8_t opacity)
{
    if (!FFrames.empty())
        FFrames[static_cast<size_t>(FCurrentFrame)]->DrawTransparent(canvas, rect, opacity);
}

void TGIFImage::AssignToBitmap(TBitmap& dest)
{
    if (FFrames.empty())
        dest.Assign(nullptr);
    else
        dest.Assign(FFrames[static_cast<size_t>(FCurrentFrame)].get());
}

bool TGIFImage::Step()
{
    if (FFrames.size() < 2)
        return false;
    int next = FCurrentFrame + 1;
    if (next >= FrameCount()) {
        ++FLoopsDone;
        // The file's count is taken as repeats after the first run: with 2, the ends of the first
        // and second run start again and the third stops, leaving the last frame in view. A count
        // of 0 repeats for ever.
        const bool again =
            FAnimateLoop == TGIFAnimationLoop::glContinously ||
            (FAnimateLoop == TGIFAnimationLoop::glEnabled && (FLoopCount == 0 || FLoopsDone <= FLoopCount));
        if (!again) {
            FAnimate = false;
            Unschedule();
            return false;
        }
        next = 0;
    }
    FCurrentFrame = next;
    // The change handler may free this picture, so no member may be touched after this call.
    Changed();
    return true;
}

void TGIFImage::SetAnimate(bool value)
{
    // Switching on twice neither restarts the current frame's time nor resets the loops already
    // counted.
    if (value == FAnimate)
        return;
    FAnimate = value;
    FLoopsDone = 0;
    if (value)
        Schedule();
    else
        Unschedule();
}

void TGIFImage::SetAnimationSpeed(int value)
{
    // The speed is a percentage that Schedule divides by, so it must never be 0.
    value = std::clamp(value, 1, 1000);
    if (value == FAnimationSpeed)
        return;
    FAnimationSpeed = value;
    if (FAnimate) {
        Unschedule();
        Schedule();
    }
}

void TGIFImage::Schedule()
{
    // A picture has at most one timer. TimerProc comes here after each step, because every frame
    // may have a different delay.
    Unschedule();
    if (!FAnimate || FFrames.size() < 2)
        return;
    // Viewers show frames without a delay for a tenth of a second; so do we.
    int delay = FDelays[static_cast<size_t>(FCurrentFrame)];
    // Stored delays of 0 and 1 hundredths both end up as 100 ms; 2 hundredths stay 20 ms.
    if (delay <= 10)
        delay = 100;
    // A delay of 100 ms at speed 200 gives 50 ms; 20 ms at speed 1000 would give 2 and is raised
    // to 10.
    const UINT interval = static_cast<UINT>(std::max(10, delay * 100 / FAnimationSpeed));
    FTimer = PlaybackTimer->Start(interval, &TGIFImage::TimerProc);
    if (FTimer) {
        // Remembered so that Unschedule stops the timer where it was started, even if
        // SetGifPlaybackTimer has chosen another one since.
        FTimerSource = PlaybackTimer;
        Animations()[FTimer] = this;
    }
}

void TGIFImage::Unschedule()
{
    if (FTimer) {
        FTimerSource->Stop(FTimer);
        Animations().erase(FTimer);
        // Zero marks that no timer runs, which makes further calls do nothing.
        FTimer = 0;
    }
}

void CALLBACK TGIFImage::TimerProc(HWND, UINT, UINT_PTR id, DWORD)
{
    const auto found = Animations().find(id);
    // A tick can already be in the message queue when its timer is stopped, so an unknown id is to
    // be expected.
    if (found == Animations().end()) {
        PlaybackTimer->Stop(id);
        return;
    }
    TGIFImage* image = found->second;
    const bool stepped = image->Step();
    // The change handler may have stopped the animation or freed the picture: only a timer that
    // is still registered to this picture may go on.
    const auto again = Animations().find(id);
    // The map is consulted before the pointer is used, as the picture may no longer exist.
    // Schedule then replaces this timer with one for the new frame's delay.
    if (stepped && again != Animations().end() && again->second == image)
        image->Schedule();
}

// ---- TJPEGImage --------------------------------------------------------------------------------

const TClassInfo& TJPEGImage::StaticClassInfo()
{
    static const TClassInfo info = TClassInfoBuilder<TJPEGImage>(L"TJPEGImage", &TGraphic::StaticClassInfo()).Build();
    return info;
}

void TJPEGImage::LoadFromStream(Streams::TStream& stream)
{
    std::vector<std::uint8_t> data = stream.ReadRemaining();
    const TWicPicture picture = DecodeWithWic(data);
    const TWicFrame& frame = picture.Frames.front();
    // The bitmap has no alpha channel; the copy below takes blue, green and red from each
    // four-byte pixel and leaves out the fourth byte.
    TBitmap bitmap(frame.Width, frame.Height, TPixelFormat::pf24bit);
    for (int y = 0; y < frame.Height; ++y) {
        auto* to = static_cast<std::uint8_t*>(bitmap.ScanLine(y));
        const std::uint8_t* from = frame.Bgra.data() + static_cast<size_t>(y) * frame.Width * 4;
        for (int x = 0; x < frame.Width; ++x)
            std::memcpy(to + x * 3, from + x * 4, 3);
    }
    FBitmap.Assign(&bitmap);
    FData = std::move(data);
    Changed();
}

void TJPEGImage::SaveToStream(Streams::TStream& stream)
{
    if (FData.empty())
        throw EInvalidGraphicOperation(L"Cannot save an empty JPEG image");
    stream.WriteBuffer(FData.data(), FData.size());
}

void TJPEGImage::Assign(Classes::TPersistent* Source)
{
    auto* jpeg = dynamic_cast<TJPEGImage*>(Source);
    if (!jpeg) {
        TGraphic::Assign(Source);
        return;
    }
    if (jpeg == this)
        return;
    // Pixels and file bytes are both copied, so nothing is decoded again.
    FBitmap.Assign(&jpeg->FBitmap);
    FData = jpeg->FData;
    Changed();
}

// ---- TIcon -------------------------------------------------------------------------------------

namespace {

// Whether an icon file's image (a PNG, or a DIB with colour table, colour bits and mask) fits in
// its size, so that the platform never reads past it.
bool ImageFits(const std::uint8_t* image, size_t size)
{
    // Reads the signature and then a whole header without looking at size, so the caller must have
    // made sure of at least 40 bytes. For a PNG no sizes are worked out.
    static constexpr std::uint8_t png[] = {0x89, 'P', 'N', 'G'};
    if (std::equal(std::begin(png), std::end(png), image))
        return true;
    BITMAPINFOHEADER info;
    // Copied out because an image may start at any offset in the file, not necessarily an aligned
    // one.
    std::memcpy(&info, image, sizeof info);
    // The height counts the colour part and the mask together, hence a limit twice that of the
    // width.
    if (info.biSize < sizeof info || info.biSize > size || info.biWidth <= 0 || info.biWidth > 1024 ||
        info.biHeight <= 0 || info.biHeight > 2048 || info.biPlanes != 1)
        return false;
    const std::uint64_t bits = info.biBitCount;
    if (bits == 0 || bits > 32)
        return false;
    // A count of 0 stands for the full table at up to 8 bits, so 16 colours at 4 bits, and for no
    // table at higher depths.
    const std::uint64_t colors = info.biClrUsed ? info.biClrUsed : (bits <= 8 ? std::uint64_t{1} << bits : 0);
    if (colors > 256)
        return false;
    const std::uint64_t width = static_cast<std::uint64_t>(info.biWidth);
    const std::uint64_t rows = static_cast<std::uint64_t>(info.biHeight) / 2; // colour part, then mask
    // Each row is filled up to a multiple of four bytes: 17 pixels at 4 bits are 68 bits and take
    // 12 bytes.
    const std::uint64_t colorBytes = (width * bits + 31) / 32 * 4 * rows;
    // Some writers leave the mask out of 32-bit images, whose alpha makes it redundant.
    const std::uint64_t maskBytes = bits == 32 ? 0 : (width + 31) / 32 * 4 * rows;
    // An image of 32 by 32 at 4 bits needs 40 + 64 + 512 + 128 = 744 bytes. The limits above keep
    // the sum far from overflowing 64 bits.
    return info.biSize + colors * 4 + colorBytes + maskBytes <= size;
}

} // namespace

const TClassInfo& TIcon::StaticClassInfo()
{
    static const TClassInfo info = TClassInfoBuilder<TIcon>(L"TIcon", &TGraphic::StaticClassInfo()).Build();
    return info;
}

void TIcon::SetHandle(HICON value)
{
    // The icon takes over the handle and lets the former one go. The file bytes are dropped as
    // they no longer belong to it, so callers that have bytes must store them after this call.
    FHandle.Reset(value);
    FData.clear();
    FWidth = FHeight = 0;
    ICONINFO info{};
    if (value && GetIconInfo(value, &info)) {
        // GetIconInfo hands us copies of both bitmaps.
        Handles::TGdiObject color(info.hbmColor), mask(info.hbmMask);
        BITMAP bm{};
        // A black and white icon has no colour bitmap; its mask holds two pictures one above the
        // other, so a mask of 32 by 64 means an icon of 32 by 32.
        if (GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bm, &bm)) {
            FWidth = bm.bmWidth;
            FHeight = info.hbmColor ? bm.bmHeight : bm.bmHeight / 2;
        }
    }
    Changed();
}

HICON TIcon::ReleaseHandle()
{
    FWidth = FHeight = 0;
    FData.clear();
    // The handle now belongs to the caller, who has to destroy it.
    return FHandle.Release();
}

void TIcon::Assign(Classes::TPersistent* Source)
{
    auto* icon = dynamic_cast<TIcon*>(Source);
    if (!icon) {
        TGraphic::Assign(Source);
        return;
    }
    if (icon == this)
        return;
    std::vector<std::uint8_t> data = icon->FData;
    // Each object destroys its own handle, so the handle is duplicated rather than shared.
    SetHandle(icon->FHandle ? CopyIcon(icon->FHandle.Get()) : nullptr);
    FData = std::move(data);
}

void TIcon::LoadFromStream(Streams::TStream& stream)
{
    std::vector<std::uint8_t> data = stream.ReadRemaining();
    const auto invalid = [] { return EInvalidGraphic(L"Icon image is not valid"); };
    // Values are stored low byte first. Neither helper checks the length, so each use needs an
    // earlier test that the bytes are there.
    const auto word = [&](size_t at) { return static_cast<unsigned>(data[at] | (data[at + 1] << 8)); };
    const auto dword = [&](size_t at) { return word(at) | (word(at + 2) << 16); };
    if (data.size() < 6 || word(0) != 0 || (word(2) != 1 && word(2) != 2))
        throw invalid();
    const unsigned count = word(4);
    // The header takes 6 bytes and each directory entry 16, so two images need at least 38 bytes
    // before any picture data.
    if (count == 0 || data.size() < 6 + static_cast<size_t>(count) * 16)
        throw invalid();
    int best = -1;
    unsigned bestArea = 0, bestDepth = 0;
    for (unsigned i = 0; i < count; ++i) {
        const size_t entry = 6 + static_cast<size_t>(i) * 16;
        // A size byte cannot hold 256, so the format writes it as 0.
        const unsigned w = data[entry] ? data[entry] : 256, h = data[entry + 1] ? data[entry + 1] : 256;
        const unsigned depth = word(entry + 6);
        const size_t size = dword(entry + 8), offset = dword(entry + 12);
        // The offset is tested first, so that the subtraction cannot wrap around. An entry that
        // does not fit is passed over, and the file is still usable if another one does.
        if (offset > data.size() || size > data.size() - offset || size < 40 || !ImageFits(data.data() + offset, size))
            continue;
        // The larger area wins, and depth decides only between equal areas: 32 by 32 at 4 bits is
        // preferred to 16 by 16 at 32 bits. Of two equal entries the first stays.
        if (w * h > bestArea || (w * h == bestArea && depth > bestDepth)) {
            best = static_cast<int>(i);
            bestArea = w * h;
            bestDepth = depth;
        }
    }
    if (best < 0)
        throw invalid();
    const size_t entry = 6 + static_cast<size_t>(best) * 16;
    const int w = data[entry] ? data[entry] : 256, h = data[entry + 1] ? data[entry + 1] : 256;
    HICON icon = CreateIconFromResourceEx(data.data() + dword(entry + 12), dword(entry + 8), word(2) == 1, 0x00030000,
                                          w, h, LR_DEFAULTCOLOR);
    if (!icon)
        throw invalid();
    // SetHandle clears FData, so the bytes are stored afterwards.
    SetHandle(icon);
    FData = std::move(data);
}

void TIcon::SaveToStream(Streams::TStream& stream)
{
    if (FData.empty())
        throw EInvalidGraphicOperation(L"Cannot save an icon made from a handle");
    stream.WriteBuffer(FData.data(), FData.size());
}

void TIcon::Draw(TCanvas* canvas, const TRect& rect)
{
    if (FHandle && canvas)
        DrawIconEx(canvas->Handle(), rect.left, rect.top, FHandle.Get(), Graphics::RectWidth(rect),
                   Graphics::RectHeight(rect), 0, nullptr, DI_NORMAL);
}

void TIcon::AssignToBitmap(TBitmap& dest)
{
    // Drawn once on black and once on white: the difference is the transparency, the black copy
    // the premultiplied colour. That holds for masked and for alpha icons alike.
    TBitmap black(FWidth, FHeight), white(FWidth, FHeight);
    // The black copy gets no fill, so this relies on a new bitmap starting out black.
    white.Canvas()->Brush()->SetColor(Graphics::clWhite);
    white.Canvas()->FillRect(Graphics::Rect(0, 0, FWidth, FHeight));
    Draw(black.Canvas(), Graphics::Rect(0, 0, FWidth, FHeight));
    Draw(white.Canvas(), Graphics::Rect(0, 0, FWidth, FHeight));
    TBitmap result(FWidth, FHeight, TPixelFormat::pf32bit);
    result.SetAlphaFormat(TAlphaFormat::afPremultiplied);
    for (int y = 0; y < FHeight; ++y) {
        // The steps of three bytes below rely on both copies having 24 bits per pixel.
        const auto* b = static_cast<const std::uint8_t*>(black.ScanLine(y));
        const auto* w = static_cast<const std::uint8_t*>(white.ScanLine(y));
        auto* to = static_cast<std::uint8_t*>(result.ScanLine(y));
        for (int x = 0; x < FWidth; ++x) {
            // A solid pixel looks the same on both, giving difference 0 and alpha 255; an empty
            // one is 0 and 255, giving alpha 0. Colour 200 at alpha 128 appears as 100 on black
            // and 227 on white, and 255 - 127 gives 128 back.
            const int difference =
                std::max({w[x * 3] - b[x * 3], w[x * 3 + 1] - b[x * 3 + 1], w[x * 3 + 2] - b[x * 3 + 2]});
            const int alpha = std::clamp(255 - difference, 0, 255);
            // A premultiplied colour may not exceed its alpha, so rounding in the drawing is cut
            // off here.
            for (int c = 0; c < 3; ++c)
                to[x * 4 + c] = static_cast<std::uint8_t>(std::min<int>(b[x * 3 + c], alpha));
            to[x * 4 + 3] = static_cast<std::uint8_t>(alpha);
        }
    }
    dest.Assign(&result);
}

} // namespace Cl::Imaging
