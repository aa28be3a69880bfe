/*
 * Checks how an FXIconSelect value behaves: which kind of icon it shows, when it raises its change
 * event, and how it copies, streams and draws. Event tests go through TIconFixture, whose counter
 * is set back to zero after set-up calls so that the step under test is counted alone. Drawing
 * tests paint onto a white bitmap from SolidBitmap, call DrawIcon and read pixels back through
 * PixelAt. The glyph, image index, bitmap and picture are held side by side, while IconType
 * decides which of them is shown and reports changes.
 */
#include "Lumo.Classes.h"

#include "Cl.TypInfo.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Lumo::Classes;
using Cl::Graphics::TBitmap;
using Cl::Graphics::TPicture;
using Cl::Graphics::TPixelFormat;
using Cl::SysUtils::EConvertError;

namespace {

// An icon value that counts its change events.
struct TIconFixture {
    FXIconSelect Icon;
    int Changes = 0;
    TIconFixture()
    {
        // The handler captures the fixture's address, so a fixture has to stay where it was built
        // for as long as its icon can raise events.
        Icon.SetOnChange([this](Cl::Classes::TObject* sender) {
            EXPECT_EQ(sender, &Icon);
            ++Changes;
        });
    }
};

// At 24 bits per pixel there is no palette to round to, so a fill colour comes back from PixelAt
// unchanged and tests can compare exact values.
std::unique_ptr<TBitmap> SolidBitmap(int width, int height, COLORREF colour)
{
    auto bitmap = std::make_unique<TBitmap>(width, height, TPixelFormat::pf24bit);
    bitmap->Canvas()->Brush()->SetColor(static_cast<Cl::Graphics::TColor>(colour));
    bitmap->Canvas()->FillRect(Cl::Graphics::Rect(0, 0, width, height));
    return bitmap;
}

// GetPixel answers CLR_INVALID for a point outside the bitmap. That equals no RGB value, so a
// wrong coordinate shows up as a mismatch.
COLORREF PixelAt(TBitmap& bitmap, int x, int y)
{
    return GetPixel(bitmap.Canvas()->Handle(), x, y);
}

} // namespace

TEST(IconSelect, FreshIconIsOffAndComesOnAsTheFontGlyph)
{
    TIconFixture f;
    EXPECT_FALSE(f.Icon.Enabled());
    EXPECT_EQ(f.Icon.IconType(), FXIconType::None);
    EXPECT_EQ(f.Icon.SelectSegoe(), std::wstring(1, L'\xE734'));
    EXPECT_EQ(f.Icon.SelectImageIndex(), 0);
    ASSERT_NE(f.Icon.SelectPicture(), nullptr);
    ASSERT_NE(f.Icon.SelectBitmap(), nullptr);

    // No kind was chosen before, so enabling falls back to SegoeIcon.
    f.Icon.SetEnabled(true);
    EXPECT_EQ(f.Icon.IconType(), FXIconType::SegoeIcon);
    EXPECT_EQ(f.Changes, 1);
    f.Icon.SetEnabled(true); // no change, no event
    EXPECT_EQ(f.Changes, 1);
}

TEST(IconSelect, DisablingRemembersTheKind)
{
    TIconFixture f;
    f.Icon.SetTo(FXIconType::Image, true);
    EXPECT_EQ(f.Icon.IconType(), FXIconType::Image);
    // IconType reads None while the icon is off. The kind is kept aside and comes back with the
    // next SetEnabled(true).
    f.Icon.SetEnabled(false);
    EXPECT_EQ(f.Icon.IconType(), FXIconType::None);
    f.Icon.SetEnabled(true);
    EXPECT_EQ(f.Icon.IconType(), FXIconType::Image);

    f.Changes = 0;
    f.Icon.SetIconType(FXIconType::Image);
    EXPECT_EQ(f.Changes, 0);
    f.Icon.SetIconType(FXIconType::BitMap);
    EXPECT_EQ(f.Changes, 1);
}

TEST(IconSelect, SelectorsRaiseChangeOnlyForTheKindShown)
{
    TIconFixture f;
    f.Icon.SetIconType(FXIconType::SegoeIcon);
    // Switching the kind may raise an event of its own, hence the reset. With SegoeIcon shown, the
    // other three selectors store their values silently; the glyph setter then adds the single
    // event.
    f.Changes = 0;
    f.Icon.SetSelectImageIndex(4);
    auto bitmap = SolidBitmap(4, 4, RGB(1, 2, 3));
    f.Icon.SetSelectBitmap(bitmap.get());
    TPicture picture;
    picture.SetGraphic(bitmap.get());
    f.Icon.SetSelectPicture(&picture);
    EXPECT_EQ(f.Changes, 0);
    EXPECT_EQ(f.Icon.SelectImageIndex(), 4);
    EXPECT_EQ(f.Icon.SelectBitmap()->Width(), 4);
    EXPECT_EQ(f.Icon.SelectPicture()->Width(), 4);
    f.Icon.SetSelectSegoe(L"\xE700");
    EXPECT_EQ(f.Changes, 1);

    f.Icon.SetIconType(FXIconType::ImageList);
    f.Changes = 0;
    f.Icon.SetSelectImageIndex(2);
    EXPECT_EQ(f.Changes, 1);

    f.Icon.SetIconType(FXIconType::BitMap);
    f.Changes = 0;
    auto other = SolidBitmap(6, 2, RGB(9, 9, 9));
    f.Icon.SetSelectBitmap(other.get());
    // At least one event is asked for, not exactly one, because the setter and the owned bitmap's
    // own notification can both report the same change.
    EXPECT_GE(f.Changes, 1);
    EXPECT_EQ(f.Icon.SelectBitmap()->Width(), 6);
    // The owned bitmap's own change notification counts as well.
    f.Changes = 0;
    f.Icon.SelectBitmap()->SetSize(8, 8);
    EXPECT_GE(f.Changes, 1);

    f.Icon.SetIconType(FXIconType::Image);
    f.Changes = 0;
    // SetGraphic runs on the object that SelectPicture returns, so the icon hears of it without
    // its own setter being called.
    f.Icon.SelectPicture()->SetGraphic(other.get());
    EXPECT_GE(f.Changes, 1);
}

TEST(IconSelect, AssignCopiesTheIconButNotTheRememberedKind)
{
    TIconFixture source, dest;
    source.Icon.SetTo(FXIconType::BitMap, true);
    auto bitmap = SolidBitmap(5, 3, RGB(200, 0, 0));
    source.Icon.SetSelectBitmap(bitmap.get());
    source.Icon.SetSelectSegoe(L"\xE701\xE702");
    source.Icon.SetSelectImageIndex(7);

    dest.Icon.SetTo(FXIconType::Image, true);
    dest.Icon.SetEnabled(false); // remembers Image
    dest.Changes = 0;
    dest.Icon.Assign(&source.Icon);
    EXPECT_GE(dest.Changes, 1);
    EXPECT_EQ(dest.Icon.IconType(), FXIconType::BitMap);
    EXPECT_EQ(dest.Icon.SelectBitmap()->Width(), 5);
    // A blank bitmap of the right size would pass the width check, so a pixel is read to prove
    // that the image came along.
    EXPECT_EQ(PixelAt(*dest.Icon.SelectBitmap(), 1, 1), RGB(200, 0, 0));
    EXPECT_NE(dest.Icon.SelectBitmap(), source.Icon.SelectBitmap()); // a copy, not shared
    EXPECT_EQ(dest.Icon.SelectSegoe(), L"\xE701\xE702");
    EXPECT_EQ(dest.Icon.SelectImageIndex(), 7);

    // Disabling now records BitMap, the kind shown since the copy, in place of the Image
    // remembered earlier.
    dest.Icon.SetEnabled(false);
    dest.Icon.SetEnabled(true);
    EXPECT_EQ(dest.Icon.IconType(), FXIconType::BitMap);

    FXSideValues sides;
    EXPECT_THROW(sides.Assign(&source.Icon), EConvertError);
    EXPECT_THROW(source.Icon.Assign(&sides), EConvertError);
}

TEST(IconSelect, PublishedPropertiesAndStoredDefaults)
{
    FXIconSelect icon;
    EXPECT_EQ(Cl::TypInfo::GetEnumProp(icon, L"IconType"), L"None");
    // The text is converted to a Boolean and goes through the property's setter, which is why the
    // kind changes to SegoeIcon as it does after SetEnabled(true).
    Cl::TypInfo::SetPropValue(icon, L"Enabled", Cl::TypInfo::TPropValue(std::wstring(L"True")));
    EXPECT_EQ(icon.IconType(), FXIconType::SegoeIcon);
    const auto& info = FXIconSelect::StaticClassInfo();
    // The icon stands at SegoeIcon here, and that value counts as not worth storing.
    EXPECT_FALSE(Cl::TypInfo::IsStoredProp(icon, *info.FindProperty(L"IconType")));
    EXPECT_TRUE(Cl::TypInfo::IsStoredProp(icon, *info.FindProperty(L"SelectImageIndex"))); // 0, default -1
    Cl::TypInfo::SetEnumProp(icon, L"IconType", L"ImageList");
    EXPECT_EQ(icon.IconType(), FXIconType::ImageList);
}

TEST(IconSelect, DrawsPicturesCentredToFit)
{
    auto red = SolidBitmap(10, 10, RGB(220, 0, 0));
    for (FXIconType kind : {FXIconType::Image, FXIconType::BitMap}) {
        FXIconSelect icon;
        if (kind == FXIconType::Image) {
            // This picture is destroyed at the end of the block, before DrawIcon runs, so the icon
            // has to hold its own copy.
            TPicture picture;
            picture.SetGraphic(red.get());
            icon.SetSelectPicture(&picture);
        } else {
            icon.SetSelectBitmap(red.get());
        }
        icon.SetTo(kind, true);
        auto canvas = SolidBitmap(40, 20, RGB(255, 255, 255));
        icon.DrawIcon(canvas->Canvas(), RECT{0, 0, 40, 20});
        // 20 x 20 in the middle of 40 x 20.
        EXPECT_EQ(PixelAt(*canvas, 20, 10), RGB(220, 0, 0)) << static_cast<int>(kind);
        // The scale is the smaller of 40/10 and 20/10, so the image covers x from 10 to 29. This
        // point lies just inside its corner and would stay white if the image were centred
        // unscaled.
        EXPECT_EQ(PixelAt(*canvas, 11, 1), RGB(220, 0, 0)) << static_cast<int>(kind);
        EXPECT_EQ(PixelAt(*canvas, 5, 10), RGB(255, 255, 255)) << static_cast<int>(kind);
        EXPECT_EQ(PixelAt(*canvas, 35, 10), RGB(255, 255, 255)) << static_cast<int>(kind);
    }
}

TEST(IconSelect, DrawsNothingForImageListNoneOrAnEmptyPicture)
{
    for (FXIconType kind : {FXIconType::None, FXIconType::ImageList, FXIconType::Image, FXIconType::BitMap}) {
        FXIconSelect icon;
        icon.SetIconType(kind);
        auto canvas = SolidBitmap(16, 16, RGB(255, 255, 255));
        icon.DrawIcon(canvas->Canvas(), RECT{0, 0, 16, 16});
        // ASSERT ends the test at the first wrong pixel instead of reporting up to 256 of them.
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                ASSERT_EQ(PixelAt(*canvas, x, y), RGB(255, 255, 255)) << static_cast<int>(kind);
    }
}

TEST(IconSelect, GlyphsAreDrawnCentredAndTheFontIsRestored)
{
    FXIconSelect icon;
    icon.SetSelectSegoe(L"I"); // a glyph every installed font has
    icon.SetTo(FXIconType::SegoeIcon, true);
    auto canvas = SolidBitmap(40, 40, RGB(255, 255, 255));
    auto* font = canvas->Canvas()->Font();
    // DrawIcon needs a font of its own for the glyph. These values are set beforehand so that a
    // font left behind by the drawing is noticed.
    font->SetName(L"DejaVu Serif");
    font->SetHeight(-9);
    font->SetColor(0x000000);
    canvas->Canvas()->Brush()->SetStyle(Cl::Graphics::TBrushStyle::bsClear);
    icon.DrawIcon(canvas->Canvas(), RECT{0, 0, 40, 40});
    EXPECT_EQ(font->Name(), L"DejaVu Serif");
    EXPECT_EQ(font->Height(), -9);

    // Ink near the centre column, none at the edges.
    int inkCentre = 0, inkEdges = 0;
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 40; ++x) {
            const bool ink = PixelAt(*canvas, x, y) != RGB(255, 255, 255);
            // Columns 14 to 25 count as centre, 0 to 7 and 32 to 39 as edges. The columns between
            // are ignored, which leaves room for different glyph widths and for smoothing.
            if (ink && x >= 14 && x < 26)
                ++inkCentre;
            if (ink && (x < 8 || x >= 32))
                ++inkEdges;
        }
    }
    EXPECT_GT(inkCentre, 20);
    EXPECT_EQ(inkEdges, 0);
}
