// The drawing records and their small operations.
#include "Lumo.Types.h"

#include <gtest/gtest.h>

namespace {

using namespace Lumo::Types;

TEST(RoundRect, MakersAndOperations)
{
    // The single radius is half the sum of the two ellipse sizes given, so 9 and 4 make 13 / 2 = 6
    // in each corner.
    FXRoundRect r = MakeRoundRect(RECT{10, 20, 110, 70}, 9, 4);
    EXPECT_EQ(r.RoundTL, 6); // (9 + 4) / 2, truncated
    EXPECT_EQ(r.RoundTR, 6);
    EXPECT_EQ(r.RoundBL, 6);
    EXPECT_EQ(r.RoundBR, 6);
    EXPECT_EQ(r.Left(), 10);
    EXPECT_EQ(r.Top(), 20);
    EXPECT_EQ(r.Width(), 100);
    EXPECT_EQ(r.Height(), 50);
    // Offset shifts the four edges together, so the size stays 100 by 50: left 10 - 5 = 5 and
    // right 110 - 5 = 105.
    r.Offset(-5, 7);
    EXPECT_EQ(r.Rect.left, 5);
    EXPECT_EQ(r.Rect.top, 27);
    EXPECT_EQ(r.Rect.right, 105);
    EXPECT_EQ(r.Rect.bottom, 77);
    r.SetRoundness(12);
    EXPECT_EQ(r.RoundTL + r.RoundTR + r.RoundBL + r.RoundBR, 48);
    // With one size there is nothing to halve, so 8 arrives unchanged.
    EXPECT_EQ(MakeRoundRect(RECT{0, 0, 1, 1}, 8).RoundBR, 8);
}

TEST(Line, SizesBoxAndOffset)
{
    // Point1 lies to the right of Point2, so the sizes must be absolute (10 - 30 gives 20) and
    // Rect must sort the corners, while the points keep their order.
    FXLine line = MakeLine(POINT{30, 5}, POINT{10, 25});
    EXPECT_EQ(line.Width(), 20);
    EXPECT_EQ(line.Height(), 20);
    const RECT box = line.Rect();
    EXPECT_EQ(box.left, 10);
    EXPECT_EQ(box.top, 5);
    EXPECT_EQ(box.right, 30);
    EXPECT_EQ(box.bottom, 25);
    line.Offset(1, -1);
    EXPECT_EQ(line.Point1.x, 31);
    EXPECT_EQ(line.Point1.y, 4);
    EXPECT_EQ(line.Point2.x, 11);
    EXPECT_EQ(line.Point2.y, 24);
}

TEST(Line, SetPercentKeepsThePointOneAndRoundsHalvesToEven)
{
    struct TCase {
        POINT From, To;
        double Percent;
        POINT Expected;
    };
    // Point2 becomes Point1 plus the scaled difference, with no clamp at 100: a difference of 40
    // at 150 percent ends at 60.
    const TCase cases[] = {
        {{0, 0}, {100, 50}, 50, {50, 25}}, {{10, 10}, {15, 13}, 50, {12, 12}},  // 2.5 -> 2, 1.5 -> 2
        {{10, 10}, {17, 5}, 50, {14, 8}},                                       // 3.5 -> 4, -2.5 -> -2
        {{0, 0}, {40, 40}, 0, {0, 0}},     {{0, 0}, {40, -40}, 150, {60, -60}}, // beyond the end
    };
    for (const TCase& c : cases) {
        FXLine line = MakeLine(c.From, c.To);
        line.SetPercent(c.Percent);
        EXPECT_EQ(line.Point1.x, c.From.x);
        EXPECT_EQ(line.Point1.y, c.From.y);
        EXPECT_EQ(line.Point2.x, c.Expected.x) << c.Percent;
        EXPECT_EQ(line.Point2.y, c.Expected.y) << c.Percent;
    }
}

TEST(TranslateRect, MovesByTheDifferenceOfTheCorners)
{
    // The shift is the third rectangle's top-left minus the second's: 110 - 100 = 10 and 190 - 200
    // = -10. Their right and bottom edges play no part, which the zeros show.
    const RECT moved = TranslateRect(RECT{5, 5, 15, 25}, RECT{100, 200, 300, 400}, RECT{110, 190, 0, 0});
    EXPECT_EQ(moved.left, 15);
    EXPECT_EQ(moved.top, -5);
    EXPECT_EQ(moved.right, 25);
    EXPECT_EQ(moved.bottom, 15);
}

TEST(GDIColor, SwapsRedAndBlueAndAddsAlpha)
{
    const FXGDIColor color = MakeGDIColor(0x00332211, 0x80); // red 0x11, green 0x22, blue 0x33
    EXPECT_EQ(color, 0x80112233u);
    EXPECT_EQ(GDIColorAlpha(color), 0x80);
    EXPECT_EQ(GDIColorRed(color), 0x11);
    EXPECT_EQ(GDIColorGreen(color), 0x22);
    EXPECT_EQ(GDIColorBlue(color), 0x33);
    EXPECT_EQ(MakeGDIColor(Cl::Graphics::clWhite, 255), 0xFFFFFFFFu);
}

TEST(Percent, FractionAndByte)
{
    EXPECT_FLOAT_EQ(PercentToFraction(25), 0.25f);
    EXPECT_FLOAT_EQ(PercentToFraction(150), 1.5f);
    struct TCase {
        FXPercent Percent;
        int Byte;
    };
    // The byte is clamped to 0..255, unlike the fraction above, and rounded to the nearest: 50
    // percent is 127.5 and gives 128, 1 percent is 2.55 and gives 3.
    const TCase cases[] = {{0, 0}, {100, 255}, {50, 128}, {-10, 0}, {120, 255}, {10, 26}, {1, 3}};
    for (const TCase& c : cases)
        EXPECT_EQ(PercentToByte(c.Percent), c.Byte) << c.Percent;
}

TEST(TextFlags, MemberNIsBitN)
{
    // The bit follows from the member's position in the enumeration, so inserting or reordering
    // members changes the stored value of the flags.
    EXPECT_EQ(FXTextFlags{FXTextFlag::WordWrap}.Bits(), 1u);
    EXPECT_EQ(FXTextFlags{FXTextFlag::Auto}.Bits(), 1u << 7);
    EXPECT_EQ(FXTextFlags{FXTextFlag::ShowAccelChar}.Bits(), 1u << 10);
    EXPECT_EQ(FXTextFlags{FXTextFlag::TrimPath}.Bits(), 1u << 15);
}

} // namespace
