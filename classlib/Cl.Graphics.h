#pragma once
// Colours, fonts, pens, brushes and canvases over device contexts; the bitmap and the picture container
// live in Cl.Bitmaps.h and Cl.Pictures.h, which this brings in.

#include "Cl.Classes.h"
#include "Cl.Handles.h"
#include "Cl.Sets.h"
#include "Cl.Streams.h"

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace Cl::Graphics {

// 0x00BBGGRR, red in the lowest byte. A negative value (top bit set) names a system colour whose
// index (COLOR_xxx) sits in the lowest byte; ColorToRGB resolves it.
using TColor = std::int32_t;

constexpr TColor MakeColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    return static_cast<TColor>(red | (green << 8) | (blue << 16));
}
constexpr std::uint8_t RedOf(TColor color)
{
    return static_cast<std::uint8_t>(color & 0xFF);
}
constexpr std::uint8_t GreenOf(TColor color)
{
    return static_cast<std::uint8_t>((color >> 8) & 0xFF);
}
constexpr std::uint8_t BlueOf(TColor color)
{
    return static_cast<std::uint8_t>((color >> 16) & 0xFF);
}

constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clLtGray = 0xC0C0C0;
constexpr TColor clDkGray = 0x808080;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clMoneyGreen = 0xC0DCC0;
constexpr TColor clSkyBlue = 0xF0CAA6;
constexpr TColor clCream = 0xF0FBFF;
constexpr TColor clMedGray = 0xA4A0A0;

// "No colour" (nothing is painted) and "the owner's default colour"; neither is a system colour.
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;

constexpr TColor SystemColor(int index)
{
    return static_cast<TColor>(0x80000000u | static_cast<unsigned>(index));
}
constexpr bool IsSystemColor(TColor color)
{
    return color < 0;
}

constexpr TColor clScrollBar = SystemColor(COLOR_SCROLLBAR);
constexpr TColor clBackground = SystemColor(COLOR_BACKGROUND);
constexpr TColor clActiveCaption = SystemColor(COLOR_ACTIVECAPTION);
constexpr TColor clInactiveCaption = SystemColor(COLOR_INACTIVECAPTION);
constexpr TColor clMenu = SystemColor(COLOR_MENU);
constexpr TColor clWindow = SystemColor(COLOR_WINDOW);
constexpr TColor clWindowFrame = SystemColor(COLOR_WINDOWFRAME);
constexpr TColor clMenuText = SystemColor(COLOR_MENUTEXT);
constexpr TColor clWindowText = SystemColor(COLOR_WINDOWTEXT);
constexpr TColor clCaptionText = SystemColor(COLOR_CAPTIONTEXT);
constexpr TColor clActiveBorder = SystemColor(COLOR_ACTIVEBORDER);
constexpr TColor clInactiveBorder = SystemColor(COLOR_INACTIVEBORDER);
constexpr TColor clAppWorkSpace = SystemColor(COLOR_APPWORKSPACE);
constexpr TColor clHighlight = SystemColor(COLOR_HIGHLIGHT);
constexpr TColor clHighlightText = SystemColor(COLOR_HIGHLIGHTTEXT);
constexpr TColor clBtnFace = SystemColor(COLOR_BTNFACE);
constexpr TColor clBtnShadow = SystemColor(COLOR_BTNSHADOW);
constexpr TColor clGrayText = SystemColor(COLOR_GRAYTEXT);
constexpr TColor clBtnText = SystemColor(COLOR_BTNTEXT);
constexpr TColor clInactiveCaptionText = SystemColor(COLOR_INACTIVECAPTIONTEXT);
constexpr TColor clBtnHighlight = SystemColor(COLOR_BTNHIGHLIGHT);
constexpr TColor cl3DDkShadow = SystemColor(COLOR_3DDKSHADOW);
constexpr TColor cl3DLight = SystemColor(COLOR_3DLIGHT);
constexpr TColor clInfoText = SystemColor(COLOR_INFOTEXT);
constexpr TColor clInfoBk = SystemColor(COLOR_INFOBK);
constexpr TColor clHotLight = SystemColor(COLOR_HOTLIGHT);
constexpr TColor clGradientActiveCaption = SystemColor(COLOR_GRADIENTACTIVECAPTION);
constexpr TColor clGradientInactiveCaption = SystemColor(COLOR_GRADIENTINACTIVECAPTION);
constexpr TColor clMenuHighlight = SystemColor(COLOR_MENUHILIGHT);
constexpr TColor clMenuBar = SystemColor(COLOR_MENUBAR);

// A system colour becomes its current value in the desktop's colour scheme; every other value,
// clNone and clDefault included, comes back unchanged.
TColor ColorToRGB(TColor color);

// Rectangles, points and sizes are the platform's own records (left/top/right/bottom).
using TRect = RECT;
using TPoint = POINT;
using TSize = SIZE;
constexpr TRect Rect(int left, int top, int right, int bottom)
{
    return TRect{left, top, right, bottom};
}
constexpr TRect Bounds(int left, int top, int width, int height)
{
    return TRect{left, top, left + width, top + height};
}
constexpr int RectWidth(const TRect& r)
{
    return r.right - r.left;
}
constexpr int RectHeight(const TRect& r)
{
    return r.bottom - r.top;
}

// Logical pixels per inch of the screen, read once.
int ScreenPixelsPerInch();

using Classes::TNotifyEvent;
using Classes::TPersistent;

// Fonts, pens and brushes: a description whose handle is made on first use and remade after a change.
class TGraphicsObject : public TPersistent {
public:
    TNotifyEvent OnChange;

protected:
    // Tells OnChange while the outdated handle still exists, so a canvas can deselect it first.
    void Changed();
    Handles::TGdiObject FHandle;
};

enum class TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using TFontStyles = TSet<TFontStyle>;
enum class TFontPitch { fpDefault, fpVariable, fpFixed };
enum class TFontQuality {
    fqDefault,
    fqDraft,
    fqProof,
    fqNonAntialiased,
    fqAntialiased,
    fqClearType,
    fqClearTypeNatural
};
using TFontCharset = std::uint8_t;

class TFont : public TGraphicsObject {
public:
    TFont();

    static const TypInfo::TClassInfo& StaticClassInfo();
    const TypInfo::TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

    void Assign(TPersistent* Source) override;

    HFONT Handle();

    const std::wstring& Name() const { return FName; }
    void SetName(const std::wstring& value);
    // Negative: the character height in pixels; positive: the cell height.
    int Height() const { return FHeight; }
    void SetHeight(int value);
    // Points, through PixelsPerInch: Size = -Height * 72 / PPI and Height = -Size * PPI / 72, rounded.
    int Size() const;
    void SetSize(int value);
    TFontStyles Style() const { return FStyle; }
    void SetStyle(TFontStyles value);
    TColor Color() const { return FColor; }
    void SetColor(TColor value);
    TFontPitch Pitch() const { return FPitch; }
    void SetPitch(TFontPitch value);
    TFontCharset Charset() const { return FCharset; }
    void SetCharset(TFontCharset value);
    TFontQuality Quality() const { return FQuality; }
    void SetQuality(TFontQuality value);
    // Tenths of a degree, anticlockwise.
    int Orientation() const { return FOrientation; }
    void SetOrientation(int value);
    int PixelsPerInch() const { return FPixelsPerInch; }
    void SetPixelsPerInch(int value) { FPixelsPerInch = value > 0 ? value : 96; }

private:
    std::wstring FName;
    int FHeight;
    TFontStyles FStyle;
    TColor FColor = clWindowText;
    TFontPitch FPitch = TFontPitch::fpDefault;
    TFontCharset FCharset = DEFAULT_CHARSET;
    TFontQuality FQuality = TFontQuality::fqDefault;
    int FOrientation = 0;
    int FPixelsPerInch;
};

enum class TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };

class TPen : public TGraphicsObject {
public:
    static const TypInfo::TClassInfo& StaticClassInfo();
    const TypInfo::TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    void Assign(TPersistent* Source) override;

    HPEN Handle();
    TColor Color() const { return FColor; }
    void SetColor(TColor value);
    int Width() const { return FWidth; }
    void SetWidth(int value);
    TPenStyle Style() const { return FStyle; }
    void SetStyle(TPenStyle value);

private:
    TColor FColor = clBlack;
    int FWidth = 1;
    TPenStyle FStyle = TPenStyle::psSolid;
};

enum class TBrushStyle { bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross };

class TBrush : public TGraphicsObject {
public:
    static const TypInfo::TClassInfo& StaticClassInfo();
    const TypInfo::TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    void Assign(TPersistent* Source) override;

    // bsClear answers the stock hollow brush.
    HBRUSH Handle();
    TColor Color() const { return FColor; }
    // Setting a colour on a clear brush makes it solid again, as users of the class library expect.
    void SetColor(TColor value);
    TBrushStyle Style() const { return FStyle; }
    void SetStyle(TBrushStyle value);

private:
    TColor FColor = clWhite;
    TBrushStyle FStyle = TBrushStyle::bsSolid;
};

enum class TTextFormats {
    tfBottom,
    tfCalcRect,
    tfCenter,
    tfEditControl,
    tfEndEllipsis,
    tfPathEllipsis,
    tfExpandTabs,
    tfExternalLeading,
    tfLeft,
    tfModifyString,
    tfNoClip,
    tfNoPrefix,
    tfRight,
    tfRtlReading,
    tfSingleLine,
    tfTop,
    tfVerticalCenter,
    tfWordBreak,
    tfHidePrefix,
    tfNoFullWidthCharBreak,
    tfPrefixOnly,
    tfTabStop,
    tfWordEllipsis,
    tfComposited
};
using TTextFormat = TSet<TTextFormats>;
// The DrawTextW flags of a format.
UINT TextFormatFlags(TTextFormat format);

class TGraphic;

// Drawing on a device context with a font, a pen and a brush. The canvas does not own the context
// unless a descendant makes one in CreateHandle; whoever sets Handle keeps it alive while in use.
class TCanvas : public TPersistent {
public:
    TCanvas();
    ~TCanvas() override;

    // Makes the context on demand through CreateHandle; EInvalidOperation "Canvas does not allow
    // drawing" when there is none.
    HDC Handle();
    void SetHandle(HDC value);
    bool HandleAllocated() const { return FHandle != nullptr; }
    // Forget what is selected (somebody else drew on the context); the next call selects again.
    void Refresh();

    TFont* Font() { return &FFont; }
    void SetFont(TFont* value) { FFont.Assign(value); }
    TPen* Pen() { return &FPen; }
    void SetPen(TPen* value) { FPen.Assign(value); }
    TBrush* Brush() { return &FBrush; }
    void SetBrush(TBrush* value) { FBrush.Assign(value); }
    // Raster operation of CopyRect (SRCCOPY by default).
    DWORD CopyMode() const { return FCopyMode; }
    void SetCopyMode(DWORD value) { FCopyMode = value; }

    TPoint PenPos();
    void MoveTo(int x, int y);
    void LineTo(int x, int y);
    void FillRect(const TRect& rect);
    void FrameRect(const TRect& rect);
    void Rectangle(int x1, int y1, int x2, int y2);
    void Rectangle(const TRect& rect) { Rectangle(rect.left, rect.top, rect.right, rect.bottom); }
    void RoundRect(int x1, int y1, int x2, int y2, int x3, int y3);
    void Ellipse(int x1, int y1, int x2, int y2);
    void Ellipse(const TRect& rect) { Ellipse(rect.left, rect.top, rect.right, rect.bottom); }
    void Polyline(std::span<const TPoint> points);
    void Polygon(std::span<const TPoint> points);

    // Text is drawn over the brush colour, or over what is there when the brush is clear.
    void TextOut(int x, int y, const std::wstring& text);
    // Within rect by the format (DrawTextW). tfCalcRect only measures and widens/deepens rect;
    // tfModifyString with tfEndEllipsis/tfPathEllipsis writes the shortened text back.
    void TextRect(TRect& rect, std::wstring& text, TTextFormat format = {});
    void TextRect(TRect& rect, const std::wstring& text, TTextFormat format = {});
    // Text at (x, y) clipped to rect.
    void TextRect(const TRect& rect, int x, int y, const std::wstring& text);
    TSize TextExtent(const std::wstring& text);
    int TextWidth(const std::wstring& text) { return TextExtent(text).cx; }
    int TextHeight(const std::wstring& text) { return TextExtent(text).cy; }

    // The graphic at its own size; with an opacity it is blended at that constant alpha on top of
    // its own per-pixel alpha.
    void Draw(int x, int y, TGraphic* graphic);
    void Draw(int x, int y, TGraphic* graphic, std::uint8_t opacity);
    // The graphic scaled into rect; a rectangle with right < left or bottom < top mirrors it.
    void StretchDraw(const TRect& rect, TGraphic* graphic);
    void StretchDraw(const TRect& rect, TGraphic* graphic, std::uint8_t opacity);
    void CopyRect(const TRect& dest, TCanvas* canvas, const TRect& source);

    // The clipping box in logical coordinates; setting replaces the clipping region with rect.
    TRect ClipRect();
    void SetClipRect(const TRect& rect);
    void ResetClipRect();

    TColor Pixels(int x, int y);
    void SetPixels(int x, int y, TColor value);

    TNotifyEvent OnChange;
    TNotifyEvent OnChanging;
    virtual void Changing();
    virtual void Changed();

protected:
    virtual void CreateHandle() {}
    // Puts the context's original objects back, so our font, pen and brush can be freed or remade.
    void DeselectHandles();

private:
    enum TState : unsigned { csHandleValid = 1, csFontValid = 2, csPenValid = 4, csBrushValid = 8 };
    void RequireState(unsigned state);
    void PrepareText();
    void DrawGraphic(const TRect& rect, TGraphic* graphic, int opacity);

    HDC FHandle = nullptr;
    TFont FFont;
    TPen FPen;
    TBrush FBrush;
    DWORD FCopyMode = SRCCOPY;
    unsigned FState = 0;
    HGDIOBJ FOldFont = nullptr;
    HGDIOBJ FOldPen = nullptr;
    HGDIOBJ FOldBrush = nullptr;
};

class TBitmap;

// How far a picture that decodes in steps has come.
enum class TProgressStage { psStarting, psRunning, psEnding };
// Sender is the graphic; RedrawNow asks a control that shows it to draw what there is now, R is
// the part that changed.
using TProgressEvent = std::function<void(Classes::TObject* Sender, TProgressStage Stage, std::uint8_t PercentDone,
                                          bool RedrawNow, const TRect& R, const std::wstring& Msg)>;

// Any picture: a bitmap, a PNG, a GIF, a JPEG, an icon.
class TGraphic : public TPersistent {
public:
    static const TypInfo::TClassInfo& StaticClassInfo();
    const TypInfo::TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual bool Empty() const { return Width() <= 0 || Height() <= 0; }
    virtual bool Transparent() const { return FTransparent; }
    virtual void SetTransparent(bool value);
    // Whether the picture carries an alpha channel of its own (a 32-bit bitmap with alpha, a PNG).
    virtual bool SupportsPartialTransparency() const { return false; }

    // The picture's colour palette, which a display of 256 colours or fewer realises before it
    // draws; none for the pictures of this library. PaletteModified tells a control that shows
    // the picture that the palette is new.
    virtual HPALETTE Palette() const { return nullptr; }
    bool PaletteModified() const { return FPaletteModified; }
    void SetPaletteModified(bool value) { FPaletteModified = value; }

    // Scaled into rect at full opacity.
    virtual void Draw(TCanvas* canvas, const TRect& rect) = 0;
    // Scaled into rect, blended at a constant opacity on top of the picture's own transparency.
    virtual void DrawTransparent(TCanvas* canvas, const TRect& rect, std::uint8_t opacity);

    virtual void LoadFromStream(Streams::TStream& stream) = 0;
    virtual void SaveToStream(Streams::TStream& stream);
    void LoadFromFile(const std::wstring& fileName);
    void SaveToFile(const std::wstring& fileName);

    // A new empty picture of the same class (the picture container copies through it).
    virtual std::unique_ptr<TGraphic> NewInstance() const = 0;
    // Renders the picture into dest, which takes the picture's size; the default draws onto a
    // transparent 32-bit premultiplied bitmap.
    virtual void AssignToBitmap(TBitmap& dest);

    TNotifyEvent OnChange;
    TProgressEvent OnProgress;

protected:
    virtual void Changed();
    // Raises OnProgress; a graphic that decodes in steps calls it as it goes.
    void Progress(TProgressStage Stage, std::uint8_t PercentDone, bool RedrawNow, const TRect& R,
                  const std::wstring& Msg);
    void AssignTo(TPersistent* Dest) override;
    bool FTransparent = false;
    bool FPaletteModified = false;
};

} // namespace Cl::Graphics

// The bitmap and the picture container of the unit.
#include "Cl.Bitmaps.h"
#include "Cl.Pictures.h"
