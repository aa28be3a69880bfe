/*
 * Checks the colour arithmetic and the colour set classes of the library. The function tests run
 * tables of input and expected values, with colours written as 0xBBGGRR. The set classes come in
 * two groups: those holding light and dark variants, which ask their owner to repaint when a
 * colour is set, and the resolved ones, which take one variant through LoadFrom and stay silent.
 * TThemedOwner counts the repaint requests, and its running total is carried through a test, so
 * adding or moving a setter call shifts the counts after it. The last part records the title bar
 * colours in a map.
 */
#include "Lumo.Colors.h"
#include "Lumo.Linker.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace Lumo::Colors;
using Cl::Classes::TComponent;
using Cl::Classes::TPersistent;
using Cl::Graphics::clBtnFace;
using Cl::Graphics::ColorToRGB;
using Cl::SysUtils::EConvertError;
using Lumo::Types::FXColorKind;
using Lumo::Types::FXControlState;

namespace {

// The states are made from their numbers, so these tests rely on 0, 1 and 2 standing for none,
// hover and press. The value 3 is there to reach the fallback of the GetColor methods.
constexpr FXControlState None = static_cast<FXControlState>(0);
constexpr FXControlState Hover = static_cast<FXControlState>(1);
constexpr FXControlState Press = static_cast<FXControlState>(2);
constexpr FXControlState OutOfRange = static_cast<FXControlState>(3);

// A stand-in for a framework control: counts the repaints a colour set asks of it.
class TThemedOwner : public TComponent, public Lumo::Linker::IFXComponent {
public:
    // Sets receive this object as a component and have to find the theme interface on it
    // themselves. The owner of the owner is null, so a request goes no further.
    TThemedOwner() : TComponent(nullptr) {}
    void UpdateTheme(bool UpdateChildren) override
    {
        ++Updates;
        LastUpdateChildren = UpdateChildren;
    }
    int Updates = 0;
    // Starts as false, so true can come only from an UpdateTheme call that asked for the children
    // too.
    bool LastUpdateChildren = false;
};

} // namespace

TEST(ColorFunctions, ChangeColorLight)
{
    struct Case {
        TColor Color;
        int Amount;
        TColor Expected;
    };
    // The amount is added to each channel and the result is held within 0 to 255. For 0xD47800 and
    // 25 (0x19), D4 becomes ED, 78 becomes 91 and 00 becomes 19. With -25 the lowest channel would
    // drop below zero and stays 00.
    const Case cases[] = {
        {0xD47800, 25, 0xED9119},  {0xD47800, -25, 0xBB5F00},  {0xF3F3F3, 50, 0xFFFFFF},
        {0x3C2A1B, 50, 0x6E5C4D},  {0x0000E6, 50, 0x3232FF},   {0x6E5C4D, 25, 0x877566},
        {0x6E5C4D, -25, 0x554334}, {0x102030, -300, 0x000000}, {0x123456, 0, 0x123456},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChangeColorLight(c.Color, c.Amount), c.Expected)
            << std::hex << c.Color << " by " << std::dec << c.Amount;
    // A system colour is resolved before it is changed.
    EXPECT_EQ(ChangeColorLight(clBtnFace, 0), ColorToRGB(clBtnFace));
}

TEST(ColorFunctions, BrightnessGrayScaleAndTextColour)
{
    struct Case {
        TColor Color;
        int Brightness;
        TColor Gray;
        TColor Text;
    };
    // Brightness is the whole-number mean of the three channels: 0x0102FF gives (1 + 2 + 255) / 3
    // = 86. Text turns dark above 150, so the neighbours 150 and 151 pin down the limit from both
    // sides.
    const Case cases[] = {
        {0x202020, 32, 0x202020, 0xF3F3F3}, {0x969696, 150, 0x969696, 0xF3F3F3}, {0x979797, 151, 0x979797, 0x202020},
        {0x0000FF, 85, 0x555555, 0xF3F3F3}, {0x0102FF, 86, 0x565656, 0xF3F3F3},  {0xFFFFFF, 255, 0xFFFFFF, 0x202020},
        {0x000000, 0, 0x000000, 0xF3F3F3},  {0xFFFF00, 170, 0xAAAAAA, 0x202020},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetColorBrightness(c.Color), c.Brightness) << std::hex << c.Color;
        EXPECT_EQ(ColorToGrayScale(c.Color), c.Gray) << std::hex << c.Color;
        EXPECT_EQ(GetTextColorFromBackground(c.Color), c.Text) << std::hex << c.Color;
    }
    // The brightness reads the raw bytes of a system colour; the grey scale resolves it first.
    const TColor rgb = ColorToRGB(clBtnFace);
    const int m = ((rgb & 0xFF) + ((rgb >> 8) & 0xFF) + ((rgb >> 16) & 0xFF)) / 3;
    EXPECT_EQ(ColorToGrayScale(clBtnFace), m | (m << 8) | (m << 16));
    // The low byte of a system colour holds its index, and the next two bytes are zero. The result
    // is therefore 15 / 3 = 5, whatever face colour the current theme uses.
    EXPECT_EQ(GetColorBrightness(clBtnFace), (COLOR_BTNFACE + 0 + 0) / 3);
}

TEST(ColorFunctions, Blend)
{
    struct Case {
        TColor A, B;
        int Amount;
        TColor Expected;
    };
    // The amount runs from 0, which gives A, to 255, which gives B. With 51, a fifth of the way,
    // the low channel falls from 255 to 204 (CC) and the high one rises from 0 to 51 (33).
    const Case cases[] = {
        {0x000000, 0xFFFFFF, 128, 0x808080}, {0x123456, 0xABCDEF, 0, 0x123456},
        {0x123456, 0xABCDEF, 255, 0xABCDEF}, {0xFFFFFF, 0x000000, 128, 0x7F7F7F}, // truncation toward zero
        {0x0000FF, 0xFF0000, 51, 0x3300CC},  {0x102030, 0x102030, 77, 0x102030},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ColorBlend(c.A, c.B, c.Amount), c.Expected)
            << std::hex << c.A << " " << c.B << " " << std::dec << c.Amount;
}

TEST(ColorSets, DefaultsOfTheSets)
{
    FXColorSets sets;
    EXPECT_FALSE(sets.Enabled());
    EXPECT_EQ(sets.Accent(), 0xD47800);
    EXPECT_EQ(sets.LightBackGround(), 0xF3F3F3);
    EXPECT_EQ(sets.LightForeGround(), 0x1B1B1A);
    EXPECT_EQ(sets.DarkBackGround(), 0x202020);
    EXPECT_EQ(sets.DarkForeGround(), 0xFFFFFF);
    // The flag changes the two backgrounds to the values that FXCompleteColorSets uses for its
    // interior.
    FXColorSets focus(true);
    EXPECT_EQ(focus.LightBackGround(), 0xFBFBFB);
    EXPECT_EQ(focus.DarkBackGround(), 0x2B2B2B);

    FXCompleteColorSets complete;
    EXPECT_EQ(complete.LightBackGroundInterior(), 0xFBFBFB);
    EXPECT_EQ(complete.DarkBackGroundInterior(), 0x2B2B2B);
    EXPECT_EQ(complete.DarkBackGround(), 0x202020);

    FXSingleColorStateSets grey;
    EXPECT_EQ(grey.Accent(), 0xD47800);
    EXPECT_EQ(grey.GetColor(false, None), 0x8B8B8B);
    EXPECT_EQ(grey.GetColor(false, Hover), 0x9F9F9F);
    EXPECT_EQ(grey.GetColor(false, Press), 0x757575);
    EXPECT_EQ(grey.GetColor(true, None), 0xA29F9D);
    EXPECT_EQ(grey.GetColor(true, Hover), 0xB7B5B3);
    EXPECT_EQ(grey.GetColor(true, Press), 0x8D8987);
    // A state outside the three known ones yields 0, which is also the value of black, so callers
    // can't tell the two apart.
    EXPECT_EQ(grey.GetColor(true, OutOfRange), 0);
    // The cast selects the constructor that takes an owner. Unlike the default constructor, it
    // leaves the state colours at 0.
    FXSingleColorStateSets owned(static_cast<TPersistent*>(nullptr));
    EXPECT_EQ(owned.LightNone(), 0);

    // A resolved set has an accent from the start, but its background stays 0 until a variant is
    // loaded.
    FXColorSet resolved;
    EXPECT_EQ(resolved.Accent(), 0xD47800);
    EXPECT_EQ(resolved.BackGround(), 0);
}

TEST(ColorSets, NotifyingSettersRepaintTheOwner)
{
    TThemedOwner owner;
    FXColorSets sets(&owner, false);
    EXPECT_EQ(owner.Updates, 0); // filling the defaults is silent

    sets.SetLightBackGround(0x112233);
    EXPECT_EQ(owner.Updates, 1);
    EXPECT_TRUE(owner.LastUpdateChildren);
    sets.SetLightBackGround(0x112233); // notify: even an equal value repaints
    EXPECT_EQ(owner.Updates, 2);

    sets.SetEnabled(true);
    sets.SetEnabled(true); // Enabled only on a change
    EXPECT_EQ(owner.Updates, 3);

    // The index is checked for storing but not for notifying, so the repaint count goes up
    // although no colour changed.
    sets.SetByIndex(7, 0x445566); // outside 0..4: nothing stored, owner still told
    EXPECT_EQ(owner.Updates, 4);
    EXPECT_EQ(sets.Accent(), 0xD47800);
    EXPECT_EQ(sets.DarkForeGround(), 0xFFFFFF);
    sets.SetByIndex(3, 0x010203);
    EXPECT_EQ(sets.DarkBackGround(), 0x010203);
    EXPECT_EQ(owner.Updates, 5);

    // While the owner is read from a form description, no repaint per streamed property.
    owner.SetReading(true);
    // The value is stored although the repaint is held back.
    sets.SetAccent(0x00FF00);
    EXPECT_EQ(owner.Updates, 5);
    EXPECT_EQ(sets.Accent(), 0x00FF00);
    // Leaving the reading state doesn't make up for the skipped repaint: the count is still 5 at
    // the next check.
    owner.SetReading(false);

    FXColorStateSets states(&owner);
    // In this class the accent setter stores without telling the owner, while SetByIndex below
    // does tell it.
    states.SetAccent(0x123456); // plain
    EXPECT_EQ(owner.Updates, 5);
    states.SetByIndex(4, 0x10);
    states.SetByIndex(4, 0x10); // notify always
    EXPECT_EQ(owner.Updates, 7);
    EXPECT_EQ(states.LightForeGroundHover(), 0x10);

    FXCompleteColorSet palette(&owner);
    palette.SetBackGroundInterior(0x55); // resolved palettes never notify
    EXPECT_EQ(owner.Updates, 7);

    // Nor does their Enabled switch, set in code or copied by name.
    FXColorStateSet stateColours(&owner);
    stateColours.SetEnabled(true);
    EXPECT_TRUE(stateColours.Enabled());
    FXSingleColorStateSet single(&owner);
    single.SetEnabled(true);
    EXPECT_TRUE(single.Enabled());
    EXPECT_EQ(owner.Updates, 7);
    FXColorStateSets enabledStates;
    enabledStates.SetEnabled(true);
    FXColorStateSet copied(&owner);
    // The copy goes through the setters of the destination, so it must be as silent as setting
    // Enabled directly.
    copied.Assign(&enabledStates);
    EXPECT_TRUE(copied.Enabled());
    EXPECT_EQ(owner.Updates, 7);
}

TEST(ColorSets, OwnerWithoutThemeInterfaceIsLeftAlone)
{
    TComponent plain(nullptr);
    FXCompleteColorSets sets(&plain);
    // The owner is a component without the theme interface. The setter has to find that out, skip
    // the request and still store the colour.
    sets.SetDarkBackGroundInterior(0x333333);
    EXPECT_EQ(sets.DarkBackGroundInterior(), 0x333333);
}

TEST(ColorSets, StateColoursByThemeForegroundAndState)
{
    FXColorStateSets states;
    // Each slot gets a value that shows its own index. The order is light before dark, background
    // before foreground, then none, hover and press, so the index is 6 for dark plus 3 for
    // foreground plus the state. Dark foreground hover is 6 + 3 + 1 = 10, hence 0x10A.
    for (int i = 0; i < 12; ++i)
        states.SetByIndex(i, 0x100 + i);
    EXPECT_EQ(states.LightBackgroundNone(), 0x100);
    EXPECT_EQ(states.DarkForeGroundPress(), 0x10B);
    EXPECT_EQ(states.GetColor(false, false, Hover), 0x101);
    EXPECT_EQ(states.GetColor(false, true, Press), 0x105);
    EXPECT_EQ(states.GetColor(true, false, None), 0x106);
    EXPECT_EQ(states.GetColor(true, true, Hover), 0x10A);
    EXPECT_EQ(states.GetColor(true, true, OutOfRange), 0);

    states.SetAccent(0xABC);
    FXColorStateSet dark;
    // The dark half is slots 6 to 11. Once it is loaded, GetColor no longer takes a theme
    // argument: its flag chooses the foreground, so false with Press reads slot 8.
    dark.LoadFrom(&states, true);
    EXPECT_EQ(dark.Accent(), 0xABC);
    EXPECT_EQ(dark.GetColor(false, None), 0x106);
    EXPECT_EQ(dark.GetColor(false, Press), 0x108);
    EXPECT_EQ(dark.GetColor(true, Hover), 0x10A);
    EXPECT_EQ(dark.GetColor(true, OutOfRange), 0);
    FXColorStateSet light;
    light.LoadFrom(&states, false);
    EXPECT_EQ(light.ForeGroundNone(), 0x103);

    FXSingleColorStateSets grey;
    FXSingleColorStateSet single(&grey, true);
    // Building a single set from its light and dark source takes the three state colours but not
    // the accent, which is 0xD47800 in the source. CopyFrom, tested below, does carry the accent
    // over.
    EXPECT_EQ(single.Accent(), 0);
    EXPECT_EQ(single.GetColor(None), 0xA29F9D);
    EXPECT_EQ(single.GetColor(Press), 0x8D8987);
    FXSingleColorStateSet copy(1, 2, 3);
    copy.SetAccent(9);
    FXSingleColorStateSet target;
    target.CopyFrom(&copy);
    EXPECT_EQ(target.Accent(), 9);
    EXPECT_EQ(target.GetColor(Hover), 2);
    EXPECT_EQ(target.GetColor(OutOfRange), 0);
}

TEST(ColorSets, LoadFromPicksTheThemeVariant)
{
    FXCompleteColorSets sets;
    sets.SetAccent(0x0A0B0C);
    FXCompleteColorSet dark(&sets, true);
    EXPECT_EQ(dark.Accent(), 0x0A0B0C);
    EXPECT_EQ(dark.BackGround(), 0x202020);
    EXPECT_EQ(dark.ForeGround(), 0xFFFFFF);
    EXPECT_EQ(dark.BackGroundInterior(), 0x2B2B2B);
    // Loading again into the same object replaces the background, foreground and interior of the
    // earlier theme.
    dark.LoadFrom(&sets, false);
    EXPECT_EQ(dark.BackGround(), 0xF3F3F3);
    EXPECT_EQ(dark.ForeGround(), 0x1B1B1A);
    EXPECT_EQ(dark.BackGroundInterior(), 0xFBFBFB);
    EXPECT_EQ(dark.GetColorOfKind(FXColorKind::BackGroundInterior), 0xFBFBFB);
    EXPECT_EQ(dark.GetColorOfKind(FXColorKind::ForeGround), 0x1B1B1A);

    // The source has interior colours, but FXColorSet has no place for them, so asking for that
    // kind gives 0, just as an unknown kind does.
    FXColorSet plain(&sets, true);
    EXPECT_EQ(plain.GetColorOfKind(FXColorKind::BackGround), 0x202020);
    EXPECT_EQ(plain.GetColorOfKind(FXColorKind::Accent), 0x0A0B0C);
    EXPECT_EQ(plain.GetColorOfKind(FXColorKind::BackGroundInterior), 0);
    EXPECT_EQ(plain.GetColorOfKind(static_cast<FXColorKind>(9)), 0);
}

TEST(ColorSets, AssignCopiesByNameBetweenClasses)
{
    TThemedOwner owner;
    FXCompleteColorSets source;
    source.SetEnabled(true);
    source.SetAccent(0x010101);
    source.SetLightBackGround(0x020202);
    source.SetDarkForeGround(0x030303);
    source.SetLightBackGroundInterior(0x040404);

    // Same class: every property, Enabled included, through the notifying setters.
    FXCompleteColorSets same(&owner);
    same.Assign(&source);
    EXPECT_TRUE(same.Enabled());
    EXPECT_EQ(same.Accent(), 0x010101);
    EXPECT_EQ(same.LightBackGround(), 0x020202);
    EXPECT_EQ(same.DarkForeGround(), 0x030303);
    EXPECT_EQ(same.LightBackGroundInterior(), 0x040404);
    // The count includes colours whose value stayed the same, such as the dark background, because
    // their setters notify without comparing. Adding a published colour to the class raises this
    // number.
    EXPECT_EQ(owner.Updates, 8); // seven colours notify always, Enabled once on its change

    // Different classes: only the names both have.
    FXCompleteColorSet palette;
    palette.SetBackGround(0x0A);
    palette.SetForeGround(0x0B);
    palette.SetBackGroundInterior(0x0C);
    palette.SetAccent(0x0D);
    FXColorSet smaller;
    // The interior colour has no counterpart here and is skipped without an error. This differs
    // from the copy in FXAssignPersistent, where a property missing on the destination raises
    // EPropertyError.
    smaller.Assign(&palette);
    EXPECT_EQ(smaller.Accent(), 0x0D);
    EXPECT_EQ(smaller.BackGround(), 0x0A);
    EXPECT_EQ(smaller.ForeGround(), 0x0B);

    FXColorSets other;
    other.Assign(&palette); // shares only Accent
    EXPECT_EQ(other.Accent(), 0x0D);
    // Names that the palette lacks keep what the destination had, in this case its defaults.
    EXPECT_EQ(other.LightBackGround(), 0xF3F3F3);
    EXPECT_FALSE(other.Enabled());

    FXSingleColorStateSet single(1, 2, 3);
    single.SetAccent(0x0E);
    FXColorStateSet states;
    states.Assign(&single); // Enabled and Accent in common
    EXPECT_EQ(states.Accent(), 0x0E);
    // The three state colours of the source carry other names than those of the destination, so
    // none of them arrives.
    EXPECT_EQ(states.BackgroundNone(), 0);

    TPersistent notAColourSet;
    EXPECT_THROW(smaller.Assign(&notAColourSet), EConvertError);
}

namespace {

// The colours a title bar was given, under the class library's setter names.
struct TRecordingTitleBar {
    // The key is the setter's name without Set. A second call to the same setter overwrites the
    // first, so the map shows final colours, not the number or order of calls.
    std::map<std::string, TColor> Colors;
// The macro argument becomes both part of the method name and the text of the key, so the two
// can't drift apart. ApplyTitleBarColorsTo accepts this type because it finds the setters by name
// when it is compiled.
#define TITLE_BAR_COLOR(Name)                                                                                          \
    void Set##Name(TColor value)                                                                                       \
    {                                                                                                                  \
        Colors[#Name] = value;                                                                                         \
    }
    TITLE_BAR_COLOR(BackgroundColor)
    TITLE_BAR_COLOR(InactiveBackgroundColor)
    TITLE_BAR_COLOR(ButtonBackgroundColor)
    TITLE_BAR_COLOR(ButtonInactiveBackgroundColor)
    TITLE_BAR_COLOR(ButtonHoverBackgroundColor)
    TITLE_BAR_COLOR(ButtonPressedBackgroundColor)
    TITLE_BAR_COLOR(ForegroundColor)
    TITLE_BAR_COLOR(ButtonForegroundColor)
    TITLE_BAR_COLOR(ButtonHoverForegroundColor)
    TITLE_BAR_COLOR(InactiveForegroundColor)
    TITLE_BAR_COLOR(ButtonInactiveForegroundColor)
    TITLE_BAR_COLOR(ButtonPressedForegroundColor)
#undef TITLE_BAR_COLOR
};
struct TTitleBarForm {
    TRecordingTitleBar Bar;
};

} // namespace

TEST(ColorFunctions, TitleBarColoursFollowBrightness)
{
    // A dark bar with light text: buttons darken by 15 on hover (half the text's step), lighten by
    // 30 on press; inactive and pressed text darkens by 30.
    TTitleBarForm dark;
    ApplyTitleBarColorsTo(&dark.Bar, 0x202020, 0xFFFFFF);
    const std::map<std::string, TColor> expectedDark = {
        {"BackgroundColor", 0x202020},
        {"InactiveBackgroundColor", 0x202020},
        {"ButtonBackgroundColor", 0x202020},
        {"ButtonInactiveBackgroundColor", 0x202020},
        {"ButtonHoverBackgroundColor", 0x111111},
        {"ButtonPressedBackgroundColor", 0x3E3E3E},
        {"ForegroundColor", 0xFFFFFF},
        {"ButtonForegroundColor", 0xFFFFFF},
        {"ButtonHoverForegroundColor", 0xF0F0F0},
        {"InactiveForegroundColor", 0xE1E1E1},
        {"ButtonInactiveForegroundColor", 0xE1E1E1},
        {"ButtonPressedForegroundColor", 0xE1E1E1},
    };
    // Comparing whole maps also catches a setter that was left out and one that was called without
    // being listed.
    EXPECT_EQ(dark.Bar.Colors, expectedDark);

    TTitleBarForm light;
    ApplyTitleBarColorsTo(&light.Bar, 0xF3F3F3, 0x1B1B1A);
    // Reading a missing key from a map creates it with the value 0, so a colour that was never set
    // fails the comparison. Here F3 + 0F would be 102 and is held at FF.
    EXPECT_EQ(light.Bar.Colors["ButtonHoverBackgroundColor"], 0xFFFFFF); // h follows the dark text: +15, clamped
    // The pressed background moves away from the bar's own brightness: a light bar darkens by 30
    // (0x1E), from F3 to D5, where the dark bar above went up from 20 to 3E.
    EXPECT_EQ(light.Bar.Colors["ButtonPressedBackgroundColor"], 0xD5D5D5);
    EXPECT_EQ(light.Bar.Colors["ButtonHoverForegroundColor"], 0x2A2A29);
    // Dark text moves the other way from white text: 1B + 1E = 39 and 1A + 1E = 38.
    EXPECT_EQ(light.Bar.Colors["InactiveForegroundColor"], 0x393938);
}
