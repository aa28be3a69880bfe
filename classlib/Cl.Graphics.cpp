/*
 * Draws on GDI device contexts with fonts, pens and brushes whose handles are made on demand, and
 * gives pictures their default ways to render, load and save. A changed property drops the cached
 * handle and raises OnChange; the canvas owning that object then puts the context's original
 * object back and clears a validity bit. The next drawing call goes through RequireState, which
 * selects again only what that call needs. Painting runs between Changing and Changed, so
 * listeners hear of it before and after. Pictures reach the context through DrawGraphic, which
 * chooses plain or blended drawing by opacity.
 */
#include "Cl.Graphics.h"

#include <algorithm>
#include <cstring>

namespace Cl::Graphics {

using namespace Cl::SysUtils;
using Classes::TObject;
using TypInfo::TClassInfo;
using TypInfo::TClassInfoBuilder;
using TypInfo::TEnumInfo;

TColor ColorToRGB(TColor color)
{
    // The lowest byte is the index: clWindow is 0x80000005, so GetSysColor is asked for entry 5.
    if (IsSystemColor(color))
        return static_cast<TColor>(GetSysColor(color & 0xFF));
    return color;
}

int ScreenPixelsPerInch()
{
    // Set once by the first caller; a resolution change while the program runs is not seen here.
    // Without a screen context, or with a zero answer, 96 stands in, so callers can divide by the
    // result.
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
    // The listener must finish before outdated goes out of scope: GDI does not delete a font, pen
    // or brush that is still selected into a context. FHandle is already empty here, so a listener
    // that asks for Handle() gets a new object built from the new values.
    if (OnChange)
        OnChange(this);
}

// ---- TFont -------------------------------------------------------------------------------------

namespace {

// The names in these tables follow the order of the enumerators in the header; a new enumerator
// needs its name at the same position.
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

// Common body of the property setters. An equal value returns early, which keeps the cached handle
// and raises no event. The field is written before changed() runs, so listeners already read the
// new value.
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
    // Set in the body because FHeight is declared before FPixelsPerInch and would be initialised
    // ahead of it in the list. Eight points at 96 pixels per inch give MulDiv(8, 96, 72) = 11,
    // stored as -11, the negative sign meaning character height.
    FHeight = -MulDiv(8, FPixelsPerInch, 72);
}

const TClassInfo& TFont::StaticClassInfo()
{
    // The trailing values repeat what a new font starts with, so keep them in step with the field
    // initialisers. Height and Size are two views of the one field FHeight; they have no such
    // value, as the starting height depends on the screen.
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
    // A null Source also fails the cast and is passed on to the base class, as is any object that
    // is not a font.
    auto* font = dynamic_cast<TFont*>(Source);
    if (!font) {
        TPersistent::Assign(Source);
        return;
    }
    if (font == this)
        return;
    // A font made for another resolution keeps its point size, not its pixel height.
    FHeight = font->FPixelsPerInch != FPixelsPerInch ? -MulDiv(font->Size(), FPixelsPerInch, 72) : font->FHeight;
    FName = font->FName;
    FStyle = font->FStyle;
    FColor = font->FColor;
    FPitch = font->FPitch;
    FCharset = font->FCharset;
    FQuality = font->FQuality;
    FOrientation = font->FOrientation;
    // The fields are written directly and announced once, so a listener never sees a half-copied
    // font. This happens even when all values were equal already.
    Changed();
}

HFONT TFont::Handle()
{
    // Built on first use and kept until Changed() releases it. The caller borrows the handle and
    // must not delete it or keep it across a property change.
    if (!FHandle) {
        LOGFONTW log{};
        log.lfHeight = FHeight;
        // GDI's compatible graphics mode expects escapement and orientation to be the same, so one
        // property feeds both.
        log.lfEscapement = FOrientation;
        log.lfOrientation = FOrientation;
        log.lfWeight = FStyle.Contains(TFontStyle::fsBold) ? FW_BOLD : FW_NORMAL;
        log.lfItalic = FStyle.Contains(TFontStyle::fsItalic);
        log.lfUnderline = FStyle.Contains(TFontStyle::fsUnderline);
        log.lfStrikeOut = FStyle.Contains(TFontStyle::fsStrikeOut);
        log.lfCharSet = FCharset;
        log.lfOutPrecision = OUT_DEFAULT_PRECIS;
        log.lfClipPrecision = CLIP_DEFAULT_PRECIS;
        // Indexed by the ordinal of TFontQuality, as the pitches below are by TFontPitch; the
        // order has to match the enumerations.
        static constexpr BYTE qualities[] = {DEFAULT_QUALITY,          DRAFT_QUALITY,       PROOF_QUALITY,
                                             NONANTIALIASED_QUALITY,   ANTIALIASED_QUALITY, CLEARTYPE_QUALITY,
                                             CLEARTYPE_NATURAL_QUALITY};
        log.lfQuality = qualities[static_cast<int>(FQuality)];
        static constexpr BYTE pitches[] = {DEFAULT_PITCH, VARIABLE_PITCH, FIXED_PITCH};
        log.lfPitchAndFamily = pitches[static_cast<int>(FPitch)];
        // LF_FACESIZE is 32, so at most 31 characters and the terminator fit. A name of 40
        // characters is cut to its first 31 here, while FName keeps all of it.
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
    // An empty name is ignored and the current one stays.
    if (!value.empty())
        Update(FName, value, [this] { Changed(); });
}
void TFont::SetHeight(int value)
{
    Update(FHeight, value, [this] { Changed(); });
}
int TFont::Size() const
{
    // The negation turns a character height into positive points: -11 at 96 gives -MulDiv(-11, 72,
    // 96) = 8. A positive cell height therefore reads as a negative size.
    return -MulDiv(FHeight, 72, FPixelsPerInch);
}
void TFont::SetSize(int value)
{
    // Rounds to whole pixels: 10 points at 96 become -13, which Size() reads back as 10.
    SetHeight(-MulDiv(value, FPixelsPerInch, 72));
}
void TFont::SetStyle(TFontStyles value)
{
    Update(FStyle, value, [this] { Changed(); });
}
void TFont::SetColor(TColor value)
{
    // The colour is no part of the LOGFONT, but the change still has to be announced: the canvas
    // applies it with SetTextColor when it selects the font again.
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

HPEN TPen::Handle()
{
    if (!FHandle) {
        // Indexed by the ordinal of TPenStyle. CreatePen honours the dashed and dotted styles only
        // up to a width of one; wider pens come out solid.
        static constexpr int styles[] = {PS_SOLID, PS_DASH, PS_DOT, PS_DASHDOT, PS_DASHDOTDOT, PS_NULL, PS_INSIDEFRAME};
        // A system colour is resolved at this moment, so the cached pen holds the value that was
        // current when it was made.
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
void TPen::SetWidth(int value)
{
    // Negative widths are ignored. Zero is accepted; GDI draws such a pen one pixel wide whatever
    // the mapping mode.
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

HBRUSH TBrush::Handle()
{
    if (!FHandle) {
        const COLORREF color = static_cast<COLORREF>(ColorToRGB(FColor));
        switch (FStyle) {
        case TBrushStyle::bsSolid:
            FHandle.Reset(CreateSolidBrush(color));
            break;
        case TBrushStyle::bsClear:
            // The hollow brush paints nothing, so the colour plays no part, though FColor is kept
            // for a later change of style.
            FHandle.Reset(GetStockObject(NULL_BRUSH));
            break;
        default: {
            // The two leading zeros fill the places of bsSolid and bsClear, handled above, so the
            // ordinal can index directly: bsCross is 6 and finds HS_CROSS.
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

void TBrush::SetColor(TColor value)
{
    // An equal colour may be skipped only if the brush is not clear. On a clear white brush,
    // setting clWhite still has to make it solid.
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
    // Position i belongs to the enumerator with ordinal i, so both lists must keep the same order.
    // DT_LEFT and DT_TOP are zero, being the defaults of DrawText, and the final 0 stands for
    // tfComposited, which adds no flag.
    static constexpr UINT flags[] = {DT_BOTTOM,       DT_CALCRECT,      DT_CENTER,        DT_EDITCONTROL,
                                     DT_END_ELLIPSIS, DT_PATH_ELLIPSIS, DT_EXPANDTABS,    DT_EXTERNALLEADING,
                                     DT_LEFT,         DT_MODIFYSTRING,  DT_NOCLIP,        DT_NOPREFIX,
                                     DT_RIGHT,        DT_RTLREADING,    DT_SINGLELINE,    DT_TOP,
                                     DT_VCENTER,      DT_WORDBREAK,     DT_HIDEPREFIX,    DT_NOFULLWIDTHCHARBREAK,
                                     DT_PREFIXONLY,   DT_TABSTOP,       DT_WORD_ELLIPSIS, 0};
    // For example, tfCenter with tfSingleLine gives 0x1 | 0x20 = 0x21.
    UINT result = 0;
    for (unsigned i = 0; i < std::size(flags); ++i)
        if (format.Contains(static_cast<TTextFormats>(i)))
            result |= flags[i];
    return result;
}

// ---- TCanvas -----------------------------------------------------------------------------------

TCanvas::TCanvas()
{
    // The canvas relies on holding the OnChange of its font, pen and brush; another handler put
    // there would leave outdated objects selected. The lambdas capture this, so the canvas must
    // stay at its address. Exchanging the saved object for null lets the next RequireState record
    // the original afresh.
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
    // Runs before the font, pen and brush members are destroyed, so their handles leave the
    // context first. A descendant that frees its own context in its destructor must detach it
    // earlier, since this body runs after that.
    DeselectHandles();
}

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
    // Only the context remains valid, so later calls select font, pen and brush again. The context
    // itself is neither released nor forgotten.
    FState = FHandle ? unsigned{csHandleValid} : 0u;
}

HDC TCanvas::Handle()
{
    RequireState(csHandleValid);
    return FHandle;
}

void TCanvas::SetHandle(HDC value)
{
    if (value == FHandle)
        return;
    // Must come before FHandle changes: the saved objects belong to the old context and have to go
    // back into that one. Passing null detaches the canvas.
    DeselectHandles();
    FHandle = value;
    FState = value ? unsigned{csHandleValid} : 0u;
}

void TCanvas::Refresh()
{
    DeselectHandles();
}

// Brings the context to the state named by the bits. Objects not asked for are left alone, so a
// call that needs no pen does not create one. It can throw, from here or from the Handle() of an
// object that cannot be made.
void TCanvas::RequireState(unsigned state)
{
    if (!FHandle) {
        // FHandle is private, so a descendant supplies its context by calling SetHandle from
        // CreateHandle. The base version does nothing, which leads to the exception.
        CreateHandle();
        if (!FHandle)
            throw EInvalidOperation(L"Canvas does not allow drawing");
        FState = csHandleValid;
    }
    if ((state & csFontValid) && !(FState & csFontValid)) {
        HGDIOBJ previous = SelectObject(FHandle, FFont.Handle());
        // Only the first object found is the context's own; it must not be overwritten by one of
        // ours, or DeselectHandles would put back the wrong one.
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
        // The brush also decides the background of text and of the gaps in dashed lines: a solid
        // one fills them with its colour, any other style leaves them as they are.
        if (FBrush.Style() == TBrushStyle::bsSolid) {
            SetBkColor(FHandle, color);
            SetBkMode(FHandle, OPAQUE);
        } else {
            // The background is set to the inverse of the brush colour, with the mask clearing the
            // top byte: 0x0000FF gives 0xFFFF00.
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

void TCanvas::MoveTo(int x, int y)
{
    // Paints nothing, so neither Changing nor Changed is raised.
    MoveToEx(Handle(), x, y, nullptr);
}

void TCanvas::LineTo(int x, int y)
{
    Changing();
    // The brush is required as well because its background mode governs the gaps of a dashed pen.
    RequireState(csHandleValid | csPenValid | csBrushValid);
    ::LineTo(FHandle, x, y);
    Changed();
}

void TCanvas::FillRect(const TRect& rect)
{
    Changing();
    // The brush is passed by handle, yet RequireState still matters: a hatched brush takes the
    // background mode from the context for the space between its lines.
    RequireState(csHandleValid | csBrushValid);
    ::FillRect(FHandle, &rect, FBrush.Handle());
    Changed();
}

void TCanvas::FrameRect(const TRect& rect)
{
    Changing();
    RequireState(csHandleValid | csBrushValid);
    ::FrameRect(FHandle, &rect, FBrush.Handle());
    Changed();
}

void TCanvas::Rectangle(int x1, int y1, int x2, int y2)
{
    Changing();
    // The pen draws the outline and the brush fills the inside; psClear or bsClear switches off
    // one of them.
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
    // Leaves the pen position at the end of the text, so output can go on from PenPos(): text 35
    // wide drawn at x = 10 leaves it at 45.
    MoveToEx(FHandle, x + TextWidth(text), y, nullptr);
    Changed();
}

void TCanvas::TextRect(TRect& rect, std::wstring& text, TTextFormat format)
{
    const UINT flags = TextFormatFlags(format);
    // Measuring changes only rect, so it raises neither Changing nor Changed.
    const bool drawing = !(flags & DT_CALCRECT);
    if (drawing)
        Changing();
    RequireState(csHandleValid | csFontValid | csBrushValid);
    // DrawText may write up to four characters more when it shortens the text in place.
    std::vector<wchar_t> buffer(text.begin(), text.end());
    // Four spare characters and a terminator. The zero fill ends the string even if DrawText
    // leaves it untouched.
    buffer.resize(text.size() + 5, L'\0');
    DrawTextExW(FHandle, buffer.data(), static_cast<int>(text.size()), &rect, flags, nullptr);
    // Reads up to the first terminator, so text takes the shortened form, or its old value if
    // nothing was cut.
    if (flags & DT_MODIFYSTRING)
        text.assign(buffer.data());
    if (drawing)
        Changed();
}

void TCanvas::TextRect(TRect& rect, const std::wstring& text, TTextFormat format)
{
    std::wstring copy = text;
    // copy is not const, which selects the overload above; a const string would call this method
    // again. tfModifyString is removed because the caller's text cannot receive the result.
    TextRect(rect, copy, format - TTextFormat{TTextFormats::tfModifyString});
}

void TCanvas::TextRect(const TRect& rect, int x, int y, const std::wstring& text)
{
    Changing();
    RequireState(csHandleValid | csFontValid | csBrushValid);
    UINT options = ETO_CLIPPED;
    // Fills all of rect with the background colour before the text; a clear brush keeps what is
    // there.
    if (FBrush.Style() != TBrushStyle::bsClear)
        options |= ETO_OPAQUE;
    ExtTextOutW(FHandle, x, y, options, &rect, text.c_str(), static_cast<UINT>(text.size()), nullptr);
    Changed();
}

TSize TCanvas::TextExtent(const std::wstring& text)
{
    // Needs the font but not the brush, as nothing is painted. The size depends on the font
    // selected at the time of the call.
    RequireState(csHandleValid | csFontValid);
    TSize size{};
    GetTextExtentPoint32W(FHandle, text.c_str(), static_cast<int>(text.size()), &size);
    return size;
}

void TCanvas::DrawGraphic(const TRect& rect, TGraphic* graphic, int opacity)
{
    // Nothing to paint means no events and no context made. Opacity 1 to 254 blends, 255 takes the
    // plain path below.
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
    // Font and brush are needed for their colours: when a monochrome source is copied to a colour
    // context, GDI maps its two values to the text and background colours.
    RequireState(csHandleValid | csFontValid | csBrushValid);
    // May create the source's context, and throws if that canvas has none.
    HDC sourceDC = canvas->Handle();
    // Shrinking drops the surplus rows and columns instead of merging them, which would distort
    // the colours of a picture.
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
    LPtoDP(dc, corners, 2);
    Handles::TGdiObject region(CreateRectRgn(corners[0].x, corners[0].y, corners[1].x, corners[1].y));
    // SelectClipRgn works with a copy, so the local region can be freed on return.
    SelectClipRgn(dc, static_cast<HRGN>(region.Get()));
}

void TCanvas::ResetClipRect()
{
    SelectClipRgn(Handle(), nullptr);
}

TColor TCanvas::Pixels(int x, int y)
{
    // Outside the clipping region GetPixel answers CLR_INVALID, which arrives here as -1.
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

void TGraphic::Progress(TProgressStage Stage, std::uint8_t PercentDone, bool RedrawNow, const TRect& R,
                        const std::wstring& Msg)
{
    if (OnProgress)
        OnProgress(this, Stage, PercentDone, RedrawNow, R, Msg);
}

// Default for pictures that cannot blend themselves: renders at the picture's own size, then lets
// the bitmap do the scaling and blending. A bitmap needs its own override, or this would call
// itself without end.
void TGraphic::DrawTransparent(TCanvas* canvas, const TRect& rect, std::uint8_t opacity)
{
    TBitmap rendered;
    AssignToBitmap(rendered);
    rendered.DrawTransparent(canvas, rect, opacity);
}

void TGraphic::SaveToStream(Streams::TStream&)
{
    // Base behaviour for formats that can only be read; a descendant that can write overrides
    // this, and SaveToFile then works too.
    throw EInvalidGraphicOperation(L"Cannot save a " + ClassName());
}

void TGraphic::LoadFromFile(const std::wstring& fileName)
{
    // Others may read the file meanwhile but not write to it.
    Streams::TFileStream file(fileName, Streams::fmOpenRead | Streams::fmShareDenyWrite);
    LoadFromStream(file);
}

void TGraphic::SaveToFile(const std::wstring& fileName)
{
    // The picture is written to memory first, so if SaveToStream throws, the target file has not
    // been touched.
    Streams::TMemoryStream memory;
    SaveToStream(memory);
    memory.SaveToFile(fileName);
}

void TGraphic::AssignToBitmap(TBitmap& dest)
{
    // Emptied first so that the format changes meet a bitmap without pixels; the real size follows
    // once the format is set. An empty picture leaves dest in the new format with nothing drawn.
    dest.SetSize(0, 0);
    dest.SetPixelFormat(TPixelFormat::pf32bit);
    dest.SetAlphaFormat(TAlphaFormat::afPremultiplied);
    dest.SetSize(Width(), Height());
    if (!Empty())
        Draw(dest.Canvas(), Rect(0, 0, Width(), Height()));
}

void TGraphic::AssignTo(TPersistent* Dest)
{
    // Lets a picture container take this graphic; other targets go to the base class.
    if (auto* picture = dynamic_cast<TPicture*>(Dest))
        picture->SetGraphic(this);
    else
        TPersistent::AssignTo(Dest);
}

} // namespace Cl::Graphics
