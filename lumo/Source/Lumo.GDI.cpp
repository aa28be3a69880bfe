#include "Lumo.GDI.h"

#include "Cl.SysUtils.h"
#include "Lumo.VarHelpers.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace Lumo::Types {

std::unique_ptr<Gdiplus::SolidBrush> MakeGDIBrush(FXGDIColor color)
{
    return std::make_unique<Gdiplus::SolidBrush>(Gdiplus::Color(color));
}

std::unique_ptr<Gdiplus::Pen> MakeGDIPen(FXGDIColor color, float width)
{
    return std::make_unique<Gdiplus::Pen>(Gdiplus::Color(color), width);
}

} // namespace Lumo::Types

namespace Lumo::GDI {

namespace {

std::unique_ptr<Gdiplus::Bitmap> WrapPixels(TBitmap* bitmap)
{
    return Tarn::GDI::WrapBitmapPixels(bitmap);
}

// Some GDI+ implementations (Wine's among them) ignore the smoothing mode and fill whole pixels.
// Asked once GDI+ runs: a small disc drawn smoothed must leave pixels that are only partly covered.
bool ProbeSmoothing()
{
    Gdiplus::Bitmap probe(8, 8, PixelFormat32bppPARGB);
    if (probe.GetLastStatus() != Gdiplus::Ok)
        return false;
    {
        Gdiplus::Graphics graphics(&probe);
        graphics.Clear(Gdiplus::Color(0, 0, 0, 0));
        graphics.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
        Gdiplus::SolidBrush brush(Gdiplus::Color(0xFFFFFFFF));
        graphics.FillEllipse(&brush, 0.5f, 0.5f, 6.3f, 6.3f);
    }
    for (INT y = 0; y < 8; ++y)
        for (INT x = 0; x < 8; ++x) {
            Gdiplus::Color pixel;
            probe.GetPixel(x, y, &pixel);
            if (pixel.GetA() != 0 && pixel.GetA() != 255)
                return true;
        }
    return false;
}

bool PlatformSmoothsEdges()
{
    if (!GdiPlusStarted())
        return false; // nothing draws anyway; ask again once GDI+ runs
    static const bool smooths = ProbeSmoothing();
    return smooths;
}

// Without smoothing by the platform the shape is drawn at this many times its size and each block
// of Supersample x Supersample premultiplied pixels is averaged into one: the average is the
// pixel's coverage, which is what smoothing computes.
constexpr int Supersample = 4;

void DrawSupersampled(TBitmap& layer, const std::function<void(Gdiplus::Graphics&)>& draw)
{
    const int width = layer.Width();
    const int height = layer.Height();
    Gdiplus::Bitmap large(width * Supersample, height * Supersample, PixelFormat32bppPARGB);
    {
        Gdiplus::Graphics graphics(&large);
        graphics.Clear(Gdiplus::Color(0, 0, 0, 0));
        graphics.ScaleTransform(static_cast<Gdiplus::REAL>(Supersample), static_cast<Gdiplus::REAL>(Supersample));
        draw(graphics);
    }
    Gdiplus::BitmapData data{};
    Gdiplus::Rect all(0, 0, width * Supersample, height * Supersample);
    if (large.LockBits(&all, Gdiplus::ImageLockModeRead, PixelFormat32bppPARGB, &data) != Gdiplus::Ok)
        return;
    GdiFlush();
    for (int y = 0; y < height; ++y) {
        auto* target = static_cast<std::uint8_t*>(layer.ScanLine(y));
        for (int x = 0; x < width; ++x) {
            unsigned sum[4] = {0, 0, 0, 0};
            for (int sy = 0; sy < Supersample; ++sy) {
                const auto* row = static_cast<const std::uint8_t*>(data.Scan0) +
                                  static_cast<std::ptrdiff_t>(y * Supersample + sy) * data.Stride;
                for (int sx = 0; sx < Supersample; ++sx)
                    for (int c = 0; c < 4; ++c)
                        sum[c] += row[(x * Supersample + sx) * 4 + c];
            }
            constexpr unsigned samples = Supersample * Supersample;
            for (int c = 0; c < 4; ++c)
                target[x * 4 + c] = static_cast<std::uint8_t>((sum[c] + samples / 2) / samples);
        }
    }
    large.UnlockBits(&data);
}

// What a rendered shape is made of, in the coordinates of its own layer: two shapes with the same
// key render to the same pixels.
struct ShapeKey {
    int Width = 0;
    int Height = 0;
    std::array<float, 8> Geometry{};
    bool HasFill = false;
    Gdiplus::ARGB Fill = 0;
    bool HasPen = false;
    Gdiplus::ARGB PenColor = 0;
    float PenWidth = 0;

    bool operator==(const ShapeKey& Other) const
    {
        return Width == Other.Width && Height == Other.Height && Geometry == Other.Geometry &&
               HasFill == Other.HasFill && Fill == Other.Fill && HasPen == Other.HasPen && PenColor == Other.PenColor &&
               PenWidth == Other.PenWidth;
    }
};

// A control redraws the same few shapes again and again (a button's face for each change of its
// text or of its enabled state), and rendering one costs milliseconds where it is supersampled.
// The last shapes rendered are kept, so the same shape is only copied again; a small cap keeps
// the memory small.
class ShapeCache {
public:
    const std::vector<std::uint32_t>* Find(const ShapeKey& Key)
    {
        const auto found = std::find_if(FEntries.begin(), FEntries.end(), [&](const Entry& e) { return e.Key == Key; });
        if (found == FEntries.end())
            return nullptr;
        // The most recently used stays at the front.
        std::rotate(FEntries.begin(), found, found + 1);
        return &FEntries.front().Pixels;
    }

    void Add(const ShapeKey& Key, std::vector<std::uint32_t> Pixels)
    {
        const size_t bytes = Pixels.size() * sizeof(std::uint32_t);
        if (bytes > MaxBytes)
            return;
        FEntries.insert(FEntries.begin(), Entry{Key, std::move(Pixels)});
        FBytes += bytes;
        while (FEntries.size() > MaxEntries || FBytes > MaxBytes) {
            FBytes -= FEntries.back().Pixels.size() * sizeof(std::uint32_t);
            FEntries.pop_back();
        }
    }

private:
    static constexpr size_t MaxEntries = 8;
    static constexpr size_t MaxBytes = 256 * 1024;
    struct Entry {
        ShapeKey Key;
        std::vector<std::uint32_t> Pixels;
    };
    std::vector<Entry> FEntries;
    size_t FBytes = 0;
};

ShapeCache& Shapes()
{
    static ShapeCache cache;
    return cache;
}

std::mutex& ShapesLock()
{
    static std::mutex lock;
    return lock;
}

void CopyPixelsOut(TBitmap& layer, std::vector<std::uint32_t>& pixels)
{
    const int width = layer.Width();
    pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(layer.Height()));
    GdiFlush();
    for (int y = 0; y < layer.Height(); ++y) {
        const auto* row = static_cast<const std::uint32_t*>(layer.ScanLine(y));
        std::copy_n(row, width, pixels.begin() + static_cast<std::ptrdiff_t>(y) * width);
    }
}

void CopyPixelsIn(const std::vector<std::uint32_t>& pixels, TBitmap& layer)
{
    const int width = layer.Width();
    GdiFlush();
    for (int y = 0; y < layer.Height(); ++y)
        std::copy_n(pixels.begin() + static_cast<std::ptrdiff_t>(y) * width, width,
                    static_cast<std::uint32_t*>(layer.ScanLine(y)));
}

// Renders one shape into a transparent bitmap of the shape's size grown by the pen width on every
// side, then blends that bitmap onto the canvas where the shape belongs. draw gets a graphics object
// and the offset that takes the shape's coordinates into the bitmap (its top-left lands at p, p).
// With a key (geometry given relative to the layer), a shape rendered before is copied instead.
template <class TDraw>
void DrawThroughBitmap(TCanvas* canvas, const TRect& bounds, float penWidth, TDraw draw, ShapeKey* key = nullptr)
{
    const int p = static_cast<int>(std::trunc(penWidth));
    TBitmap layer;
    VarHelpers::PrepareAlphaBitmap(&layer, (bounds.right - bounds.left) + 2 * p, (bounds.bottom - bounds.top) + 2 * p);
    if (layer.Empty())
        return;
    const float dx = static_cast<float>(p - bounds.left);
    const float dy = static_cast<float>(p - bounds.top);
    // Before GDI+ runs nothing is rendered: no picture of the shape to keep.
    if (!GdiPlusStarted())
        key = nullptr;
    // Shapes may be drawn on more than one thread; the cache is one.
    std::unique_lock<std::mutex> lock;
    if (key)
        lock = std::unique_lock<std::mutex>(ShapesLock());
    const std::vector<std::uint32_t>* rendered = nullptr;
    if (key) {
        key->Width = layer.Width();
        key->Height = layer.Height();
        rendered = Shapes().Find(*key);
    }
    if (rendered) {
        CopyPixelsIn(*rendered, layer);
    } else {
        if (PlatformSmoothsEdges()) {
            std::unique_ptr<Gdiplus::Bitmap> pixels = WrapPixels(&layer);
            Gdiplus::Graphics graphics(pixels.get());
            graphics.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
            draw(graphics, dx, dy);
        } else {
            DrawSupersampled(layer, [&](Gdiplus::Graphics& graphics) { draw(graphics, dx, dy); });
        }
        if (key) {
            std::vector<std::uint32_t> pixels;
            CopyPixelsOut(layer, pixels);
            Shapes().Add(*key, std::move(pixels));
        }
    }
    layer.Canvas()->Changed();
    canvas->Draw(bounds.left - p, bounds.top - p, &layer);
}

// The key of a shape drawn with this brush and pen: only a solid brush and a plain solid pen are
// told by their colour and width alone; anything else is rendered every time.
std::optional<ShapeKey> KeyOf(const Gdiplus::Brush* brush, const Gdiplus::Pen* pen)
{
    ShapeKey key;
    if (brush) {
        if (brush->GetType() != Gdiplus::BrushTypeSolidColor)
            return std::nullopt;
        Gdiplus::Color color;
        if (static_cast<const Gdiplus::SolidBrush*>(brush)->GetColor(&color) != Gdiplus::Ok)
            return std::nullopt;
        key.HasFill = true;
        key.Fill = color.GetValue();
    }
    if (pen) {
        const Gdiplus::Pen plain(Gdiplus::Color(0), 1.0f);
        Gdiplus::Color color;
        if (pen->GetPenType() != Gdiplus::PenTypeSolidColor || pen->GetDashStyle() != Gdiplus::DashStyleSolid ||
            pen->GetAlignment() != plain.GetAlignment() || pen->GetLineJoin() != plain.GetLineJoin() ||
            pen->GetStartCap() != plain.GetStartCap() || pen->GetEndCap() != plain.GetEndCap() ||
            pen->GetColor(&color) != Gdiplus::Ok)
            return std::nullopt;
        Gdiplus::Matrix transform;
        if (pen->GetTransform(&transform) != Gdiplus::Ok || !transform.IsIdentity())
            return std::nullopt;
        key.HasPen = true;
        key.PenColor = color.GetValue();
        key.PenWidth = pen->GetWidth();
    }
    return key;
}

float PenWidth(const Gdiplus::Pen* pen)
{
    return pen ? pen->GetWidth() : 0.0f;
}

} // namespace

void GDIRectangle(TCanvas* canvas, const TRect& rect, TColor color, std::uint8_t alpha)
{
    DrawThroughBitmap(canvas, rect, 0.0f, [&](Gdiplus::Graphics& g, float dx, float dy) {
        Gdiplus::SolidBrush brush(Gdiplus::Color(Types::MakeGDIColor(color, alpha)));
        g.FillRectangle(&brush, rect.left + dx, rect.top + dy, static_cast<float>(rect.right - rect.left),
                        static_cast<float>(rect.bottom - rect.top));
    });
}

void GDIRoundRect(TCanvas* canvas, const Types::FXRoundRect& roundRect, const Gdiplus::Brush* brush,
                  const Gdiplus::Pen* pen)
{
    std::optional<ShapeKey> key = KeyOf(brush, pen);
    if (key) {
        // The path below, in the layer's coordinates.
        const int p = static_cast<int>(std::trunc(PenWidth(pen)));
        const TRect& bounds = roundRect.Rect;
        key->Geometry = {roundRect.Left() + static_cast<float>(p - bounds.left),
                         roundRect.Top() + static_cast<float>(p - bounds.top),
                         static_cast<float>(roundRect.Width()),
                         static_cast<float>(roundRect.Height()),
                         static_cast<float>(roundRect.RoundTL),
                         static_cast<float>(roundRect.RoundTR),
                         static_cast<float>(roundRect.RoundBR),
                         static_cast<float>(roundRect.RoundBL)};
    }
    DrawThroughBitmap(
        canvas, roundRect.Rect, PenWidth(pen),
        [&](Gdiplus::Graphics& g, float dx, float dy) {
            const float left = roundRect.Left() + dx;
            const float top = roundRect.Top() + dy;
            const float width = static_cast<float>(roundRect.Width());
            const float height = static_cast<float>(roundRect.Height());
            const float tl = static_cast<float>(roundRect.RoundTL);
            const float tr = static_cast<float>(roundRect.RoundTR);
            const float br = static_cast<float>(roundRect.RoundBR);
            const float bl = static_cast<float>(roundRect.RoundBL);
            Gdiplus::GraphicsPath path(Gdiplus::FillModeAlternate);
            // An arc of no size is refused by GDI+, so a corner without rounding is its plain point.
            auto corner = [&path](float x, float y, float size, float start, float cornerX, float cornerY) {
                if (size > 0)
                    path.AddArc(x, y, size, size, start, 90);
                else
                    path.AddLine(cornerX, cornerY, cornerX, cornerY);
            };
            corner(left, top, tl, 180, left, top);
            corner(left + width - tr, top, tr, 270, left + width, top);
            corner(left + width - br, top + height - br, br, 0, left + width, top + height);
            corner(left, top + height - bl, bl, 90, left, top + height);
            path.CloseFigure();
            if (brush)
                g.FillPath(brush, &path);
            if (pen)
                g.DrawPath(pen, &path);
        },
        key ? &*key : nullptr);
}

void GDICircle(TCanvas* canvas, const TRect& rect, const Gdiplus::Brush* brush, const Gdiplus::Pen* pen)
{
    DrawThroughBitmap(canvas, rect, PenWidth(pen), [&](Gdiplus::Graphics& g, float dx, float dy) {
        const float width = static_cast<float>(rect.right - rect.left);
        const float height = static_cast<float>(rect.bottom - rect.top);
        if (brush)
            g.FillEllipse(brush, rect.left + dx, rect.top + dy, width, height);
        if (pen)
            g.DrawEllipse(pen, rect.left + dx, rect.top + dy, width, height);
    });
}

void GDILine(TCanvas* canvas, const Types::FXLine& line, const Gdiplus::Pen* pen)
{
    if (!pen)
        return;
    DrawThroughBitmap(canvas, line.Rect(), PenWidth(pen), [&](Gdiplus::Graphics& g, float dx, float dy) {
        g.DrawLine(pen, line.Point1.x + dx, line.Point1.y + dy, line.Point2.x + dx, line.Point2.y + dy);
    });
}

} // namespace Lumo::GDI
