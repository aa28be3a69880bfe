/*
 * Wraps GDI drawing: fonts, pens and brushes that build their handles on demand, a canvas that
 * selects them into a device context, and graphics drawn through that canvas. Changing a tool
 * drops its handle and tells the canvas, which reselects the context's former object and picks up
 * the new tool at the next drawing call. A typical drawing call runs Changing, RequireState, the
 * GDI function and Changed; on a bitmap's own canvas the last step also reaches the bitmap and
 * from there a picture holding it. Pictures choose a graphic class from the leading bytes of the
 * data and own their graphic.
 */
#include "Cl.Graphics.h"

#include "Cl.Imaging.h"
#include "Cl.PngImage.h"

#include <algorithm>
#include <cstring>
#include <cwctype>

namespace Cl::Graphics {

using namespace Cl::SysUtils;
using Classes::TObject;
using TypInfo::TClassInfo;
using TypInfo::TClassInfoBuilder;
using TypInfo::TEnumInfo;

// GDI calls take plain RGB values, so the drawing code passes its colours through here first. The
// low byte of a system colour is the index for GetSysColor; other values come back unchanged. The
// result is a snapshot and does not follow a later change of the system colours.
TColor ColorToRGB(TColor color)
{
    if (IsSystemColor(color))
        return static_cast<TColor>(GetSysColor(color & 0xFF));
    return color;
}

int ScreenPixelsPerInch()
{
    // Read once, on the first call, and kept for the life of the process; a later dpi change does
    // not alter it. Without a screen context, or with a value that is not positive, 96 is used, so
    // callers may divide by the result.
    static const int ppi = [] {
        Handles::TWindowDC screen(nullptr);
        const int value = screen.Get() ? GetDeviceCaps(screen.Get(), LOGPIXELSY) : 0;
        return value > 0 ? value : 96;
    }();
    return ppi;
}

// ---- TGraphicsObject ---------------------------------------------------------------------------

void TGraphicsObject::Changed()
{
    // The old handle lives until every listener has had the chance to deselect it.
    Handles::TGdiObject outdated(FHandle.Release());
    // FHandle is already empty here, so a listener that asks for Handle() gets a newly built
    // object, while the old one can still be deselected. It must leave its device context before
    // it is freed, because GDI does not properly delete an object that is still selected.
    if (OnChange)
        OnChange(this);
}

// ---- TFont -------------------------------------------------------------------------------------

namespace {

// The names in these tables follow the same order as the GDI constant tables that the Handle
// methods index by enum value, such as styles[] in TPen::Handle. A new value has to be added at
// the same place in both.
const TEnumInfo FontStyleInfo{L"TFontStyle", {L"fsBold", L"fsItalic", L"fsUnderline", L"fsStrikeOut"}};
const TEnumInfo FontPitchInfo{L"TFontPitch", {L"fpDefault", L"fpVariable", L"fpFixed"}};
const TEnumInfo FontQualityInfo{L"TFontQuality",
                                {L"fqDefault", L"fqDraft", L"fqProof", L"fqNonAntialiased", L"fqAntialiased",
                                 L"fqClearType", L"fqClearTypeNatural"}};
const TEnumInfo PenStyleInfo{
    L"TPenStyle", {L"psSolid", L"psDash", L"psDot", L"psDashDot", L"psDashDotDot", L"psClear", L"psInsideFrame"}};
const TEnumInfo BrushStyleInfo{L"TBrushStyle",
                               {L"bsSolid", L"bsClear", L"bsHorizontal", L"bsVertical", L"bsFDiagonal", L"bsBDiagonal",
                                L"bsCross", L"bsDiagCross"}};

// Setting a value that is already there does nothing: the cached handle stays and no listener
// runs. Otherwise the field is stored before the callback, so listeners read the new value.
template <class T> void Update(T& field, const T& value, const std::function<void()>& changed)
{
    if (field == value)
        return;
    field = value;
    changed();
}

} // namespace

TFont::TFont() : FName(L"Tahoma"), FPixelsPerInch(ScreenPixelsPerInch())
{
    // A negative height asks GDI for character height without internal leading, which is what a
    // point size means. At 96 dpi, 8 points give MulDiv(8, 96, 72) = 11, so FHeight is -11.
    FHeight = -MulDiv(8, FPixelsPerInch, 72);
}

const TClassInfo& TFont::StaticClassInfo()
{
    // Height and Size are two views of one field: SetSize converts to pixels and ends in
    // SetHeight. When both are written, the later one wins.
    static const TClassInfo info =
        TClassInfoBuilder<TFont>(L"TFont", &TPersistent::StaticClassInfo())
            .Integer(L"Charset", &TFont::Charset, &TFont::SetCharset, TFontCharset{DEFAULT_CHARSET})
            .Integer(L"Color", &TFont::Color, &TFont::SetColor, clWindowText)
            .Integer(L"Height", &TFont::Height, &TFont::SetHeight)
            .String(L"Name", &TFont::Name, &TFont::SetName)
            .Integer(L"Orientation", &TFont::Orientation, &TFont::SetOrientation, 0)
            .Enumeration(L"Pitch", FontPitchInfo, &TFont::Pitch, &TFont::SetPitch, TFontPitch::fpDefault)
            .Enumeration(L"Quality", FontQualityInfo, &TFont::Quality, &TFont::SetQuality, TFontQuality::fqDefault)
            .Integer(L"Size", &TFont::Size, &TFont::SetSize)
            .SetOf(L"Style", FontStyleInfo, &TFont::Style, &TFont::SetStyle, TFontStyles{})
            .Build();
    return info;
}

void TFont::Assign(TPersistent* Source)
{
    // A null source or one of another class gives a null pointer here and is left to the base
    // class.
    auto* font = dynamic_cast<TFont*>(Source);
    if (!font) {
        TPersistent::Assign(Source);
        return;
    }
    if (font == this)
        return;
    // A font made for another resolution keeps its point size, not its pixel height.
    FHeight = font->FPixelsPerInch != FPixelsPerInch ? -MulDiv(font->Size(), FPixelsPerInch, 72) : font->FHeight;
    // FPixelsPerInch is not copied, since this font keeps its own resolution. An 8 point font of
    // height -16 at 144 dpi therefore arrives here at 96 dpi as -MulDiv(8, 96, 72) = -11, and its
    // Size still reads 8.
    FName = font->FName;
    FStyle = font->FStyle;
    FColor = font->FColor;
    FPitch = font->FPitch;
    FCharset = font->FCharset;
    FQuality = font->FQuality;
    FOrientation = font->FOrientation;
    Changed();
}

// Builds the font at first use and returns the cached handle until Changed() drops it. The font
// object keeps ownership, so callers must neither delete the handle nor hold on to it across a
// property change.
HFONT TFont::Handle()
{
    if (!FHandle) {
        LOGFONTW log{};
        log.lfHeight = FHeight;
        // In GDI's default (compatible) graphics mode, escapement and orientation have to be
        // equal. Both are in tenths of a degree, so 900 draws text running upwards.
        log.lfEscapement = FOrientation;
        log.lfOrientation = FOrientation;
        log.lfWeight = FStyle.Contains(TFontStyle::fsBold) ? FW_BOLD : FW_NORMAL;
        log.lfItalic = FStyle.Contains(TFontStyle::fsItalic);
        log.lfUnderline = FStyle.Contains(TFontStyle::fsUnderline);
        log.lfStrikeOut = FStyle.Contains(TFontStyle::fsStrikeOut);
        log.lfCharSet = FCharset;
        log.lfOutPrecision = OUT_DEFAULT_PRECIS;
        log.lfClipPrecision = CLIP_DEFAULT_PRECIS;
        static constexpr BYTE qualities[] = {DEFAULT_QUALITY,          DRAFT_QUALITY,       PROOF_QUALITY,
                                             NONANTIALIASED_QUALITY,   ANTIALIASED_QUALITY, CLEARTYPE_QUALITY,
                                             CLEARTYPE_NATURAL_QUALITY};
        // Indexed by the enum's ordinal, so the entries must keep the order of TFontQuality; the
        // same holds for pitches[] and TFontPitch below.
        log.lfQuality = qualities[static_cast<int>(FQuality)];
        static constexpr BYTE pitches[] = {DEFAULT_PITCH, VARIABLE_PITCH, FIXED_PITCH};
        log.lfPitchAndFamily = pitches[static_cast<int>(FPitch)];
        // The face name field holds LF_FACESIZE (32) characters including the terminator, so a
        // longer name is cut to 31 instead of running over the structure.
        const size_t length = std::min<size_t>(FName.size(), LF_FACESIZE - 1);
        std::wmemcpy(log.lfFaceName, FName.data(), length);
        log.lfFaceName[length] = L'\0';
        FHandle.Reset(CreateFontIndirectW(&log));
        if (!FHandle)
            throw EOutOfResources(L"Out of system resources");
    }
    return static_cast<HFONT>(FHandle.Get());
}

void TFont::SetName(const std::wstring& value)
{
    // An empty name is ignored and the font keeps the one it has.
    if (!value.empty())
        Update(FName, value, [this] { Changed(); });
}
void TFont::SetHeight(int value)
{
    Update(FHeight, value, [this] { Changed(); });
}
int TFont::Size() const
{
    // The inverse of SetSize, rounded to whole points: -11 at 96 dpi gives MulDiv(-11, 72, 96) =
    // -8, hence 8. A positive FHeight, which GDI takes as cell height, comes out as a negative
    // size.
    return -MulDiv(FHeight, 72, FPixelsPerInch);
}
void TFont::SetSize(int value)
{
    // Goes through SetHeight, so two sizes that round to the same pixel height count as no change.
    // At 96 dpi, 12 points become -16.
    SetHeight(-MulDiv(value, FPixelsPerInch, 72));
}
void TFont::SetStyle(TFontStyles value)
{
    Update(FStyle, value, [this] { Changed(); });
}
void TFont::SetColor(TColor value)
{
    // The colour is not part of the GDI font, yet it must go through Changed(): that clears the
    // canvas's font state, and RequireState then calls SetTextColor again.
    Update(FColor, value, [this] { Changed(); });
}
void TFont::SetPitch(TFontPitch value)
{
    Update(FPitch, value, [this] { Changed(); });
}
void TFont::SetCharset(TFontCharset value)
{
    Update(FCharset, value, [this] { Changed(); });
}
void TFont::SetQuality(TFontQuality value)
{
    Update(FQuality, value, [this] { Changed(); });
}
void TFont::SetOrientation(int value)
{
    Update(FOrientation, value, [this] { Changed(); });
}

// ---- TPen --------------------------------------------------------------------------------------

const TClassInfo& TPen::StaticClassInfo()
{
    static const TClassInfo info =
        TClassInfoBuilder<TPen>(L"TPen", &TPersistent::StaticClassInfo())
            .Integer(L"Color", &TPen::Color, &TPen::SetColor, clBlack)
            .Enumeration(L"Style", PenStyleInfo, &TPen::Style, &TPen::SetStyle, TPenStyle::psSolid)
            .Integer(L"Width", &TPen::Width, &TPen::SetWidth, 1)
            .Build();
    return info;
}

void TPen::Assign(TPersistent* Source)
{
    auto* pen = dynamic_cast<TPen*>(Source);
    if (!pen) {
        TPersistent::Assign(Source);
        return;
    }
    if (pen == this)
        return;
    FColor = pen->FColor;
    FWidth = pen->FWidth;
    FStyle = pen->FStyle;
    Changed();
}

// Created at first use and kept until a property changes; the pen owns the handle. CreatePen takes
// width 0 as one pixel, and draws the dashed and dotted styles as solid lines once the width
// exceeds 1.
HPEN TPen::Handle()
{
    if (!FHandle) {
        static constexpr int styles[] = {PS_SOLID, PS_DASH, PS_DOT, PS_DASHDOT, PS_DASHDOTDOT, PS_NULL, PS_INSIDEFRAME};
        FHandle.Reset(CreatePen(styles[static_cast<int>(FStyle)], FWidth, static_cast<COLORREF>(ColorToRGB(FColor))));
        if (!FHandle)
            throw EOutOfResources(L"Out of system resources");
    }
    return static_cast<HPEN>(FHandle.Get());
}

void TPen::SetColor(TColor value)
{
    Update(FColor, value, [this] { Changed(); });
}
// Negative widths are ignored and the former width stays.
void TPen::SetWidth(int value)
{
    if (value >= 0)
        Update(FWidth, value, [this] { Changed(); });
}
void TPen::SetStyle(TPenStyle value)
{
    Update(FStyle, value, [this] { Changed(); });
}

// ---- TBrush ------------------------------------------------------------------------------------

const TClassInfo& TBrush::StaticClassInfo()
{
    static const TClassInfo info =
        TClassInfoBuilder<TBrush>(L"TBrush", &TPersistent::StaticClassInfo())
            .Integer(L"Color", &TBrush::Color, &TBrush::SetColor, clWhite)
            .Enumeration(L"Style", BrushStyleInfo, &TBrush::Style, &TBrush::SetStyle, TBrushStyle::bsSolid)
            .Build();
    return info;
}

void TBrush::Assign(TPersistent* Source)
{
    auto* brush = dynamic_cast<TBrush*>(Source);
    if (!brush) {
        TPersistent::Assign(Source);
        return;
    }
    if (brush == this)
        return;
    FColor = brush->FColor;
    FStyle = brush->FStyle;
    Changed();
}

// Creates the brush for the current style at first use and caches it. The system colour is
// resolved at that moment, so the cached brush keeps the RGB value it was made with until
// Changed() drops it.
HBRUSH TBrush::Handle()
{
    if (!FHandle) {
        const COLORREF color = static_cast<COLORREF>(ColorToRGB(FColor));
        switch (FStyle) {
        case TBrushStyle::bsSolid:
            FHandle.Reset(CreateSolidBrush(color));
            break;
        case TBrushStyle::bsClear:
            FHandle.Reset(GetStockObject(NULL_BRUSH));
            break;
        default: {
            // Indexed by style. The first two entries only fill the places of bsSolid and bsClear,
            // which the cases above handle, so that bsHorizontal (2) meets HS_HORIZONTAL.
            static constexpr int hatches[] = {
                0, 0, HS_HORIZONTAL, HS_VERTICAL, HS_FDIAGONAL, HS_BDIAGONAL, HS_CROSS, HS_DIAGCROSS};
            FHandle.Reset(CreateHatchBrush(hatches[static_cast<int>(FStyle)], color));
        }
        }
        if (!FHandle)
            throw EOutOfResources(L"Out of system resources");
    }
    return static_cast<HBRUSH>(FHandle.Get());
}

// Giving a clear brush a colour also makes it solid, even if the colour equals the stored one;
// that is why the early return excludes bsClear. Code that wants a clear brush must therefore set
// the style after the colour.
void TBrush::SetColor(TColor value)
{
    if (FColor == value && FStyle != TBrushStyle::bsClear)
        return;
    FColor = value;
    if (FStyle == TBrushStyle::bsClear)
        FStyle = TBrushStyle::bsSolid;
    Changed();
}
void TBrush::SetStyle(TBrushStyle value)
{
    Update(FStyle, value, [this] { Changed(); });
}

// ---- text formats ------------------------------------------------------------------------------

UINT TextFormatFlags(TTextFormat format)
{
    // Entry i belongs to the set member with ordinal i, so the order must follow TTextFormats. A
    // member whose entry is 0, such as the last one, changes nothing in the result; DT_LEFT and
    // DT_TOP are 0 as well, being what DrawText does by default.
    static constexpr UINT flags[] = {DT_BOTTOM,       DT_CALCRECT,      DT_CENTER,        DT_EDITCONTROL,
                                     DT_END_ELLIPSIS, DT_PATH_ELLIPSIS, DT_EXPANDTABS,    DT_EXTERNALLEADING,
                                     DT_LEFT,         DT_MODIFYSTRING,  DT_NOCLIP,        DT_NOPREFIX,
                                     DT_RIGHT,        DT_RTLREADING,    DT_SINGLELINE,    DT_TOP,
                                     DT_VCENTER,      DT_WORDBREAK,     DT_HIDEPREFIX,    DT_NOFULLWIDTHCHARBREAK,
                                     DT_PREFIXONLY,   DT_TABSTOP,       DT_WORD_ELLIPSIS, 0};
    UINT result = 0;
    for (unsigned i = 0; i < std::size(flags); ++i)
        if (format.Contains(static_cast<TTextFormats>(i)))
            result |= flags[i];
    return result;
}

// ---- TCanvas -----------------------------------------------------------------------------------

TCanvas::TCanvas()
{
    // Runs from the font's Changed() while the old handle is still alive. It puts the context's
    // former font back and clears FOldFont, so the next RequireState records that former font
    // again. Clearing the state bit makes that call select the new font. The pen and brush
    // handlers work the same way.
    FFont.OnChange = [this](TObject*) {
        if (FOldFont && FHandle)
            SelectObject(FHandle, std::exchange(FOldFont, nullptr));
        FState &= ~csFontValid;
    };
    FPen.OnChange = [this](TObject*) {
        if (FOldPen && FHandle)
            SelectObject(FHandle, std::exchange(FOldPen, nullptr));
        FState &= ~csPenValid;
    };
    FBrush.OnChange = [this](TObject*) {
        if (FOldBrush && FHandle)
            SelectObject(FHandle, std::exchange(FOldBrush, nullptr));
        FState &= ~csBrushValid;
    };
}

TCanvas::~TCanvas()
{
    DeselectHandles();
}

// Puts the context's former objects back and forgets them. Must run before the context is given
// up, deleted or replaced, as otherwise it would be left holding tools this canvas owns. With a
// handle, the state falls back to csHandleValid, so the next drawing call selects the tools
// afresh.
void TCanvas::DeselectHandles()
{
    if (FHandle) {
        if (FOldFont)
            SelectObject(FHandle, FOldFont);
        if (FOldPen)
            SelectObject(FHandle, FOldPen);
        if (FOldBrush)
            SelectObject(FHandle, FOldBrush);
    }
    FOldFont = FOldPen = FOldBrush = nullptr;
    FState = FHandle ? unsigned{csHandleValid} : 0u;
}

HDC TCanvas::Handle()
{
    RequireState(csHandleValid);
    return FHandle;
}

// Attaches the canvas to another context, or to none with nullptr. The tools leave the old context
// first, while FHandle still names it. The canvas does not delete the context it lets go of; that
// is up to whoever supplied it.
void TCanvas::SetHandle(HDC value)
{
    if (value == FHandle)
        return;
    DeselectHandles();
    FHandle = value;
    FState = value ? unsigned{csHandleValid} : 0u;
}

// For a caller that has changed the context's objects or colours directly: the state bits are
// dropped, so tools, text colour and background mode are all set again when next needed.
void TCanvas::Refresh()
{
    DeselectHandles();
}

// Brings the context up to what the caller is about to use. A missing handle is requested from the
// virtual CreateHandle, and if there is still none the canvas cannot draw. After that, only tools
// that are asked for and not yet valid are selected, so repeated calls with unchanged tools cost
// almost nothing.
void TCanvas::RequireState(unsigned state)
{
    if (!FHandle) {
        CreateHandle();
        if (!FHandle)
            throw EInvalidOperation(L"Canvas does not allow drawing");
        FState = csHandleValid;
    }
    if ((state & csFontValid) && !(FState & csFontValid)) {
        HGDIOBJ previous = SelectObject(FHandle, FFont.Handle());
        // Only the first object displaced is remembered, as that is the context's own. Overwriting
        // it with a later one would make DeselectHandles put back the wrong object. Pen and brush
        // follow the same rule.
        if (!FOldFont)
            FOldFont = previous;
        SetTextColor(FHandle, static_cast<COLORREF>(ColorToRGB(FFont.Color())));
        FState |= csFontValid;
    }
    if ((state & csPenValid) && !(FState & csPenValid)) {
        HGDIOBJ previous = SelectObject(FHandle, FPen.Handle());
        if (!FOldPen)
            FOldPen = previous;
        FState |= csPenValid;
    }
    if ((state & csBrushValid) && !(FState & csBrushValid)) {
        HGDIOBJ previous = SelectObject(FHandle, FBrush.Handle());
        if (!FOldBrush)
            FOldBrush = previous;
        const COLORREF color = static_cast<COLORREF>(ColorToRGB(FBrush.Color()));
        // The brush also decides what lies behind text and in the gaps of dashed lines and
        // hatches: a solid brush fills them with its colour, the other styles leave the background
        // alone.
        if (FBrush.Style() == TBrushStyle::bsSolid) {
            SetBkColor(FHandle, color);
            SetBkMode(FHandle, OPAQUE);
        } else {
            SetBkColor(FHandle, ~color & 0xFFFFFF);
            SetBkMode(FHandle, TRANSPARENT);
        }
        FState |= csBrushValid;
    }
}

void TCanvas::Changing()
{
    if (OnChanging)
        OnChanging(this);
}

void TCanvas::Changed()
{
    if (OnChange)
        OnChange(this);
}

TPoint TCanvas::PenPos()
{
    TPoint point{};
    GetCurrentPositionEx(Handle(), &point);
    return point;
}

// Only moves the current position, so it raises neither OnChanging nor OnChange.
void TCanvas::MoveTo(int x, int y)
{
    MoveToEx(Handle(), x, y, nullptr);
}

// Draws from the current position to the given point, which becomes the new position; GDI leaves
// out the end point itself. The brush is required as well because it sets the colour and mode for
// the gaps of dashed pens.
void TCanvas::LineTo(int x, int y)
{
    Changing();
    RequireState(csHandleValid | csPenValid | csBrushValid);
    ::LineTo(FHandle, x, y);
    Changed();
}

// GDI leaves out the right and bottom edges: a rectangle from 0 to 10 fills pixels 0 to 9. The pen
// plays no part here.
void TCanvas::FillRect(const TRect& rect)
{
    Changing();
    RequireState(csHandleValid | csBrushValid);
    ::FillRect(FHandle, &rect, FBrush.Handle());
    Changed();
}

// The border is drawn with the brush, not the pen, and is one unit wide.
void TCanvas::FrameRect(const TRect& rect)
{
    Changing();
    RequireState(csHandleValid | csBrushValid);
    ::FrameRect(FHandle, &rect, FBrush.Handle());
    Changed();
}

// Outlines with the pen and fills with the brush; a clear brush leaves the inside untouched.
// RoundRect, Ellipse and Polygon use the two tools in the same way.
void TCanvas::Rectangle(int x1, int y1, int x2, int y2)
{
    Changing();
    RequireState(csHandleValid | csPenValid | csBrushValid);
    ::Rectangle(FHandle, x1, y1, x2, y2);
    Changed();
}

void TCanvas::RoundRect(int x1, int y1, int x2, int y2, int x3, int y3)
{
    Changing();
    RequireState(csHandleValid | csPenValid | csBrushValid);
    ::RoundRect(FHandle, x1, y1, x2, y2, x3, y3);
    Changed();
}

void TCanvas::Ellipse(int x1, int y1, int x2, int y2)
{
    Changing();
    RequireState(csHandleValid | csPenValid | csBrushValid);
    ::Ellipse(FHandle, x1, y1, x2, y2);
    Changed();
}

// Open line through the points: the last is not joined to the first and nothing is filled. Unlike
// LineTo, it neither uses nor moves the current position.
void TCanvas::Polyline(std::span<const TPoint> points)
{
    Changing();
    RequireState(csHandleValid | csPenValid | csBrushValid);
    ::Polyline(FHandle, points.data(), static_cast<int>(points.size()));
    Changed();
}

void TCanvas::Polygon(std::span<const TPoint> points)
{
    Changing();
    RequireState(csHandleValid | csPenValid | csBrushValid);
    ::Polygon(FHandle, points.data(), static_cast<int>(points.size()));
    Changed();
}

void TCanvas::TextOut(int x, int y, const std::wstring& text)
{
    Changing();
    RequireState(csHandleValid | csFontValid | csBrushValid);
    ExtTextOutW(FHandle, x, y, 0, nullptr, text.c_str(), static_cast<UINT>(text.size()), nullptr);
    // Leaves the current position at the right end of the text, so a caller can continue there:
    // text 40 wide written at x = 10 moves it to 50.
    MoveToEx(FHandle, x + TextWidth(text), y, nullptr);
    Changed();
}

// With DT_CALCRECT, DrawText only measures and adjusts rect, so neither change event is raised for
// it. When tfModifyString is set, the text as shortened by DrawText is handed back in the caller's
// string.
void TCanvas::TextRect(TRect& rect, std::wstring& text, TTextFormat format)
{
    const UINT flags = TextFormatFlags(format);
    const bool drawing = !(flags & DT_CALCRECT);
    if (drawing)
        Changing();
    RequireState(csHandleValid | csFontValid | csBrushValid);
    // DrawText may write up to four characters more when it shortens the text in place.
    std::vector<wchar_t> buffer(text.begin(), text.end());
    // The four extra characters plus a terminator make five. The terminator matters below, where
    // the buffer is read back as a null-ended string.
    buffer.resize(text.size() + 5, L'\0');
    DrawTextExW(FHandle, buffer.data(), static_cast<int>(text.size()), &rect, flags, nullptr);
    if (flags & DT_MODIFYSTRING)
        text.assign(buffer.data());
    if (drawing)
        Changed();
}

void TCanvas::TextRect(TRect& rect, const std::wstring& text, TTextFormat format)
{
    std::wstring copy = text;
    // tfModifyString is taken out because the shortened text would land in the local copy and be
    // lost. The rectangle still belongs to the caller and receives measured bounds.
    TextRect(rect, copy, format - TTextFormat{TTextFormats::tfModifyString});
}

// Writes at x, y and clips to rect. Unless the brush is clear, the whole rectangle is filled with
// the background colour first, not merely the part behind the letters.
void TCanvas::TextRect(const TRect& rect, int x, int y, const std::wstring& text)
{
    Changing();
    RequireState(csHandleValid | csFontValid | csBrushValid);
    UINT options = ETO_CLIPPED;
    if (FBrush.Style() != TBrushStyle::bsClear)
        options |= ETO_OPAQUE;
    ExtTextOutW(FHandle, x, y, options, &rect, text.c_str(), static_cast<UINT>(text.size()), nullptr);
    Changed();
}

TSize TCanvas::TextExtent(const std::wstring& text)
{
    RequireState(csHandleValid | csFontValid);
    TSize size{};
    GetTextExtentPoint32W(FHandle, text.c_str(), static_cast<int>(text.size()), &size);
    return size;
}

// Shared path of the Draw and StretchDraw overloads. A missing or empty graphic, or opacity 0,
// returns before the change events. From 255 up the graphic draws itself normally; lower values
// such as 128 go through DrawTransparent.
void TCanvas::DrawGraphic(const TRect& rect, TGraphic* graphic, int opacity)
{
    if (!graphic || graphic->Empty() || opacity == 0)
        return;
    Changing();
    RequireState(csHandleValid);
    if (opacity >= 255)
        graphic->Draw(this, rect);
    else
        graphic->DrawTransparent(this, rect, static_cast<std::uint8_t>(opacity));
    Changed();
}

void TCanvas::Draw(int x, int y, TGraphic* graphic)
{
    if (graphic)
        DrawGraphic(Bounds(x, y, graphic->Width(), graphic->Height()), graphic, 255);
}

void TCanvas::Draw(int x, int y, TGraphic* graphic, std::uint8_t opacity)
{
    if (graphic)
        DrawGraphic(Bounds(x, y, graphic->Width(), graphic->Height()), graphic, opacity);
}

void TCanvas::StretchDraw(const TRect& rect, TGraphic* graphic)
{
    DrawGraphic(rect, graphic, 255);
}

void TCanvas::StretchDraw(const TRect& rect, TGraphic* graphic, std::uint8_t opacity)
{
    DrawGraphic(rect, graphic, opacity);
}

void TCanvas::CopyRect(const TRect& dest, TCanvas* canvas, const TRect& source)
{
    if (!canvas)
        return;
    Changing();
    // Font and brush are required although no text is drawn: they set the text and background
    // colours, which GDI uses to translate a monochrome source into colour.
    RequireState(csHandleValid | csFontValid | csBrushValid);
    HDC sourceDC = canvas->Handle();
    // Drops surplus rows and columns when shrinking. The default mode would combine them with a
    // logical AND, which darkens colour pictures.
    SetStretchBltMode(FHandle, COLORONCOLOR);
    StretchBlt(FHandle, dest.left, dest.top, RectWidth(dest), RectHeight(dest), sourceDC, source.left, source.top,
               RectWidth(source), RectHeight(source), FCopyMode);
    Changed();
}

TRect TCanvas::ClipRect()
{
    TRect rect{};
    GetClipBox(Handle(), &rect);
    return rect;
}

void TCanvas::SetClipRect(const TRect& rect)
{
    HDC dc = Handle();
    // Clipping regions live in device coordinates; the rectangle is given in logical ones.
    POINT corners[2] = {{rect.left, rect.top}, {rect.right, rect.bottom}};
    // With the origin moved to (10, 20) and no scaling, the logical corner (0, 0) becomes (10, 20)
    // on the device. Passing the logical values straight on would clip the wrong place.
    LPtoDP(dc, corners, 2);
    Handles::TGdiObject region(CreateRectRgn(corners[0].x, corners[0].y, corners[1].x, corners[1].y));
    // GDI copies the region, so the local one can be freed on return. The new region replaces the
    // former clipping instead of narrowing it.
    SelectClipRgn(dc, static_cast<HRGN>(region.Get()));
}

void TCanvas::ResetClipRect()
{
    SelectClipRgn(Handle(), nullptr);
}

// GDI reports a point outside the clipping region as CLR_INVALID, and that value is passed on, so
// callers near the edge should check for it.
TColor TCanvas::Pixels(int x, int y)
{
    return static_cast<TColor>(GetPixel(Handle(), x, y));
}

void TCanvas::SetPixels(int x, int y, TColor value)
{
    Changing();
    RequireState(csHandleValid | csPenValid);
    SetPixel(FHandle, x, y, static_cast<COLORREF>(ColorToRGB(value)));
    Changed();
}

// ---- TGraphic ----------------------------------------------------------------------------------

const TClassInfo& TGraphic::StaticClassInfo()
{
    static const TClassInfo info = TClassInfoBuilder<TGraphic>(L"TGraphic", &TPersistent::StaticClassInfo()).Build();
    return info;
}

void TGraphic::SetTransparent(bool value)
{
    if (value == FTransparent)
        return;
    FTransparent = value;
    Changed();
}

void TGraphic::Changed()
{
    if (OnChange)
        OnChange(this);
}

// The general way to draw at partial opacity: the graphic is rendered at its own size into a
// temporary premultiplied 32-bit bitmap, and that bitmap does the blending and stretching. TBitmap
// overrides this, which is what ends the chain.
void TGraphic::DrawTransparent(TCanvas* canvas, const TRect& rect, std::uint8_t opacity)
{
    TBitmap rendered;
    AssignToBitmap(rendered);
    rendered.DrawTransparent(canvas, rect, opacity);
}

// A graphic class that can be saved has to override this; the base raises an error naming the
// actual class.
void TGraphic::SaveToStream(Streams::TStream&)
{
    throw EInvalidGraphicOperation(L"Cannot save a " + ClassName());
}

void TGraphic::LoadFromFile(const std::wstring& fileName)
{
    Streams::TFileStream file(fileName, Streams::fmOpenRead | Streams::fmShareDenyWrite);
    LoadFromStream(file);
}

void TGraphic::SaveToFile(const std::wstring& fileName)
{
    // Encodes into memory first, so that a failing SaveToStream leaves an existing file as it was.
    Streams::TMemoryStream memory;
    SaveToStream(memory);
    memory.SaveToFile(fileName);
}

void TGraphic::AssignToBitmap(TBitmap& dest)
{
    // Emptied first, so that format and alpha mode change while there are no pixels to convert.
    // The final SetSize then creates a new pixel buffer instead of carrying old content over. An
    // empty graphic leaves the bitmap without a drawing on it.
    dest.SetSize(0, 0);
    dest.SetPixelFormat(TPixelFormat::pf32bit);
    dest.SetAlphaFormat(TAlphaFormat::afPremultiplied);
    dest.SetSize(Width(), Height());
    if (!Empty())
        Draw(dest.Canvas(), Rect(0, 0, Width(), Height()));
}

// The other half of Assign, for targets that do not know this class. A picture takes a copy
// through SetGraphic, so this graphic stays with its owner.
void TGraphic::AssignTo(TPersistent* Dest)
{
    if (auto* picture = dynamic_cast<TPicture*>(Dest))
        picture->SetGraphic(this);
    else
        TPersistent::AssignTo(Dest);
}

// ---- TBitmap -----------------------------------------------------------------------------------

// The bitmap's own canvas: its context is the bitmap's memory DC with the DIB selected.
class TBitmapCanvas : public TCanvas {
public:
    // The bitmap is not owned. It owns this canvas and destroys it first, so the pointer stays
    // valid for the canvas's whole life.
    explicit TBitmapCanvas(TBitmap* bitmap) : FBitmap(bitmap) {}
    void Release() { SetHandle(nullptr); }

    // Drawing changes the bitmap, whoever else listens to the canvas.
    void Changed() override
    {
        TCanvas::Changed();
        FBitmap->Changed();
    }

protected:
    // Called by RequireState when there is no handle, which is how the canvas gets its context at
    // first use and again after Dormant().
    void CreateHandle() override { SetHandle(FBitmap->AcquireDC()); }

private:
    TBitmap* FBitmap;
};

namespace {

// Scales a colour channel by its alpha, rounding to the nearest value: 200 at alpha 128 gives
// (25600 + 127) / 255 = 100.
std::uint8_t Premultiplied(std::uint8_t channel, std::uint8_t alpha)
{
    return static_cast<std::uint8_t>((channel * alpha + 127) / 255);
}

// Undoes Premultiplied as far as 8 bits allow: 100 at alpha 128 gives (25500 + 64) / 128 = 199,
// not the original 200, so repeated conversions lose precision. Alpha 0 has no colour left to
// recover and would divide by zero. The cap catches channels larger than their alpha, which valid
// premultiplied data does not contain.
std::uint8_t Unpremultiplied(std::uint8_t channel, std::uint8_t alpha)
{
    if (alpha == 0)
        return 0;
    return static_cast<std::uint8_t>(std::min(255, (channel * 255 + alpha / 2) / alpha));
}

} // namespace

TBitmap::TBitmap() = default;

TBitmap::TBitmap(int width, int height, TPixelFormat format)
{
    FPixelFormat = format;
    Recreate(width, height, format, false);
}

TBitmap::~TBitmap()
{
    // The order matters: the canvas takes its tools out of the memory DC, the DC then gets its
    // former bitmap back, and only after that can the DC and the pixel buffer be deleted.
    FCanvas.reset();
    if (FDC && FOldBitmap)
        SelectObject(FDC.Get(), FOldBitmap);
    FDC.Reset();
    FHandle.Reset();
}

const TClassInfo& TBitmap::StaticClassInfo()
{
    static const TClassInfo info = TClassInfoBuilder<TBitmap>(L"TBitmap", &TGraphic::StaticClassInfo()).Build();
    return info;
}

// Replaces the pixel buffer and is the one place that sets its size and format together.
// Everything that can fail happens before the members are touched, so an exception leaves the
// bitmap as it was. It raises no change event; the callers do. Pointers obtained earlier from
// ScanLine are invalid afterwards, while an existing memory DC stays in use.
void TBitmap::Recreate(int width, int height, TPixelFormat format, bool keepPixels)
{
    // A bitmap may be 0 wide and 30 high on the way to its final size (Width first, then Height);
    // it simply has no pixels until both are positive.
    width = std::max(width, 0);
    height = std::max(height, 0);
    // Multiplied in 64 bits, as two large int values would overflow before the comparison with
    // 2^28 pixels.
    if (static_cast<std::int64_t>(width) * height > (std::int64_t{1} << 28))
        throw EOutOfResources(L"Out of system resources");
    Handles::TGdiObject created;
    std::uint8_t* bits = nullptr;
    if (width > 0 && height > 0) {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = height; // positive: bottom-up
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = static_cast<WORD>(format == TPixelFormat::pf32bit ? 32 : 24);
        info.bmiHeader.biCompression = BI_RGB;
        void* memory = nullptr;
        created.Reset(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &memory, nullptr, 0));
        if (!created || !memory)
            throw EOutOfResources(L"Out of system resources");
        bits = static_cast<std::uint8_t*>(memory);
    }
    if (keepPixels && FBits && bits) {
        // Drawing calls still waiting in GDI's batch must reach the old pixels before they are
        // copied.
        GdiFlush();
        const int oldStride = ScanLineSize();
        const int oldBytes = BitsPerPixel() / 8;
        const int newBytes = format == TPixelFormat::pf32bit ? 4 : 3;
        // DIB rows are padded to four bytes: 5 pixels of 3 bytes are 120 bits, (120 + 31) / 32 = 4
        // words, so 16 bytes instead of 15.
        const int newStride = ((width * newBytes * 8 + 31) / 32) * 4;
        const int rows = std::min(height, FHeight);
        const int columns = std::min(width, FWidth);
        for (int y = 0; y < rows; ++y) {
            // Rows are stored bottom-up but y counts from the top, so the picture stays anchored
            // at the top left. Growing from height 2 to 3 moves the top row from stored row 1 to
            // stored row 2.
            const std::uint8_t* from = FBits + static_cast<size_t>(FHeight - 1 - y) * oldStride;
            std::uint8_t* to = bits + static_cast<size_t>(height - 1 - y) * newStride;
            for (int x = 0; x < columns; ++x) {
                std::memcpy(to + x * newBytes, from + x * oldBytes, 3);
                // A bitmap gaining an alpha channel becomes fully opaque; one that had it keeps
                // its values. Only the first three bytes are the same in both formats.
                if (newBytes == 4)
                    to[x * 4 + 3] = oldBytes == 4 ? from[x * 4 + 3] : 255;
            }
        }
    }
    if (FDC) {
        // The new bitmap goes into the DC before the assignment below frees the old one, because a
        // selected bitmap cannot be deleted. With no new pixels, the DC's former bitmap goes back
        // in.
        HGDIOBJ previous = SelectObject(FDC.Get(), created ? created.Get() : FOldBitmap);
        // Still null if the DC was made while the bitmap had no pixels. The object displaced now
        // is then the DC's own and has to be kept for the clean-up.
        if (!FOldBitmap)
            FOldBitmap = previous;
    }
    FHandle = std::move(created);
    FBits = bits;
    FWidth = width;
    FHeight = height;
    FPixelFormat = format;
}

// Creates the memory DC at first use and selects the pixels into it. It is kept until Dormant() or
// destruction and belongs to the bitmap. Without pixels nothing is selected; Recreate does that
// once there are some.
HDC TBitmap::AcquireDC()
{
    if (!FDC) {
        FDC.Reset(CreateCompatibleDC(nullptr));
        if (!FDC)
            throw EOutOfResources(L"Out of system resources");
        FOldBitmap = FHandle ? SelectObject(FDC.Get(), FHandle.Get()) : nullptr;
    }
    return FDC.Get();
}

// Gives up the DC but keeps the pixels. The canvas lets go first, while the DC is still valid for
// putting its tools back. The next AcquireDC, through the canvas or a draw, builds a new one.
void TBitmap::Dormant()
{
    if (FCanvas)
        static_cast<TBitmapCanvas*>(FCanvas.get())->Release();
    if (FDC && FOldBitmap)
        SelectObject(FDC.Get(), FOldBitmap);
    FOldBitmap = nullptr;
    FDC.Reset();
}

TCanvas* TBitmap::Canvas()
{
    if (!FCanvas)
        FCanvas = std::make_unique<TBitmapCanvas>(this);
    return FCanvas.get();
}

void TBitmap::SetSize(int width, int height)
{
    // Clamped before the comparison, so a negative size on an already empty bitmap counts as no
    // change and raises no event.
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (width == FWidth && height == FHeight)
        return;
    Recreate(width, height, FPixelFormat, true);
    Changed();
}

void TBitmap::SetPixelFormat(TPixelFormat value)
{
    if (value == FPixelFormat)
        return;
    // Pixels are carried over. Going from 32 to 24 bits drops the alpha channel, and going back
    // later yields opaque pixels, not the old alpha.
    Recreate(FWidth, FHeight, value, true);
    Changed();
}

void TBitmap::SetAlphaFormat(TAlphaFormat value)
{
    if (value == FAlphaFormat)
        return;
    const TAlphaFormat old = std::exchange(FAlphaFormat, value);
    // Only a switch between straight (afDefined) and premultiplied alpha rewrites pixels. To or
    // from afIgnored just changes how the same bytes are read.
    const bool premultiply = old == TAlphaFormat::afDefined && value == TAlphaFormat::afPremultiplied;
    const bool unpremultiply = old == TAlphaFormat::afPremultiplied && value == TAlphaFormat::afDefined;
    if (FPixelFormat == TPixelFormat::pf32bit && FBits && (premultiply || unpremultiply)) {
        GdiFlush();
        for (int y = 0; y < FHeight; ++y) {
            auto* pixel = static_cast<std::uint8_t*>(ScanLine(y));
            for (int x = 0; x < FWidth; ++x, pixel += 4) {
                for (int c = 0; c < 3; ++c)
                    pixel[c] = premultiply ? Premultiplied(pixel[c], pixel[3]) : Unpremultiplied(pixel[c], pixel[3]);
            }
        }
    }
    Changed();
}

void* TBitmap::ScanLine(int y)
{
    return const_cast<void*>(std::as_const(*this).ScanLine(y));
}

const void* TBitmap::ScanLine(int y) const
{
    if (y < 0 || y >= FHeight)
        throw ERangeError(L"Scan line index out of range");
    if (!FBits) {
        // Rows of a bitmap without columns hold no bytes; loops over the rows still work.
        static const std::uint8_t noPixels = 0;
        return &noPixels;
    }
    // GDI may still hold drawing calls in its batch; the caller is about to read or write the bits.
    GdiFlush();
    // Row 0 is the top one but is stored last: with height 3 it begins two strides after FBits.
    return FBits + static_cast<size_t>(FHeight - 1 - y) * ScanLineSize();
}

TColor TBitmap::TransparentColor() const
{
    // An explicitly set colour wins. Otherwise the first pixel of the bottom row counts as
    // background; the DIB stores it as blue, green, red, hence the reversed indexes.
    if (FTransparentColor != clDefault || !FBits)
        return FTransparentColor;
    const auto* pixel = static_cast<const std::uint8_t*>(ScanLine(FHeight - 1));
    return MakeColor(pixel[2], pixel[1], pixel[0]);
}

void TBitmap::Assign(TPersistent* Source)
{
    if (Source == this)
        return;
    if (!Source) {
        SetSize(0, 0);
        return;
    }
    if (auto* bitmap = dynamic_cast<TBitmap*>(Source)) {
        Recreate(bitmap->FWidth, bitmap->FHeight, bitmap->FPixelFormat, false);
        if (FBits) {
            GdiFlush();
            // One block suffices because Recreate has just given both bitmaps the same size and
            // format, and so the same stride. The flush before it completes drawing still pending
            // on the source.
            std::memcpy(FBits, bitmap->FBits, static_cast<size_t>(ScanLineSize()) * FHeight);
        }
        FAlphaFormat = bitmap->FAlphaFormat;
        FTransparent = bitmap->FTransparent;
        FTransparentColor = bitmap->FTransparentColor;
        Changed();
        return;
    }
    if (auto* graphic = dynamic_cast<TGraphic*>(Source)) {
        // The graphic renders itself into this bitmap, which ends up 32-bit and premultiplied
        // whatever format it had before.
        graphic->AssignToBitmap(*this);
        Changed();
        return;
    }
    TGraphic::Assign(Source);
}

void TBitmap::Blend(TCanvas* canvas, const TRect& rect, int opacity)
{
    // AlphaBlend neither mirrors nor reads straight alpha: both get a prepared copy.
    const bool flipX = rect.right < rect.left;
    const bool flipY = rect.bottom < rect.top;
    if (flipX || flipY || FAlphaFormat == TAlphaFormat::afDefined) {
        // The copy has its pixels mirrored, straight alpha multiplied in and a rectangle with
        // ordered corners, so the nested call finds none of these conditions and goes straight to
        // AlphaBlend.
        TBitmap copy(FWidth, FHeight, FPixelFormat);
        copy.FAlphaFormat = FAlphaFormat;
        GdiFlush();
        const int bytes = BitsPerPixel() / 8;
        for (int y = 0; y < FHeight; ++y) {
            const auto* from = static_cast<const std::uint8_t*>(ScanLine(flipY ? FHeight - 1 - y : y));
            auto* to = static_cast<std::uint8_t*>(copy.ScanLine(y));
            for (int x = 0; x < FWidth; ++x)
                std::memcpy(to + x * bytes, from + (flipX ? FWidth - 1 - x : x) * bytes, bytes);
        }
        copy.SetAlphaFormat(UsesAlpha() ? TAlphaFormat::afPremultiplied : TAlphaFormat::afIgnored);
        const TRect normal = Rect(std::min(rect.left, rect.right), std::min(rect.top, rect.bottom),
                                  std::max(rect.left, rect.right), std::max(rect.top, rect.bottom));
        copy.Blend(canvas, normal, opacity);
        return;
    }
    // The opacity applies to the whole source on top of its per-pixel alpha. AC_SRC_ALPHA is set
    // only for bitmaps that use alpha, as otherwise the fourth byte would be taken for
    // transparency.
    BLENDFUNCTION blend{AC_SRC_OVER, 0, static_cast<BYTE>(opacity), static_cast<BYTE>(UsesAlpha() ? AC_SRC_ALPHA : 0)};
    AlphaBlend(canvas->Handle(), rect.left, rect.top, RectWidth(rect), RectHeight(rect), AcquireDC(), 0, 0, FWidth,
               FHeight, blend);
}

// Picks one of three ways: alpha blending for bitmaps that use alpha, a colour key for transparent
// ones, a plain stretch for the rest. Only the plain stretch honours the canvas's CopyMode, and
// StretchBlt mirrors by itself when the rectangle is reversed.
void TBitmap::Draw(TCanvas* canvas, const TRect& rect)
{
    if (Empty() || !canvas)
        return;
    if (UsesAlpha()) {
        Blend(canvas, rect, 255);
        return;
    }
    HDC target = canvas->Handle();
    HDC source = AcquireDC();
    if (FTransparent) {
        const bool flipped = rect.right < rect.left || rect.bottom < rect.top;
        if (!flipped) {
            TransparentBlt(target, rect.left, rect.top, RectWidth(rect), RectHeight(rect), source, 0, 0, FWidth,
                           FHeight, static_cast<UINT>(ColorToRGB(TransparentColor())));
            return;
        }
        // TransparentBlt cannot mirror: mirror first, then key.
        TBitmap mirrored(FWidth, FHeight, FPixelFormat);
        mirrored.FTransparent = true;
        // Fixed before mirroring, because the default is taken from the bottom left pixel, and
        // that is a different pixel in the mirrored copy.
        mirrored.FTransparentColor = TransparentColor();
        SetStretchBltMode(mirrored.AcquireDC(), COLORONCOLOR);
        // A negative extent starting at the far edge mirrors: with width 4 the target begins at
        // column 3 and runs down to 0. The corners are put in order for the nested Draw, so it
        // takes the direct path above.
        StretchBlt(mirrored.AcquireDC(), rect.right < rect.left ? FWidth - 1 : 0,
                   rect.bottom < rect.top ? FHeight - 1 : 0, rect.right < rect.left ? -FWidth : FWidth,
                   rect.bottom < rect.top ? -FHeight : FHeight, source, 0, 0, FWidth, FHeight, SRCCOPY);
        mirrored.Draw(canvas, Rect(std::min(rect.left, rect.right), std::min(rect.top, rect.bottom),
                                   std::max(rect.left, rect.right), std::max(rect.top, rect.bottom)));
        return;
    }
    SetStretchBltMode(target, COLORONCOLOR);
    StretchBlt(target, rect.left, rect.top, RectWidth(rect), RectHeight(rect), source, 0, 0, FWidth, FHeight,
               canvas->CopyMode());
}

void TBitmap::DrawTransparent(TCanvas* canvas, const TRect& rect, std::uint8_t opacity)
{
    if (Empty() || !canvas)
        return;
    if (opacity == 255)
        Draw(canvas, rect);
    else
        Blend(canvas, rect, opacity);
}

// Reads a BMP file in two ways: uncompressed 32-bit pixels are copied directly, the rest is
// converted by GDI. Sizes and offsets are checked before use, since GDI gets raw pointers into
// these buffers. The picture is built in a temporary bitmap, so an error leaves this one
// unchanged, although the stream has been read to its end.
void TBitmap::LoadFromStream(Streams::TStream& stream)
{
    const std::vector<std::uint8_t> file = stream.ReadRemaining();
    const auto invalid = [] { return EInvalidGraphic(L"Bitmap image is not valid"); };
    if (file.size() < sizeof(BITMAPFILEHEADER) + sizeof(BITMAPCOREHEADER) || file[0] != 'B' || file[1] != 'M')
        throw invalid();
    BITMAPFILEHEADER header;
    std::memcpy(&header, file.data(), sizeof header);
    const std::uint8_t* info = file.data() + sizeof(BITMAPFILEHEADER);
    const size_t infoAvailable = file.size() - sizeof(BITMAPFILEHEADER);
    DWORD infoSize;
    std::memcpy(&infoSize, info, sizeof infoSize);
    // The pixel offset must lie inside the file and behind the header. The copy of header and
    // colour table below ends at that offset, so a smaller value would give a reversed range.
    if (infoSize > infoAvailable || header.bfOffBits > file.size() || header.bfOffBits < sizeof(header) + infoSize)
        throw invalid();
    // The platform's own DIB reader handles every variant; the old core header is widened first.
    std::vector<std::uint8_t> packed(info, file.data() + header.bfOffBits);
    if (infoSize == sizeof(BITMAPCOREHEADER)) {
        BITMAPCOREHEADER core;
        std::memcpy(&core, info, sizeof core);
        BITMAPINFOHEADER wide{};
        wide.biSize = sizeof wide;
        wide.biWidth = core.bcWidth;
        wide.biHeight = core.bcHeight;
        wide.biPlanes = 1;
        wide.biBitCount = core.bcBitCount;
        wide.biCompression = BI_RGB;
        std::vector<std::uint8_t> widened(reinterpret_cast<std::uint8_t*>(&wide),
                                          reinterpret_cast<std::uint8_t*>(&wide) + sizeof wide);
        // Old colour tables hold three bytes per entry, the newer header expects four. Sixteen
        // colours grow from 48 to 64 bytes; an incomplete entry at the end is dropped.
        for (size_t i = sizeof core; i + 3 <= packed.size(); i += 3) {
            widened.insert(widened.end(), packed.begin() + static_cast<std::ptrdiff_t>(i),
                           packed.begin() + static_cast<std::ptrdiff_t>(i + 3));
            widened.push_back(0);
        }
        packed = std::move(widened);
    } else if (infoSize < sizeof(BITMAPINFOHEADER)) {
        throw invalid();
    }
    BITMAPINFOHEADER bih;
    std::memcpy(&bih, packed.data(), sizeof bih);
    const std::int64_t width = bih.biWidth;
    // A negative height marks rows stored top-down. It is negated in 64 bits because the smallest
    // 32-bit value has no positive counterpart.
    const std::int64_t height = bih.biHeight < 0 ? -static_cast<std::int64_t>(bih.biHeight) : bih.biHeight;
    if (width <= 0 || height <= 0 || width > 32768 || height > 32768 || bih.biPlanes != 1)
        throw invalid();
    // The platform's reader takes the colour table and the masks from behind the header: they
    // must be there, or it would read past our buffer.
    const std::uint32_t declaredSize = infoSize == sizeof(BITMAPCOREHEADER) ? sizeof(BITMAPINFOHEADER) : infoSize;
    const std::uint64_t maxColors = bih.biBitCount <= 8 ? (std::uint64_t{1} << bih.biBitCount) : 256;
    // A count of 0 means the full table for up to 8 bits per pixel and none above. An 8-bit
    // picture with count 0 therefore needs 40 + 256 * 4 = 1064 bytes in packed.
    const std::uint64_t colors =
        bih.biClrUsed ? bih.biClrUsed : (bih.biBitCount <= 8 ? std::uint64_t{1} << bih.biBitCount : 0);
    // With the 40-byte header, the three colour masks follow it as separate values of four bytes;
    // larger headers contain them.
    const std::uint64_t masks = declaredSize == sizeof(BITMAPINFOHEADER) && bih.biCompression == BI_BITFIELDS ? 12 : 0;
    if (colors > maxColors || declaredSize + masks + colors * 4 > packed.size())
        throw invalid();
    const std::uint8_t* bits = file.data() + header.bfOffBits;
    const size_t bitsAvailable = file.size() - header.bfOffBits;
    const bool compressed = bih.biCompression == BI_RLE8 || bih.biCompression == BI_RLE4;
    const size_t stride = static_cast<size_t>((width * bih.biBitCount + 31) / 32) * 4;
    // The size of run-length data cannot be computed from the dimensions, so the header's own
    // figure is used and must be present. Other formats need stride times height. A bit count of 0
    // gives 0 here and is rejected.
    const size_t needed = compressed ? bih.biSizeImage : stride * static_cast<size_t>(height);
    if (needed == 0 || needed > bitsAvailable)
        throw invalid();

    const bool plain32 = bih.biBitCount == 32 && (bih.biCompression == BI_RGB || bih.biCompression == BI_BITFIELDS);
    TBitmap loaded(static_cast<int>(width), static_cast<int>(height),
                   plain32 ? TPixelFormat::pf32bit : TPixelFormat::pf24bit);
    if (plain32 && bih.biCompression == BI_RGB) {
        // Keep the fourth byte: it is the alpha channel of 32-bit pictures.
        for (int y = 0; y < height; ++y) {
            // ScanLine counts from the top. A bottom-up file of height 3 has its top row at file
            // row 2, a top-down file at row 0. Both strides are width * 4, so one copy moves the
            // whole row.
            const int fileRow = bih.biHeight < 0 ? y : static_cast<int>(height) - 1 - y;
            std::memcpy(loaded.ScanLine(y), bits + stride * static_cast<size_t>(fileRow), stride);
        }
    } else {
        const int rows = static_cast<int>(height);
        if (!SetDIBitsToDevice(loaded.AcquireDC(), 0, 0, static_cast<DWORD>(width), static_cast<DWORD>(height), 0, 0, 0,
                               static_cast<UINT>(rows), bits, reinterpret_cast<BITMAPINFO*>(packed.data()),
                               DIB_RGB_COLORS))
            throw invalid();
        GdiFlush();
    }
    // Also takes over the temporary bitmap's alpha format and transparency settings, so those set
    // on this bitmap before loading are replaced. The change event is raised once, after
    // everything is in place.
    Assign(&loaded);
}

void TBitmap::SaveToStream(Streams::TStream& stream)
{
    BITMAPINFOHEADER info{};
    info.biSize = sizeof info;
    info.biWidth = FWidth;
    info.biHeight = FHeight;
    info.biPlanes = 1;
    info.biBitCount = static_cast<WORD>(BitsPerPixel());
    info.biCompression = BI_RGB;
    // The stored rows are already bottom-up and padded as the format wants, so with a positive
    // height in the header the buffer can be written as it is. A bitmap without pixels writes just
    // the two headers.
    const DWORD imageSize = static_cast<DWORD>(ScanLineSize()) * static_cast<DWORD>(FHeight);
    info.biSizeImage = imageSize;
    BITMAPFILEHEADER header{};
    // The letters B and M, low byte first, as LoadFromStream checks them.
    header.bfType = 0x4D42;
    header.bfOffBits = sizeof header + sizeof info;
    header.bfSize = header.bfOffBits + imageSize;
    stream.WriteBuffer(&header, sizeof header);
    stream.WriteBuffer(&info, sizeof info);
    if (FBits) {
        GdiFlush();
        stream.WriteBuffer(FBits, imageSize);
    }
}

// ---- TPicture ----------------------------------------------------------------------------------

TPicture::TPicture() = default;
TPicture::~TPicture() = default;

const TClassInfo& TPicture::StaticClassInfo()
{
    static const TClassInfo info =
        TClassInfoBuilder<TPicture>(L"TPicture", &TPersistent::StaticClassInfo())
            .String(L"ResourceName", &TPicture::ResourceName, &TPicture::SetResourceName, std::wstring())
            .Build();
    return info;
}

void TPicture::Changed()
{
    // Any change, also one made through the graphic, means the picture is no longer the resource.
    FResourceName.clear();
    if (OnChange)
        OnChange(this);
}

// Has to be repeated for every graphic put into FGraphic, or drawing on it would no longer reach
// the picture. It takes over the graphic's OnChange, replacing a handler set there before.
void TPicture::HookGraphic()
{
    if (FGraphic)
        FGraphic->OnChange = [this](TObject*) { Changed(); };
}

void TPicture::Assign(TPersistent* Source)
{
    if (!Source)
        SetGraphic(nullptr);
    else if (auto* picture = dynamic_cast<TPicture*>(Source)) {
        // SetGraphic ends in Changed(), which clears this picture's resource name, so the name is
        // put back afterwards. Listeners called from SetGraphic still see it empty.
        const std::wstring resourceName = picture->FResourceName;
        SetGraphic(picture->Graphic());
        FResourceName = resourceName;
    } else if (auto* graphic = dynamic_cast<TGraphic*>(Source))
        SetGraphic(graphic);
    else
        TPersistent::Assign(Source);
}

void TPicture::AssignTo(TPersistent* Dest)
{
    if (FGraphic && dynamic_cast<TGraphic*>(Dest))
        Dest->Assign(FGraphic.get());
    else
        TPersistent::AssignTo(Dest);
}

// Stores a copy, so the caller keeps its own graphic. Passing the picture's current graphic does
// nothing, as copying it would only replace it by itself; nullptr empties the picture and does
// raise the change event.
void TPicture::SetGraphic(TGraphic* value)
{
    if (value == FGraphic.get() && value)
        return;
    std::unique_ptr<TGraphic> copy;
    if (value) {
        copy = value->NewInstance();
        copy->Assign(value);
    }
    AdoptGraphic(std::move(copy));
}

// Takes ownership without copying and destroys the former graphic, so pointers to that one become
// invalid. The handler is attached after the content is loaded, which leaves a single change event
// for the whole operation.
void TPicture::AdoptGraphic(std::unique_ptr<TGraphic> value)
{
    FGraphic = std::move(value);
    HookGraphic();
    Changed();
}

// Returns the graphic as a bitmap, converting it for good if it is of another class and creating
// an empty one if there is none. The conversion raises no change event and keeps the resource
// name, but it destroys the former graphic. The picture owns the result.
TBitmap* TPicture::Bitmap()
{
    if (auto* bitmap = dynamic_cast<TBitmap*>(FGraphic.get()))
        return bitmap;
    auto bitmap = std::make_unique<TBitmap>();
    if (FGraphic)
        bitmap->Assign(FGraphic.get());
    FGraphic = std::move(bitmap);
    HookGraphic();
    return static_cast<TBitmap*>(FGraphic.get());
}

// Decides by the leading bytes first, so a PNG file named .jpg still loads as PNG. The extension,
// compared without regard to case, only helps when no signature matches. Returns nullptr if
// neither is known.
std::unique_ptr<TGraphic> TPicture::CreateGraphicFor(std::span<const std::uint8_t> bytes, const std::wstring& extension)
{
    const auto starts = [&](std::initializer_list<std::uint8_t> signature) {
        return bytes.size() >= signature.size() && std::equal(signature.begin(), signature.end(), bytes.begin());
    };
    if (starts({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}))
        return std::make_unique<PngImage::TPngImage>();
    if (starts({'G', 'I', 'F', '8'}))
        return std::make_unique<Imaging::TGIFImage>();
    if (starts({0xFF, 0xD8, 0xFF}))
        return std::make_unique<Imaging::TJPEGImage>();
    if (starts({'B', 'M'}))
        return std::make_unique<TBitmap>();
    if (starts({0, 0, 1, 0}))
        return std::make_unique<Imaging::TIcon>();
    std::wstring ext = extension;
    for (auto& c : ext)
        c = static_cast<wchar_t>(std::towlower(c));
    if (ext == L".png")
        return std::make_unique<PngImage::TPngImage>();
    if (ext == L".gif")
        return std::make_unique<Imaging::TGIFImage>();
    if (ext == L".jpg" || ext == L".jpeg" || ext == L".jpe" || ext == L".jfif")
        return std::make_unique<Imaging::TJPEGImage>();
    if (ext == L".ico")
        return std::make_unique<Imaging::TIcon>();
    if (ext == L".bmp" || ext == L".dib")
        return std::make_unique<TBitmap>();
    return nullptr;
}

void TPicture::LoadFromFile(const std::wstring& fileName)
{
    Streams::TMemoryStream memory;
    memory.LoadFromFile(fileName);
    const size_t dot = fileName.find_last_of(L'.');
    const size_t slash = fileName.find_last_of(L"\\/");
    // A dot counts only behind the last path separator: in dir.v2\photo it belongs to the folder,
    // so the extension is empty.
    const std::wstring extension =
        dot != std::wstring::npos && (slash == std::wstring::npos || dot > slash) ? fileName.substr(dot) : L"";
    auto graphic = CreateGraphicFor(memory.Bytes(), extension);
    if (!graphic)
        throw EInvalidGraphic(L"Unknown picture file extension (" + extension + L")");
    // Loaded before it is adopted, so a damaged file raises its error and the current picture
    // stays.
    graphic->LoadFromStream(memory);
    AdoptGraphic(std::move(graphic));
}

void TPicture::LoadFromStream(Streams::TStream& stream)
{
    Streams::TMemoryStream memory(stream.ReadRemaining());
    auto graphic = CreateGraphicFor(memory.Bytes(), L"");
    if (!graphic)
        throw EInvalidGraphic(L"Unknown picture format");
    graphic->LoadFromStream(memory);
    AdoptGraphic(std::move(graphic));
}

void TPicture::SaveToFile(const std::wstring& fileName)
{
    if (FGraphic)
        FGraphic->SaveToFile(fileName);
}

void TPicture::LoadFromResource(HINSTANCE instance, const std::wstring& resourceName)
{
    std::unique_ptr<Streams::TResourceStream> stream;
    try {
        // Looked up as raw data first, then under the type PNG. A failure of the second lookup
        // goes to the caller.
        stream = std::make_unique<Streams::TResourceStream>(instance, resourceName, RT_RCDATA);
    } catch (const Streams::EResNotFound&) {
        stream = std::make_unique<Streams::TResourceStream>(instance, resourceName, L"PNG");
    }
    LoadFromStream(*stream);
}

void TPicture::SetResourceName(const std::wstring& value)
{
    if (value.empty()) {
        SetGraphic(nullptr);
        return;
    }
    LoadFromResource(GetModuleHandleW(nullptr), value);
    // Must come after loading, whose Changed() clears the name. If loading fails, the former
    // picture and its name both remain.
    FResourceName = value;
}

void TPicture::DefineProperties(Classes::TFiler& Filer)
{
    // Stores the picture's bytes only if there is a non-empty graphic that did not come from a
    // resource; with a resource name, the name is enough to load it again. Reading detects the
    // format from the bytes, since no extension is stored with them.
    Filer.DefineBinaryProperty(
        L"Data",
        [this](std::span<const std::uint8_t> data) {
            Streams::TMemoryStream stream(std::vector<std::uint8_t>(data.begin(), data.end()));
            LoadFromStream(stream);
        },
        [this] {
            Streams::TMemoryStream stream;
            if (FGraphic)
                FGraphic->SaveToStream(stream);
            return stream.Bytes();
        },
        FGraphic && !FGraphic->Empty() && FResourceName.empty());
}

} // namespace Cl::Graphics
