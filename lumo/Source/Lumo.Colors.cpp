/*
 * Resolves light and dark palettes into the colours a control paints with, and does the arithmetic
 * for shades, blends and readable text. Values start in the plural sets, whose index setters store
 * a colour and then tell the owner to repaint through NotifyOwner. LoadFrom or LoadColors copies
 * one half, light or dark, into a singular set that stores it without notifying. The global
 * ThemeManager is the shared state: it picks the half for GetColorOfKind, and its high-contrast
 * mode makes the loaders ignore the palette they were given. A singular set is a snapshot, so it
 * has to be loaded again after the theme, the mode or its source palette changes.
 */
#include "Lumo.Colors.h"

#include "Cl.Forms.h"

#include "Lumo.Linker.h"
#include "Lumo.ThemeManager.h"

#include <algorithm>

namespace Lumo::Colors {

using Cl::Classes::TComponent;
using Cl::Classes::TComponentStateItem;
using Cl::Graphics::BlueOf;
using Cl::Graphics::ColorToRGB;
using Cl::Graphics::GreenOf;
using Cl::Graphics::MakeColor;
using Cl::Graphics::RedOf;
using Cl::TypInfo::TClassInfoBuilder;
using Cl::TypInfo::TTypeKind;
using Cl::TypInfo::TTypeKinds;

namespace {

// Takes an int so that a sum outside the byte range arrives intact: 250 + 30 is 280 and becomes
// 255, where narrowing first would wrap it to 24.
std::uint8_t Clamp(int channel)
{
    return static_cast<std::uint8_t>(std::clamp(channel, 0, 255));
}

int StateIndex(FXControlState State)
{
    return static_cast<int>(State);
}

// Guards the array lookups of the GetColor methods, which hold exactly three entries per group.
// They return 0 for a state outside 0..2 instead of reading past the array.
bool ValidState(FXControlState State)
{
    return StateIndex(State) >= 0 && StateIndex(State) <= 2;
}

bool ThemeIsDark()
{
    // Without a theme manager the light theme applies.
    return ThemeManager::ThemeManager && ThemeManager::ThemeManager->DarkTheme();
}

// While the system's high-contrast mode is on, a palette of a control's own (its custom colours)
// yields to the system's scheme, as high contrast means to the person who switched it on. The
// manager's system set then holds that scheme in its light and its dark half alike.
const FXCompleteColorSets* HighContrastPalette()
{
    const auto* manager = ThemeManager::ThemeManager;
    // Null means that a control's own palette applies: there is no manager, the mode is off, or
    // the manager holds no system set. A non-null result therefore also proves that the manager
    // exists, which the loaders rely on when they dereference it without a check. The pointer is
    // borrowed from the manager and must not be kept or deleted.
    return manager && manager->HighContrast() ? manager->SystemColorSet.get() : nullptr;
}

} // namespace

// ---- colour arithmetic -------------------------------------------------------------------------

TColor ChangeColorLight(TColor Color, int Amount)
{
    // Resolves a system colour constant to real channels first, since adding to the bytes of the
    // constant itself would give an unrelated colour.
    const TColor rgb = ColorToRGB(Color);
    return MakeColor(Clamp(RedOf(rgb) + Amount), Clamp(GreenOf(rgb) + Amount), Clamp(BlueOf(rgb) + Amount));
}

// Reads the bytes as passed, without ColorToRGB, so the result describes the visible colour only
// if the value is already resolved. 0xD47800 gives (212 + 120 + 0) / 3 = 110.67, cut to 110.
int GetColorBrightness(TColor Color)
{
    return static_cast<int>((RedOf(Color) + GreenOf(Color) + BlueOf(Color)) / 3.0);
}

TColor ColorToGrayScale(TColor Color)
{
    const TColor rgb = ColorToRGB(Color);
    // The sum is formed as int, so it can't overflow a byte, and the mean is at most 255, so the
    // cast loses nothing. 0xD47800 becomes 0x6E6E6E.
    const auto mean = static_cast<std::uint8_t>((RedOf(rgb) + GreenOf(rgb) + BlueOf(rgb)) / 3);
    return MakeColor(mean, mean, mean);
}

TColor GetTextColorFromBackground(TColor BackGround)
{
    // The limit counts as dark: 0x969696 has brightness 150 and gets the light text, 0x979797 has
    // 151 and gets the dark one.
    return GetColorBrightness(BackGround) <= 150 ? 0xF3F3F3 : 0x202020;
}

TColor ColorBlend(TColor Color1, TColor Color2, int Amount)
{
    // Multiplies before dividing, because Amount / 255 alone would be 0 in integers for every
    // Amount below 255. From 100 to 200 with Amount 51 this gives 100 + 5100 / 255 = 120. The
    // clamp matters for an Amount outside 0..255, which runs past the two end colours.
    auto blend = [Amount](int c1, int c2) { return Clamp(c1 + Amount * (c2 - c1) / 255); };
    return MakeColor(blend(RedOf(Color1), RedOf(Color2)), blend(GreenOf(Color1), GreenOf(Color2)),
                     blend(BlueOf(Color1), BlueOf(Color2)));
}

// Each background is chosen together with the text colour that the scheme pairs with it, and the
// pairs must stay together or the text can lose its contrast. Hover and press share one pair, so
// pressing a control already under the pointer changes nothing. The setters used here don't
// notify, and the set's Enabled switch is left as it was.
void LoadHighContrastStates(FXColorStateSet* States, const FXHighContrastColors& Colors, bool Emphasized)
{
    const TColor restBack = Emphasized ? Colors.Highlight : Colors.ButtonFace;
    const TColor restText = Emphasized ? Colors.HighlightText : Colors.ButtonText;
    const TColor activeBack = Emphasized ? Colors.ButtonText : Colors.Highlight;
    const TColor activeText = Emphasized ? Colors.ButtonFace : Colors.HighlightText;
    States->SetAccent(Colors.Highlight);
    States->SetBackgroundNone(restBack);
    States->SetForeGroundNone(restText);
    States->SetBackgroundHover(activeBack);
    States->SetForeGroundHover(activeText);
    States->SetBackgroundPress(activeBack);
    States->SetForeGroundPress(activeText);
}

// ---- FXPersistentColor -------------------------------------------------------------------------

const TClassInfo& FXPersistentColor::StaticClassInfo()
{
    // Built on the first call and kept for the life of the program. Asking the parent class
    // through its function makes sure that the parent's description exists first, whatever the
    // order of static initialisation. No property is published at this level, so each derived
    // class that wants Enabled copied or streamed lists it itself.
    static const TClassInfo info =
        TClassInfoBuilder<FXPersistentColor>(L"FXPersistentColor", &TPersistent::StaticClassInfo()).Build();
    return info;
}

void FXPersistentColor::Assign(TPersistent* Source)
{
    // Any palette class is accepted as a source, not just the same one. A null or foreign source
    // goes to the base class instead.
    auto* source = dynamic_cast<FXPersistentColor*>(Source);
    if (!source) {
        TPersistent::Assign(Source);
        return;
    }
    // Skip lets palettes of different shape be assigned to each other: a property that one side
    // lacks is passed over. Owner isn't published, so the target keeps its own.
    Cl::TypInfo::CopyPropertiesByName(*source, *this, Cl::TypInfo::TMissingProperty::Skip);
}

void FXPersistentColor::SetEnabled(bool Value)
{
    // An unchanged switch causes no repaint, unlike SetByIndex in the plural sets, which notifies
    // even when the value stays the same.
    if (FEnable == Value)
        return;
    FEnable = Value;
    NotifyOwner();
}

void FXPersistentColor::NotifyOwner()
{
    // Ends quietly for a null Owner, as during construction, and for an owner that doesn't
    // implement IFXComponent. The cast goes sideways from TPersistent to the interface, which is
    // why it has to be dynamic.
    auto* target = dynamic_cast<Linker::IFXComponent*>(Owner);
    if (!target)
        return;
    // Streaming sets the properties one by one; the owner repaints once it is loaded instead.
    if (auto* component = dynamic_cast<TComponent*>(Owner);
        component && component->ComponentState().Contains(TComponentStateItem::csReading))
        return;
    target->UpdateTheme(true);
}

// ---- FXColorSets -------------------------------------------------------------------------------

const TClassInfo& FXColorSets::StaticClassInfo()
{
    using C = FXColorSets;
    // The trailing values equal those of FillDefaults(false), so change both together. A set built
    // with FocusControl true starts with other backgrounds, 0xFBFBFB and 0x2B2B2B.
    static const TClassInfo info =
        TClassInfoBuilder<C>(L"FXColorSets", &FXPersistentColor::StaticClassInfo())
            .Boolean(L"Enabled", &C::Enabled, &C::SetEnabled, false)
            .Integer(L"Accent", &C::Accent, &C::SetAccent, 0xD47800)
            .Integer(L"LightBackGround", &C::LightBackGround, &C::SetLightBackGround, 0xF3F3F3)
            .Integer(L"LightForeGround", &C::LightForeGround, &C::SetLightForeGround, 0x1B1B1A)
            .Integer(L"DarkBackGround", &C::DarkBackGround, &C::SetDarkBackGround, 0x202020)
            .Integer(L"DarkForeGround", &C::DarkForeGround, &C::SetDarkForeGround, 0xFFFFFF)
            .Build();
    return info;
}

FXColorSets::FXColorSets(bool FocusControl)
{
    FillDefaults(FocusControl);
}

FXColorSets::FXColorSets(TPersistent* AOwner, bool FocusControl) : FXPersistentColor(AOwner)
{
    FillDefaults(FocusControl);
}

// Writes the fields directly rather than through the setters, because one constructor calls it
// with Owner already set and the owner would be told to repaint while the set is still being
// built.
void FXColorSets::FillDefaults(bool FocusControl)
{
    FAccent = 0xD47800;
    FLightBackGround = FocusControl ? 0xFBFBFB : 0xF3F3F3;
    FLightForeground = 0x1B1B1A;
    FDarkBackGround = FocusControl ? 0x2B2B2B : 0x202020;
    FDarkForeground = 0xFFFFFF;
}

void FXColorSets::SetByIndex(int Index, TColor Value)
{
    switch (Index) {
    case 0:
        FAccent = Value;
        break;
    case 1:
        FLightBackGround = Value;
        break;
    case 2:
        FLightForeground = Value;
        break;
    case 3:
        FDarkBackGround = Value;
        break;
    case 4:
        FDarkForeground = Value;
        break;
    default:
        break;
    }
    // Runs after the store, so an owner that reads the palette while updating sees the new value.
    NotifyOwner();
}

// Here the theme and the high-contrast mode are looked up on each call, while the plain getters
// return the stored values whatever the mode. A control's own colours thus survive high contrast
// and apply again when it ends.
TColor FXColorSets::GetColorOfKind(FXColorKind Kind) const
{
    // The second test stops endless recursion: the scheme is itself such a set, and when it is the
    // one being asked it must answer from its own fields. As the scheme is a complete set, a plain
    // FXColorSets also gets an interior colour on this path.
    if (const auto* scheme = HighContrastPalette(); scheme && scheme != this)
        return scheme->GetColorOfKind(Kind);
    const bool dark = ThemeIsDark();
    switch (Kind) {
    case FXColorKind::Accent:
        return FAccent;
    case FXColorKind::ForeGround:
        return dark ? FDarkForeground : FLightForeground;
    case FXColorKind::BackGround:
        return dark ? FDarkBackGround : FLightBackGround;
    case FXColorKind::BackGroundInterior:
        // Only the derived complete set stores an interior, so the type is tested at run time and
        // a plain set answers 0.
        if (auto* complete = dynamic_cast<const FXCompleteColorSets*>(this))
            return dark ? complete->DarkBackGroundInterior() : complete->LightBackGroundInterior();
        return 0;
    }
    // Reached only by a value outside the named kinds.
    return 0;
}

// ---- FXCompleteColorSets -----------------------------------------------------------------------

const TClassInfo& FXCompleteColorSets::StaticClassInfo()
{
    using C = FXCompleteColorSets;
    static const TClassInfo info =
        TClassInfoBuilder<C>(L"FXCompleteColorSets", &FXColorSets::StaticClassInfo())
            .Integer(L"LightBackGroundInterior", &C::LightBackGroundInterior, &C::SetLightBackGroundInterior, 0xFBFBFB)
            .Integer(L"DarkBackGroundInterior", &C::DarkBackGroundInterior, &C::SetDarkBackGroundInterior, 0x2B2B2B)
            .Build();
    return info;
}

// The setters used here notify, but Owner is still null at this point, so nobody is called.
FXCompleteColorSets::FXCompleteColorSets() : FXColorSets(false)
{
    SetAccent(0xD47800);
    SetLightForeGround(0x1B1B1A);
    SetLightBackGround(0xF3F3F3);
    SetLightBackGroundInterior(0xFBFBFB);
    SetDarkForeGround(0xFFFFFF);
    SetDarkBackGround(0x202020);
    SetDarkBackGroundInterior(0x2B2B2B);
}

FXCompleteColorSets::FXCompleteColorSets(TPersistent* AOwner) : FXCompleteColorSets()
{
    // Assigned after the delegated constructor has stored the defaults. Passing the owner down
    // earlier would send it one notification per colour from an unfinished object.
    Owner = AOwner;
}

void FXCompleteColorSets::SetLightBackGroundInterior(TColor Value)
{
    FLightBackGroundInterior = Value;
    NotifyOwner();
}

void FXCompleteColorSets::SetDarkBackGroundInterior(TColor Value)
{
    FDarkBackGroundInterior = Value;
    NotifyOwner();
}

// ---- FXColorStateSets --------------------------------------------------------------------------

namespace {

template <class C> auto IndexGetter(int index)
{
    // The index is captured by value: it is a parameter, and a reference to it would dangle as
    // soon as this function returns the lambda.
    return [index](const C& set) { return set.GetByIndex(index); };
}
template <class C> auto IndexSetter(int index)
{
    return [index](C& set, TColor value) { set.SetByIndex(index, value); };
}

} // namespace

const TClassInfo& FXColorStateSets::StaticClassInfo()
{
    using C = FXColorStateSets;
    // The lambda is called on the spot, so a loop can fill the builder while the result is still a
    // const static that is initialised once.
    static const TClassInfo info = [] {
        TClassInfoBuilder<C> builder(L"FXColorStateSets", &FXPersistentColor::StaticClassInfo());
        builder.Boolean(L"Enabled", &C::Enabled, &C::SetEnabled, false).Integer(L"Accent", &C::Accent, &C::SetAccent);
        // The position of a name is the index passed to GetByIndex and SetByIndex, so this order
        // must match the arrays in both. Swapping two names would publish one colour under the
        // other's name.
        const wchar_t* names[] = {L"LightBackgroundNone", L"LightBackgroundHover", L"LightBackgroundPress",
                                  L"LightForeGroundNone", L"LightForeGroundHover", L"LightForeGroundPress",
                                  L"DarkBackGroundNone",  L"DarkBackGroundHover",  L"DarkBackGroundPress",
                                  L"DarkForeGroundNone",  L"DarkForeGroundHover",  L"DarkForeGroundPress"};
        for (int i = 0; i < 12; ++i)
            builder.Integer(names[i], IndexGetter<C>(i), IndexSetter<C>(i));
        return builder.Build();
    }();
    return info;
}

TColor FXColorStateSets::GetByIndex(int Index) const
{
    const TColor colors[] = {FLightBackGroundNone,  FLightBackGroundHover, FLightBackGroundPress, FLightForeGroundNone,
                             FLightForeGroundHover, FLightForeGroundPress, FDarkBackGroundNone,   FDarkBackGroundHover,
                             FDarkBackGroundPress,  FDarkForeGroundNone,   FDarkForeGroundHover,  FDarkForeGroundPress};
    // The bounds test comes before the array access, and an unknown index yields 0.
    return Index >= 0 && Index < 12 ? colors[Index] : 0;
}

void FXColorStateSets::SetByIndex(int Index, TColor Value)
{
    TColor* fields[] = {&FLightBackGroundNone,  &FLightBackGroundHover, &FLightBackGroundPress, &FLightForeGroundNone,
                        &FLightForeGroundHover, &FLightForeGroundPress, &FDarkBackGroundNone,   &FDarkBackGroundHover,
                        &FDarkBackGroundPress,  &FDarkForeGroundNone,   &FDarkForeGroundHover,  &FDarkForeGroundPress};
    // An index out of range stores nothing, yet the owner is notified below in that case too, as
    // it is for an equal value.
    if (Index >= 0 && Index < 12 && *fields[Index] != Value)
        *fields[Index] = Value;
    NotifyOwner();
}

TColor FXColorStateSets::GetColor(bool DarkTheme, bool Foreground, FXControlState State) const
{
    if (!ValidState(State))
        return 0;
    // Theme, layer and state add up to the index: dark (6) plus foreground (3) plus state 1 is 10,
    // FDarkForeGroundHover. High contrast isn't considered here; FXColorStateSet::LoadFrom does
    // that.
    return GetByIndex((DarkTheme ? 6 : 0) + (Foreground ? 3 : 0) + StateIndex(State));
}

// ---- FXSingleColorStateSets --------------------------------------------------------------------

const TClassInfo& FXSingleColorStateSets::StaticClassInfo()
{
    using C = FXSingleColorStateSets;
    static const TClassInfo info = [] {
        TClassInfoBuilder<C> builder(L"FXSingleColorStateSets", &FXPersistentColor::StaticClassInfo());
        builder.Boolean(L"Enabled", &C::Enabled, &C::SetEnabled, false).Integer(L"Accent", &C::Accent, &C::SetAccent);
        // Same contract as in FXColorStateSets: the order must match the arrays in GetByIndex and
        // SetByIndex.
        const wchar_t* names[] = {L"LightNone", L"LightHover", L"LightPress", L"DarkNone", L"DarkHover", L"DarkPress"};
        for (int i = 0; i < 6; ++i)
            builder.Integer(names[i], IndexGetter<C>(i), IndexSetter<C>(i));
        return builder.Build();
    }();
    return info;
}

// In both halves hover is lighter than the resting grey and press is darker.
FXSingleColorStateSets::FXSingleColorStateSets()
{
    FAccent = 0xD47800;
    FLightNone = 0x8B8B8B;
    FLightHover = 0x9F9F9F;
    FLightPress = 0x757575;
    FDarkNone = 0xA29F9D;
    FDarkHover = 0xB7B5B3;
    FDarkPress = 0x8D8987;
}

TColor FXSingleColorStateSets::GetByIndex(int Index) const
{
    const TColor colors[] = {FLightNone, FLightHover, FLightPress, FDarkNone, FDarkHover, FDarkPress};
    return Index >= 0 && Index < 6 ? colors[Index] : 0;
}

void FXSingleColorStateSets::SetByIndex(int Index, TColor Value)
{
    TColor* fields[] = {&FLightNone, &FLightHover, &FLightPress, &FDarkNone, &FDarkHover, &FDarkPress};
    if (Index >= 0 && Index < 6 && *fields[Index] != Value)
        *fields[Index] = Value;
    NotifyOwner();
}

TColor FXSingleColorStateSets::GetColor(bool DarkTheme, FXControlState State) const
{
    if (!ValidState(State))
        return 0;
    // Three colours per theme: dark (3) plus state 2 is 5, FDarkPress.
    return GetByIndex((DarkTheme ? 3 : 0) + StateIndex(State));
}

// ---- FXColorSet and FXCompleteColorSet ---------------------------------------------------------

const TClassInfo& FXColorSet::StaticClassInfo()
{
    using C = FXColorSet;
    // Enabled isn't published here, so Assign neither reads nor changes the switch of a resolved
    // set of this kind.
    static const TClassInfo info = TClassInfoBuilder<C>(L"FXColorSet", &FXPersistentColor::StaticClassInfo())
                                       .Integer(L"Accent", &C::Accent, &C::SetAccent)
                                       .Integer(L"BackGround", &C::BackGround, &C::SetBackGround)
                                       .Integer(L"ForeGround", &C::ForeGround, &C::SetForeGround)
                                       .Build();
    return info;
}

FXColorSet::FXColorSet(TPersistent* AOwner, FXColorSets* Colors, bool DarkColor)
{
    LoadFrom(Colors, DarkColor);
    Owner = AOwner;
}

// Takes a copy and keeps no link to the source. Neither Enabled nor Owner is touched and nobody is
// notified, so the caller sees to the repaint. Outside high contrast Colors must not be null.
void FXColorSet::LoadFrom(const FXColorSets* Colors, bool DarkColor)
{
    if (const auto* scheme = HighContrastPalette())
        Colors = scheme;
    FAccent = Colors->Accent();
    FBackGround = DarkColor ? Colors->DarkBackGround() : Colors->LightBackGround();
    FForeGround = DarkColor ? Colors->DarkForeGround() : Colors->LightForeGround();
}

// Needs no look at the theme or the mode, since LoadFrom settled both when it filled the fields.
TColor FXColorSet::GetColorOfKind(FXColorKind Kind) const
{
    switch (Kind) {
    case FXColorKind::Accent:
        return FAccent;
    case FXColorKind::ForeGround:
        return FForeGround;
    case FXColorKind::BackGround:
        return FBackGround;
    case FXColorKind::BackGroundInterior:
        if (auto* complete = dynamic_cast<const FXCompleteColorSet*>(this))
            return complete->BackGroundInterior();
        return 0;
    }
    return 0;
}

const TClassInfo& FXCompleteColorSet::StaticClassInfo()
{
    using C = FXCompleteColorSet;
    static const TClassInfo info =
        TClassInfoBuilder<C>(L"FXCompleteColorSet", &FXColorSet::StaticClassInfo())
            .Integer(L"BackGroundInterior", &C::BackGroundInterior, &C::SetBackGroundInterior)
            .Build();
    return info;
}

// Chosen when the source is an FXCompleteColorSets. A source typed as plain FXColorSets selects
// the inherited overload, which leaves the interior colour as it was.
void FXCompleteColorSet::LoadFrom(const FXCompleteColorSets* Colors, bool DarkColor)
{
    FXColorSet::LoadFrom(Colors, DarkColor);
    // The base call replaced only its own copy of the pointer, so the scheme has to be substituted
    // again. Otherwise the interior would come from the control's palette and the other three
    // colours from the system's.
    if (const auto* scheme = HighContrastPalette())
        Colors = scheme;
    FBackGroundInterior = DarkColor ? Colors->DarkBackGroundInterior() : Colors->LightBackGroundInterior();
}

// The setters of a resolved set don't notify, so repainting after the copy is up to the caller.
void CopyPalette(const FXCompleteColorSet* From, FXCompleteColorSet* To)
{
    To->SetAccent(From->Accent());
    To->SetBackGround(From->BackGround());
    To->SetForeGround(From->ForeGround());
    To->SetBackGroundInterior(From->BackGroundInterior());
}

// ---- FXColorStateSet ---------------------------------------------------------------------------

const TClassInfo& FXColorStateSet::StaticClassInfo()
{
    using C = FXColorStateSet;
    // SetEnabled here is the class's own version, which hides the notifying one of the base. Only
    // Enabled and Accent share their names with FXColorStateSets, so Assign from such a set brings
    // over just those two; LoadFrom is what fills the state colours.
    static const TClassInfo info = TClassInfoBuilder<C>(L"FXColorStateSet", &FXPersistentColor::StaticClassInfo())
                                       .Boolean(L"Enabled", &C::Enabled, &C::SetEnabled)
                                       .Integer(L"Accent", &C::Accent, &C::SetAccent)
                                       .Integer(L"BackgroundNone", &C::BackgroundNone, &C::SetBackgroundNone)
                                       .Integer(L"BackgroundHover", &C::BackgroundHover, &C::SetBackgroundHover)
                                       .Integer(L"BackgroundPress", &C::BackgroundPress, &C::SetBackgroundPress)
                                       .Integer(L"ForeGroundNone", &C::ForeGroundNone, &C::SetForeGroundNone)
                                       .Integer(L"ForeGroundHover", &C::ForeGroundHover, &C::SetForeGroundHover)
                                       .Integer(L"ForeGroundPress", &C::ForeGroundPress, &C::SetForeGroundPress)
                                       .Build();
    return info;
}

void FXColorStateSet::LoadFrom(const FXColorStateSets* AFrom, bool DarkColor)
{
    if (HighContrastPalette()) {
        // AFrom isn't read on this path. The false asks for the plain look, so an emphasized
        // control needs its own call to LoadHighContrastStates with true.
        LoadHighContrastStates(this, ThemeManager::ThemeManager->HighContrastColors(), false);
        return;
    }
    FAccent = AFrom->Accent();
    // Start of the chosen half in the order of GetByIndex. For dark, base + 4 is 10, the dark
    // hover foreground.
    const int base = DarkColor ? 6 : 0;
    FBackgroundNone = AFrom->GetByIndex(base + 0);
    FBackgroundHover = AFrom->GetByIndex(base + 1);
    FBackgroundPress = AFrom->GetByIndex(base + 2);
    FForeGroundNone = AFrom->GetByIndex(base + 3);
    FForeGroundHover = AFrom->GetByIndex(base + 4);
    FForeGroundPress = AFrom->GetByIndex(base + 5);
}

TColor FXColorStateSet::GetColor(bool Foreground, FXControlState State) const
{
    const TColor background[] = {FBackgroundNone, FBackgroundHover, FBackgroundPress};
    const TColor foreground[] = {FForeGroundNone, FForeGroundHover, FForeGroundPress};
    if (!ValidState(State))
        return 0;
    return Foreground ? foreground[StateIndex(State)] : background[StateIndex(State)];
}

// ---- FXSingleColorStateSet ---------------------------------------------------------------------

const TClassInfo& FXSingleColorStateSet::StaticClassInfo()
{
    using C = FXSingleColorStateSet;
    static const TClassInfo info = TClassInfoBuilder<C>(L"FXSingleColorStateSet", &FXPersistentColor::StaticClassInfo())
                                       .Boolean(L"Enabled", &C::Enabled, &C::SetEnabled)
                                       .Integer(L"Accent", &C::Accent, &C::SetAccent)
                                       .Integer(L"None", &C::None, &C::SetNone)
                                       .Integer(L"Hover", &C::Hover, &C::SetHover)
                                       .Integer(L"Press", &C::Press, &C::SetPress)
                                       .Build();
    return info;
}

TColor FXSingleColorStateSet::GetColor(FXControlState AState) const
{
    const TColor colors[] = {FNone, FHover, FPress};
    return ValidState(AState) ? colors[StateIndex(AState)] : 0;
}

// Leaves the accent and the Enabled switch alone.
void FXSingleColorStateSet::LoadColors(TColor ANone, TColor AHover, TColor APress)
{
    FNone = ANone;
    FHover = AHover;
    FPress = APress;
}

void FXSingleColorStateSet::LoadColors(const FXSingleColorStateSets* Colors, bool DarkTheme)
{
    // The greys have a system set of their own in the manager; the result of HighContrastPalette
    // serves only as the test here. The accent isn't loaded in either mode.
    if (HighContrastPalette())
        Colors = ThemeManager::ThemeManager->SystemGrayControl.get();
    // The casts walk the three states by number, in the order that GetColor adds to its theme
    // offset.
    FNone = Colors->GetColor(DarkTheme, static_cast<FXControlState>(0));
    FHover = Colors->GetColor(DarkTheme, static_cast<FXControlState>(1));
    FPress = Colors->GetColor(DarkTheme, static_cast<FXControlState>(2));
}

// Copies the accent too, unlike LoadColors, but not Enabled or Owner.
void FXSingleColorStateSet::CopyFrom(const FXSingleColorStateSet* FromSet)
{
    FAccent = FromSet->Accent();
    FNone = FromSet->None();
    FHover = FromSet->Hover();
    FPress = FromSet->Press();
}

// Form must not be null. With background 0x202020 (brightness 32) and text 0xFFFFFF (255), the
// pressed button becomes 0x3E3E3E and the inactive text 0xE1E1E1.
void ApplyTitleBarColors(Cl::Forms::TCustomForm* Form, TColor BackGround, TColor ForeGround)
{
    ApplyTitleBarColorsTo(Form->CustomTitleBar(), BackGround, ForeGround);
}

} // namespace Lumo::Colors
