/*
 * Exercises a property system that reads and writes published properties by name at run time.
 * Small classes describe themselves through a builder: StaticClassInfo builds one table per class
 * on its first call and links it to the parent's table, and the virtual ClassInfo returns the same
 * table, so a lookup through a TObject reference finds the object's real class. TBase publishes
 * properties of many kinds, TDerived replaces one of them, and TOther repeats several names with
 * other types as the target of copying by name. The two helpers for copying and for dotted paths
 * use nothing but the public functions, and the tests cover them along with errors, defaults, the
 * class registry and published event handlers.
 */
#include "Cl.Classes.h"
#include "Cl.TypInfo.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Cl::TypInfo;
using Cl::TSet;
using Cl::Classes::TComponent;
using Cl::Classes::TNotifyEvent;
using Cl::Classes::TObject;
using Cl::Classes::TPersistent;
using Cl::SysUtils::EInvalidOperation;
using Cl::SysUtils::EPropertyConvertError;
using Cl::SysUtils::EPropertyError;
using Cl::SysUtils::ERangeError;

namespace {

// The enumerators count from 0 and ShadeInfo lists their names in the same order, so a name's
// place in the list is its ordinal: shDark is 2. Reorder both together, or a write by name stores
// the wrong value.
enum class TShade { shLight, shMedium, shDark };
const TEnumInfo ShadeInfo{L"TShade", {L"shLight", L"shMedium", L"shDark"}};

// The same names in another order: copying by name must not copy ordinals.
enum class TOtherShade { shDark, shLight, shMedium };
// No name keeps its TShade ordinal here: shDark is 0 instead of 2, shLight 1 instead of 0,
// shMedium 2 instead of 1.
const TEnumInfo OtherShadeInfo{L"TOtherShade", {L"shDark", L"shLight", L"shMedium"}};

// The declared order also decides how a set is written as text: fsBold comes before fsUnderline
// whatever order the text had that set them.
enum class TStyleItem { fsBold, fsItalic, fsUnderline };
const TEnumInfo StyleItemInfo{L"TStyleItem", {L"fsBold", L"fsItalic", L"fsUnderline"}};
using TStyles = TSet<TStyleItem>;

// A sub-object reached through a class-typed property.
class TSub : public TPersistent {
public:
    // The table is a function-local static, so it is built once and keeps its address; tests may
    // compare such tables by pointer. The builder chain has no Creatable call, which the registry
    // test relies on.
    static const TClassInfo& StaticClassInfo()
    {
        static const TClassInfo info = TClassInfoBuilder<TSub>(L"TSub", &TPersistent::StaticClassInfo())
                                           .Integer(L"Value", &TSub::Value, &TSub::SetValue, 0)
                                           .Build();
        return info;
    }
    // Without this override a TSub seen as a TObject would present its parent's table, and Value
    // would not be found in it.
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    int Value() const { return FValue; }
    void SetValue(int value) { FValue = value; }

private:
    int FValue = 0;
};

// The fields start at the defaults declared in the builder (10, 0.5, shMedium, true, the empty
// set), and the stored-property test depends on that agreement. Change a default in both places.
class TBase : public TComponent {
public:
    explicit TBase(TComponent* owner) : TComponent(owner) {}
    static const TClassInfo& StaticClassInfo()
    {
        // The order of these calls is the order in which Properties() lists them. Big, Caption,
        // Sub, OnClick and Count declare no default value, Count passes a null setter and is
        // therefore read-only, and Creatable is what lets CreateInstance work for this class.
        static const TClassInfo info =
            TClassInfoBuilder<TBase>(L"TBase", &TComponent::StaticClassInfo())
                .Integer(L"Size", &TBase::Size, &TBase::SetSize, 10)
                .Number(L"Big", &TBase::Big, &TBase::SetBig)
                .Float(L"Ratio", &TBase::Ratio, &TBase::SetRatio, 0.5)
                .Enumeration(L"Shade", ShadeInfo, &TBase::Shade, &TBase::SetShade, TShade::shMedium)
                .Boolean(L"Visible", &TBase::Visible, &TBase::SetVisible, true)
                .String(L"Caption", &TBase::Caption, &TBase::SetCaption)
                .Class(L"Sub", TSub::StaticClassInfo(), &TBase::Sub, &TBase::SetSub)
                .SetOf(L"Styles", StyleItemInfo, &TBase::Styles, &TBase::SetStyles, TStyles{})
                .Method(L"OnClick", &TBase::OnClick, &TBase::SetOnClick)
                .Integer(L"Count", &TBase::Count, nullptr)
                .Creatable()
                .Build();
        return info;
    }
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

    int Size() const { return FSize; }
    void SetSize(int value) { FSize = value; }
    std::int64_t Big() const { return FBig; }
    void SetBig(std::int64_t value) { FBig = value; }
    double Ratio() const { return FRatio; }
    void SetRatio(double value) { FRatio = value; }
    TShade Shade() const { return FShade; }
    void SetShade(TShade value) { FShade = value; }
    bool Visible() const { return FVisible; }
    void SetVisible(bool value) { FVisible = value; }
    const std::wstring& Caption() const { return FCaption; }
    void SetCaption(const std::wstring& value) { FCaption = value; }
    // The pointer is borrowed. No method replaces FSub, so callers see the same sub-object for as
    // long as this object lives.
    TSub* Sub() const { return FSub.get(); }
    // Like the class library's sub-objects: writing copies into the owned object.
    void SetSub(TSub* value) { FSub->SetValue(value ? value->Value() : 0); }
    TStyles Styles() const { return FStyles; }
    void SetStyles(TStyles value) { FStyles = value; }
    const TNotifyEvent& OnClick() const { return FOnClick; }
    void SetOnClick(TNotifyEvent value) { FOnClick = std::move(value); }
    int Count() const { return 3; }

protected:
    // Protected because TDerived's constructor changes the starting value to suit its own default.
    int FSize = 10;

private:
    std::int64_t FBig = 0;
    double FRatio = 0.5;
    TShade FShade = TShade::shMedium;
    bool FVisible = true;
    std::wstring FCaption;
    std::unique_ptr<TSub> FSub = std::make_unique<TSub>();
    TStyles FStyles;
    TNotifyEvent FOnClick;
};

// Re-publishes Size with another default and adds a property of its own.
class TDerived : public TBase {
public:
    // Has to match the default of 20 published below; with TBase's 10 a fresh TDerived would
    // already count as changed.
    explicit TDerived(TComponent* owner) : TBase(owner) { FSize = 20; }
    static const TClassInfo& StaticClassInfo()
    {
        // Size uses the accessors inherited from TBase and differs in its default. It takes over
        // the place of the inherited entry, while Extra, a new name, goes to the end of the list.
        static const TClassInfo info = TClassInfoBuilder<TDerived>(L"TDerived", &TBase::StaticClassInfo())
                                           .Integer(L"Extra", &TDerived::Extra, &TDerived::SetExtra, 0)
                                           .Integer(L"Size", &TDerived::Size, &TDerived::SetSize, 20)
                                           .Build();
        return info;
    }
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    int Extra() const { return FExtra; }
    void SetExtra(int value) { FExtra = value; }

private:
    int FExtra = 0;
};

// An unrelated class sharing some property names.
class TOther : public TComponent {
public:
    explicit TOther(TComponent* owner) : TComponent(owner) {}
    static const TClassInfo& StaticClassInfo()
    {
        // Big, Sub and Count have no counterpart here, so a copy from TBase has names to pass
        // over, and Unrelated is a name TBase lacks. Ratio is a float where TBase has a double,
        // and Shade uses the reordered enumeration.
        static const TClassInfo info = TClassInfoBuilder<TOther>(L"TOther", &TComponent::StaticClassInfo())
                                           .Integer(L"Size", &TOther::Size, &TOther::SetSize)
                                           .Float(L"Ratio", &TOther::Ratio, &TOther::SetRatio)
                                           .Enumeration(L"Shade", OtherShadeInfo, &TOther::Shade, &TOther::SetShade)
                                           .Boolean(L"Visible", &TOther::Visible, &TOther::SetVisible)
                                           .String(L"Caption", &TOther::Caption, &TOther::SetCaption)
                                           .SetOf(L"Styles", StyleItemInfo, &TOther::Styles, &TOther::SetStyles)
                                           .Method(L"OnClick", &TOther::OnClick, &TOther::SetOnClick)
                                           .String(L"Unrelated", &TOther::Unrelated, &TOther::SetUnrelated)
                                           .Build();
        return info;
    }
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

    int Size() const { return FSize; }
    void SetSize(int value) { FSize = value; }
    float Ratio() const { return FRatio; }
    void SetRatio(float value) { FRatio = value; }
    TOtherShade Shade() const { return FShade; }
    void SetShade(TOtherShade value) { FShade = value; }
    bool Visible() const { return FVisible; }
    void SetVisible(bool value) { FVisible = value; }
    const std::wstring& Caption() const { return FCaption; }
    void SetCaption(const std::wstring& value) { FCaption = value; }
    TStyles Styles() const { return FStyles; }
    void SetStyles(TStyles value) { FStyles = value; }
    const TNotifyEvent& OnClick() const { return FOnClick; }
    void SetOnClick(TNotifyEvent value) { FOnClick = std::move(value); }
    const std::wstring& Unrelated() const { return FUnrelated; }
    void SetUnrelated(const std::wstring& value) { FUnrelated = value; }

private:
    int FSize = 0;
    float FRatio = 0;
    TOtherShade FShade = TOtherShade::shDark;
    bool FVisible = false;
    std::wstring FCaption;
    TStyles FStyles;
    TNotifyEvent FOnClick;
    // A start value that differs from the empty string, so that a copy which touched this property
    // would show.
    std::wstring FUnrelated = L"untouched";
};

// Keeps the order of the list, since the tests compare the order of properties as well as their
// names.
std::vector<std::wstring> NamesOf(const std::vector<const TPropInfo*>& props)
{
    std::vector<std::wstring> names;
    for (const TPropInfo* prop : props)
        names.push_back(prop->Name);
    return names;
}

// Copies every published property that both objects have, by name: values travel as the variant
// conversions give them (enumerations and Booleans as their names); events and properties the
// destination cannot write are left alone.
void CopyPropertiesByName(const TObject& source, TObject& dest)
{
    // The source's table drives the loop, so properties that only the destination has are never
    // looked at.
    for (const TPropInfo* prop : GetPropList(source.ClassInfo())) {
        if (prop->Kind == TTypeKind::tkMethod)
            continue;
        // Looked up through the destination's own table, since the property of the same name may
        // have another type, another setter or no setter there. A null result means the
        // destination lacks the name.
        const TPropInfo* target = GetPropInfo(dest, prop->Name);
        if (!target || !target->IsWritable() || target->Kind == TTypeKind::tkMethod)
            continue;
        // The final true asks for names instead of ordinals. A shDark of TShade travels as its
        // name and becomes ordinal 0 in TOtherShade; sent as the number 2 it would arrive as
        // shMedium.
        SetPropValue(dest, prop->Name, GetPropValue(source, prop->Name, true));
    }
}

// A dotted path: every part but the last names a class-typed property.
TObject& OwnerOfPath(TObject& root, std::wstring& path)
{
    // The path is used up while walking. For "Sub.Value" the dot is at 3, the object behind Sub
    // becomes current, and erasing 4 characters leaves "Value", which has no dot and ends the
    // loop. A path without a dot returns the root and stays as it was. If a later step throws, the
    // parts already walked are gone from the path.
    TObject* current = &root;
    for (size_t dot = path.find(L'.'); dot != std::wstring::npos; dot = path.find(L'.')) {
        // A property that holds no object, such as a string, makes this call throw
        // EPropertyConvertError; the null check below is for a class-typed property without an
        // object.
        current = GetObjectProp(*current, path.substr(0, dot));
        if (!current)
            throw EPropertyError(L"Property " + path.substr(0, dot) + L" is not set");
        // The dot goes too; left in place, it would be found again at position 0 with an empty
        // name before it.
        path.erase(0, dot + 1);
    }
    return *current;
}

} // namespace

// One object is used throughout, so a check can depend on what earlier lines wrote. Writes by name
// are read back through the plain getters or by name, which covers both directions.
TEST(TypInfo, EveryKindReadsAndWritesByName)
{
    TBase object(nullptr);

    SetOrdProp(object, L"Size", 42);
    EXPECT_EQ(object.Size(), 42);
    SetPropValue(object, L"size", std::wstring(L"17")); // names ignore case; text converts
    EXPECT_EQ(GetOrdProp(object, L"Size"), 17);

    // Needs 41 bits, so a path through a 32-bit integer would lose it. std::get also checks the
    // type held: it throws if the variant holds anything but a std::int64_t.
    SetPropValue(object, L"Big", std::int64_t{1} << 40);
    EXPECT_EQ(std::get<std::int64_t>(GetPropValue(object, L"Big")), std::int64_t{1} << 40);

    SetFloatProp(object, L"Ratio", 2.25);
    EXPECT_DOUBLE_EQ(GetFloatProp(object, L"Ratio"), 2.25);

    SetEnumProp(object, L"Shade", L"shDark");
    EXPECT_EQ(object.Shade(), TShade::shDark);
    // Names are matched without regard to case, but reading gives the declared spelling back.
    SetEnumProp(object, L"Shade", L"SHLIGHT");
    EXPECT_EQ(GetEnumProp(object, L"Shade"), L"shLight");
    EXPECT_EQ(std::get<std::wstring>(GetPropValue(object, L"Shade")), L"shLight");
    // Passing false turns names off, and the enumeration comes back as its ordinal in a
    // std::int32_t; shLight is 0.
    EXPECT_EQ(std::get<std::int32_t>(GetPropValue(object, L"Shade", false)), 0);
    SetOrdProp(object, L"Shade", 1);
    EXPECT_EQ(object.Shade(), TShade::shMedium);

    // A Boolean behaves like an enumeration with the names False and True and the ordinals 0 and
    // 1.
    SetEnumProp(object, L"Visible", L"False");
    EXPECT_FALSE(object.Visible());
    EXPECT_EQ(std::get<std::wstring>(GetPropValue(object, L"Visible")), L"False");
    EXPECT_EQ(GetOrdProp(object, L"Visible"), 0);
    SetPropValue(object, L"Visible", std::wstring(L"true"));
    EXPECT_TRUE(object.Visible());

    SetStrProp(object, L"Caption", L"Uninstall");
    EXPECT_EQ(GetStrProp(object, L"Caption"), L"Uninstall");

    EXPECT_EQ(GetObjectProp(object, L"Sub"), object.Sub());
    TSub replacement;
    replacement.SetValue(9);
    // The setter copies the 9 into the sub-object that the object owns, so the local replacement
    // may go out of scope without leaving a dangling pointer.
    SetObjectProp(object, L"Sub", &replacement);
    EXPECT_EQ(object.Sub()->Value(), 9);

    // Order and spaces in the text do not matter when it is read; it is written back in ordinal
    // order and without spaces.
    SetPropValue(object, L"Styles", std::wstring(L"[fsUnderline, fsBold]"));
    EXPECT_TRUE(object.Styles().Contains(TStyleItem::fsBold));
    EXPECT_FALSE(object.Styles().Contains(TStyleItem::fsItalic));
    EXPECT_EQ(std::get<std::wstring>(GetPropValue(object, L"Styles")), L"[fsBold,fsUnderline]");

    TObject* clicked = nullptr;
    // An event travels inside a std::any, which remembers the exact type put into it. The lambda
    // is therefore wrapped in a TNotifyEvent first; on its own it would be stored under its
    // closure type.
    SetPropValue(object, L"OnClick", std::any(TNotifyEvent([&](TObject* sender) { clicked = sender; })));
    // ASSERT, not EXPECT, because the next line calls the event.
    ASSERT_TRUE(object.OnClick());
    object.OnClick()(&object);
    EXPECT_EQ(clicked, &object);
    EXPECT_EQ(PropType(object, L"OnClick"), TTypeKind::tkMethod);
}

TEST(TypInfo, ErrorsNameTheProblem)
{
    TBase object(nullptr);
    // EXPECT_THROW checks the type alone; the message matters here too, hence the try block. FAIL
    // returns from the test instead of throwing, so the handler below does not catch it.
    try {
        GetPropValue(object, L"Nope");
        FAIL() << "no error";
    } catch (const EPropertyError& e) {
        EXPECT_EQ(e.Message(), L"Property Nope does not exist");
    }
    EXPECT_THROW(SetOrdProp(object, L"Nope", 1), EPropertyError);
    EXPECT_FALSE(IsPublishedProp(object, L"Nope"));

    try {
        SetEnumProp(object, L"Shade", L"shPurple");
        FAIL() << "no error";
    } catch (const EPropertyConvertError& e) {
        EXPECT_EQ(e.Message(), L"Invalid property element: shPurple");
    }
    EXPECT_EQ(object.Shade(), TShade::shMedium) << "a failed write changes nothing";
    // The last ordinal is 2, so 3 is the first one out of range. A bad number gives ERangeError,
    // whereas an unknown name gives EPropertyConvertError.
    EXPECT_THROW(SetOrdProp(object, L"Shade", 3), ERangeError);
    EXPECT_THROW(SetEnumProp(object, L"Visible", L"Maybe"), EPropertyConvertError);
    EXPECT_THROW(SetPropValue(object, L"Styles", std::wstring(L"[fsStrike]")), EPropertyConvertError);
    EXPECT_THROW(SetPropValue(object, L"Size", std::wstring(L"ten")), EPropertyConvertError);
    EXPECT_THROW(SetOrdProp(object, L"Count", 4), EPropertyError) << "read-only";
    // A TComponent is not a TSub, the class declared for the property, so the write has to be
    // refused before the setter could treat it as one.
    TComponent notASub(nullptr);
    EXPECT_THROW(SetObjectProp(object, L"Sub", &notASub), EPropertyConvertError);
}

TEST(TypInfo, PropertiesAreInheritedAlongTheChainAndRepublishedOnce)
{
    TDerived derived(nullptr);
    const TClassInfo& info = TDerived::StaticClassInfo();
    EXPECT_TRUE(info.InheritsFrom(TBase::StaticClassInfo()));
    // Inherited properties come first, in declaration order: Name and Tag from above TBase, then
    // TBase's own, then Extra. Size appears once, in the third place, where TBase put it.
    EXPECT_EQ(NamesOf(info.Properties()),
              (std::vector<std::wstring>{L"Name", L"Tag", L"Size", L"Big", L"Ratio", L"Shade", L"Visible", L"Caption",
                                         L"Sub", L"Styles", L"OnClick", L"Count", L"Extra"}));
    // The re-published Size is the descendant's, with its own default.
    const TPropInfo* size = GetPropInfo(derived, L"Size");
    ASSERT_NE(size, nullptr);
    EXPECT_EQ(std::get<std::int32_t>(*size->Default), 20);
    EXPECT_EQ(GetOrdProp(derived, L"Size"), 20);
    SetStrProp(derived, L"Name", L"Derived1");
    EXPECT_EQ(derived.Name(), L"Derived1");

    // GetPropList sorts by name, while Properties() above keeps the order of declaration.
    EXPECT_EQ(NamesOf(GetPropList(info)),
              (std::vector<std::wstring>{L"Big", L"Caption", L"Count", L"Extra", L"Name", L"OnClick", L"Ratio",
                                         L"Shade", L"Size", L"Styles", L"Sub", L"Tag", L"Visible"}));
    // Booleans have a kind of their own, so both kinds must be named to get Visible along with
    // Shade.
    EXPECT_EQ(NamesOf(GetPropList(info, TTypeKinds{TTypeKind::tkEnumeration, TTypeKind::tkBoolean})),
              (std::vector<std::wstring>{L"Shade", L"Visible"}));
}

TEST(TypInfo, IsStoredPropComparesWithTheDeclaredDefault)
{
    TBase base(nullptr);
    TDerived derived(nullptr);
    // Expected answers for untouched objects. Caption and Sub have no declared default to compare
    // with and count as stored, even though the caption is still empty.
    const struct {
        const TObject* Object;
        const wchar_t* Name;
        bool Stored;
    } fresh[] = {
        {&base, L"Size", false},    {&base, L"Ratio", false},    {&base, L"Shade", false},  {&base, L"Visible", false},
        {&base, L"Styles", false},  {&base, L"Tag", false},      {&base, L"Caption", true}, {&base, L"Sub", true},
        {&derived, L"Size", false}, {&derived, L"Extra", false},
    };
    for (const auto& c : fresh)
        EXPECT_EQ(IsStoredProp(*c.Object, *GetPropInfo(*c.Object, c.Name)), c.Stored)
            << Cl::SysUtils::Utf8FromWide(c.Object->ClassName() + L"." + c.Name);

    // The two values are swapped on purpose: 20 is the default in TDerived and 10 the one in
    // TBase. A comparison with the other class's default would call both unchanged.
    base.SetSize(20);
    derived.SetSize(10);
    base.SetShade(TShade::shDark);
    base.SetStyles(TStyles{TStyleItem::fsItalic});
    EXPECT_TRUE(IsStoredProp(base, *GetPropInfo(base, L"Size")));
    EXPECT_TRUE(IsStoredProp(derived, *GetPropInfo(derived, L"Size")));
    EXPECT_TRUE(IsStoredProp(base, *GetPropInfo(base, L"Shade")));
    EXPECT_TRUE(IsStoredProp(base, *GetPropInfo(base, L"Styles")));
}

TEST(TypInfo, CopyByNameBetweenDifferentClasses)
{
    TBase source(nullptr);
    // Size, Ratio, Visible, Caption and Styles get values that a fresh TOther does not have, so a
    // property left out of the copy shows up below.
    source.SetSize(33);
    source.SetRatio(0.75);
    source.SetShade(TShade::shDark);
    source.SetVisible(true);
    source.SetCaption(L"Copied");
    source.SetStyles(TStyles{TStyleItem::fsBold, TStyleItem::fsUnderline});
    // Gives the source an event to lose: with none set, an empty OnClick in the destination would
    // prove nothing.
    source.SetOnClick([](TObject*) {});
    // Name is declared by neither class itself, so its copy shows that inherited properties take
    // part.
    source.SetName(L"Source");

    TOther dest(nullptr);
    CopyPropertiesByName(source, dest);
    EXPECT_EQ(dest.Size(), 33);
    EXPECT_FLOAT_EQ(dest.Ratio(), 0.75f);
    EXPECT_EQ(dest.Shade(), TOtherShade::shDark) << "by name, although the ordinals differ";
    EXPECT_TRUE(dest.Visible());
    EXPECT_EQ(dest.Caption(), L"Copied");
    EXPECT_EQ(dest.Styles(), source.Styles());
    EXPECT_FALSE(dest.OnClick()) << "events are not copied";
    EXPECT_EQ(dest.Unrelated(), L"untouched");
    EXPECT_EQ(dest.Name(), L"Source");
}

TEST(TypInfo, PropertyPathThroughAClassTypedProperty)
{
    TBase object(nullptr);
    object.Sub()->SetValue(5);
    // A named variable, because OwnerOfPath shortens the string it is given and a temporary cannot
    // bind to its reference.
    std::wstring path = L"Sub.Value";
    TObject& owner = OwnerOfPath(object, path);
    EXPECT_EQ(&owner, object.Sub());
    EXPECT_EQ(path, L"Value");
    EXPECT_EQ(PropType(owner, path), TTypeKind::tkInteger);
    EXPECT_EQ(std::get<std::int32_t>(GetPropValue(owner, path, false)), 5);
    // Writes into the sub-object itself, not into a copy, so the change is visible through the
    // root.
    SetPropValue(owner, path, std::int32_t{8});
    EXPECT_EQ(object.Sub()->Value(), 8);

    std::wstring broken = L"Caption.Value";
    EXPECT_THROW(OwnerOfPath(object, broken), EPropertyConvertError) << "Caption is no object";
    std::wstring single = L"Size";
    EXPECT_EQ(&OwnerOfPath(object, single), &object);
}

TEST(TypInfo, ClassRegistryCreatesCreatableClasses)
{
    RegisterClass(TBase::StaticClassInfo());
    RegisterClass(TSub::StaticClassInfo());
    const TClassInfo* found = FindClass(L"tbase");
    // The registry hands back the same static table that was registered, so comparing pointers is
    // enough. The name was given in lower case: lookup ignores case.
    ASSERT_EQ(found, &TBase::StaticClassInfo());
    TComponent owner(nullptr);
    TComponent* created = found->CreateInstance(&owner);
    // CreateInstance returns a TComponent pointer; the cast proves that the object built is really
    // a TBase.
    ASSERT_NE(dynamic_cast<TBase*>(created), nullptr);
    EXPECT_EQ(created->Owner(), &owner);
    EXPECT_EQ(FindClass(L"TMissing"), nullptr);
    // Registering a class does not make it creatable: TSub can be registered, but its table was
    // built without Creatable and creation throws.
    EXPECT_FALSE(TSub::StaticClassInfo().IsCreatable());
    EXPECT_THROW(TSub::StaticClassInfo().CreateInstance(&owner), EInvalidOperation);
}

namespace {

// A root publishing handlers, one of them of another event type than OnClick.
class THandlerRoot : public TBase {
public:
    explicit THandlerRoot(TComponent* owner) : TBase(owner) {}
    static const TClassInfo& StaticClassInfo()
    {
        // Handlers are stored as member functions without an object. Their event type follows from
        // the signature: Clicked fits TNotifyEvent, while Counted, which takes and returns an int,
        // does not.
        static const TClassInfo info = TClassInfoBuilder<THandlerRoot>(L"THandlerRoot", &TBase::StaticClassInfo())
                                           .Handler(L"Clicked", &THandlerRoot::Clicked)
                                           .Handler(L"Counted", &THandlerRoot::Counted)
                                           .Build();
        return info;
    }
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    void Clicked(TObject* Sender) { Senders.push_back(Sender); }
    int Counted(int value) { return value + 1; }
    std::vector<TObject*> Senders;
};

} // namespace

TEST(TypInfo, PublishedHandlersBindToAnInstanceAndAreRecognisedAgain)
{
    THandlerRoot root(nullptr);
    THandlerRoot other(nullptr);
    const TMethodInfo* clicked = root.ClassInfo().FindMethod(L"CLICKED");
    ASSERT_NE(clicked, nullptr);
    // EventType points to a type_info. The objects are compared, not their addresses, because
    // equal types are not guaranteed to share one address.
    EXPECT_EQ(*clicked->EventType, typeid(TNotifyEvent));
    EXPECT_EQ(*root.ClassInfo().FindMethod(L"Counted")->EventType, typeid(std::function<int(int)>));
    EXPECT_EQ(root.ClassInfo().FindMethod(L"Missing"), nullptr);

    TBase button(nullptr);
    // Bind ties the method to this root and yields a value the event property accepts. The root is
    // declared before the button and so outlives it.
    SetPropValue(button, L"OnClick", clicked->Bind(root));
    button.OnClick()(&button);
    EXPECT_EQ(root.Senders, (std::vector<TObject*>{&button}));

    const TPropValue bound = GetPropValue(button, L"OnClick", false);
    // The way back from an event to a name needs the root as well: the name is given only if the
    // event is a published method bound to that same object.
    EXPECT_EQ(root.ClassInfo().MethodName(root, std::get<std::any>(bound)), L"Clicked");
    EXPECT_EQ(root.ClassInfo().MethodName(other, std::get<std::any>(bound)), L"") << "bound to another root";
    // A lambda is no published method, so there is no name to find and the result is empty.
    button.SetOnClick([](TObject*) {});
    EXPECT_EQ(root.ClassInfo().MethodName(root, std::get<std::any>(GetPropValue(button, L"OnClick", false))), L"");

    // An event value of another type is a conversion error, not a failure inside the setter.
    EXPECT_THROW(SetPropValue(button, L"OnClick", root.ClassInfo().FindMethod(L"Counted")->Bind(root)),
                 EPropertyConvertError);
}
