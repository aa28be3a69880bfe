/*
 * Checks the small persistent value classes: the side distances of FXSideValues, the coordinate
 * pair of FXPointGeneric, copying by published property in FXAssignPersistent, and owner
 * references. FXPointGeneric and FXAssignPersistent are tested through two local subclasses that
 * publish their properties in a class info table, which Assign and the type information calls work
 * from. One of them logs its setter calls, so tests can check the order as well as the result.
 * FXSideValues is tested directly, with a fixture that counts change events.
 */
#include "Lumo.Classes.h"

#include "Cl.TypInfo.h"

#include <gtest/gtest.h>

using namespace Lumo::Classes;
using Cl::SysUtils::EConvertError;
using Cl::SysUtils::EPropertyError;
using Cl::TypInfo::TClassInfoBuilder;

namespace {

// A side-values object that counts its change notifications.
struct TSideFixture {
    FXSideValues Sides;
    int Changes = 0;
    TSideFixture()
    {
        Sides.SetOnChange([this](Cl::Classes::TObject* sender) {
            // The sender has to be the side values object itself, so a handler shared by several
            // objects can tell them apart.
            EXPECT_EQ(sender, &Sides);
            ++Changes;
        });
    }
};

// RECT has no comparison operator of its own, so the four edges are compared one by one.
bool SameRect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// A point stored in two plain fields, the way a control's size or position is mapped.
class TFieldPoint : public FXPointGeneric {
public:
    static const TClassInfo& StaticClassInfo()
    {
        // Built once, on the first call, and linked to the parent's table. The accessors named
        // here are what a copy by property name calls, so a property left out of the table would
        // not be copied.
        static const TClassInfo info =
            TClassInfoBuilder<TFieldPoint>(L"TFieldPoint", &FXPointGeneric::StaticClassInfo())
                .Integer(L"X", &TFieldPoint::GetX, &TFieldPoint::SetX)
                .Integer(L"Y", &TFieldPoint::GetY, &TFieldPoint::SetY)
                .Build();
        return info;
    }
    // Being virtual, this gives code that holds a base reference the table of the actual class, X
    // and Y included.
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    int GetX() const override { return FX; }
    int GetY() const override { return FY; }
    void SetX(int Value) override
    {
        Log += L"x";
        FX = Value;
    }
    void SetY(int Value) override
    {
        Log += L"y";
        FY = Value;
    }
    // Setter calls in order, one letter each. Nothing clears it, so a test that compares it needs
    // a point whose setters have not run yet.
    std::wstring Log;

private:
    int FX = 0;
    int FY = 0;
};

// Publishes only X: assigning a TFieldPoint to it must fail on Y.
class TXOnly : public FXAssignPersistent {
public:
    static const TClassInfo& StaticClassInfo()
    {
        static const TClassInfo info = TClassInfoBuilder<TXOnly>(L"TXOnly", &FXAssignPersistent::StaticClassInfo())
                                           .Integer(L"X", &TXOnly::X, &TXOnly::SetX)
                                           .Build();
        return info;
    }
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    int X() const { return FX; }
    void SetX(int Value) { FX = Value; }

private:
    int FX = 0;
};

} // namespace

TEST(SideValues, AbsoluteSidesCountSharedExtrasOnce)
{
    FXSideValues sides;
    sides.SetLeft(4);
    sides.SetAround(2);
    sides.SetHorizontal(3);
    EXPECT_EQ(sides.AbsoluteLeft(), 9);
    sides.SetRight(1);
    EXPECT_EQ(sides.AbsoluteRight(), 6);
    // Around and Horizontal lie on both sides but enter the total once: 4 + 1 + 2 + 3 = 10, not 9
    // + 6 = 15. The vertical total below works alike: 5 + 7 + 2 + 1 = 15.
    EXPECT_EQ(sides.AbsoluteHorizontal(), 10);
    sides.SetTop(5);
    sides.SetBottom(7);
    sides.SetVertical(1);
    EXPECT_EQ(sides.AbsoluteTop(), 8);
    EXPECT_EQ(sides.AbsoluteBottom(), 10);
    EXPECT_EQ(sides.AbsoluteVertical(), 15);
}

TEST(SideValues, RectanglesGrowAndShrink)
{
    FXSideValues sides;
    sides.SetAround(5);
    const RECT r{0, 0, 100, 50};
    // Despite its name, RectangleInflate moves the edges inward; RectangleExpand is the one that
    // moves them outward.
    EXPECT_TRUE(SameRect(sides.RectangleInflate(r), RECT{5, 5, 95, 45}));
    EXPECT_TRUE(SameRect(sides.RectangleExpand(r), RECT{-5, -5, 105, 55}));

    sides.SetLeft(1);
    sides.SetVertical(2);
    // Left is 5 + 1 = 6, top is 5 + 2 = 7, right is 100 - 5 = 95 and bottom is 50 - 5 - 2 = 43.
    EXPECT_TRUE(SameRect(sides.RectangleInflate(r), RECT{6, 7, 95, 43}));
    EXPECT_TRUE(SameRect(r, RECT{0, 0, 100, 50}));
}

TEST(SideValues, SettersNotifyOnlyOnChange)
{
    TSideFixture f;
    f.Sides.SetTop(3);
    f.Sides.SetTop(3);
    EXPECT_EQ(f.Changes, 1);
    f.Sides.SetLeft(0); // already 0
    EXPECT_EQ(f.Changes, 1);
    // These six values are still 0, so setting 2 is a change for each of them: 1 + 6 = 7 events.
    for (auto setter : {&FXSideValues::SetLeft, &FXSideValues::SetRight, &FXSideValues::SetBottom,
                        &FXSideValues::SetAround, &FXSideValues::SetHorizontal, &FXSideValues::SetVertical})
        (f.Sides.*setter)(2);
    EXPECT_EQ(f.Changes, 7);
}

TEST(SideValues, ScaleTruncatesTowardZeroAndNotifiesOnce)
{
    TSideFixture f;
    f.Sides.SetLeft(3);
    f.Sides.SetTop(-3);
    f.Sides.SetRight(10);
    f.Sides.SetBottom(7);
    f.Sides.SetAround(1);
    f.Sides.SetHorizontal(-7);
    f.Sides.SetVertical(5);
    f.Changes = 0;
    // Halves show the rounding: 3 becomes 4.5 and then 4, while -3 becomes -4.5 and then -4, where
    // rounding down would give -5. Seven values change, yet a single event is raised.
    f.Sides.ScaleChanged(1.5f);
    EXPECT_EQ(f.Changes, 1);
    EXPECT_EQ(f.Sides.Left(), 4);
    EXPECT_EQ(f.Sides.Top(), -4);
    EXPECT_EQ(f.Sides.Right(), 15);
    EXPECT_EQ(f.Sides.Bottom(), 10);
    EXPECT_EQ(f.Sides.Around(), 1);
    EXPECT_EQ(f.Sides.Horizontal(), -10);
    EXPECT_EQ(f.Sides.Vertical(), 7);

    f.Sides.SetLeft(-3);
    f.Sides.ScaleChanged(0.5f);
    EXPECT_EQ(f.Sides.Left(), -1);
}

TEST(SideValues, AssignCopiesDirectlyAndNotifiesTheDestinationOnce)
{
    TSideFixture source, dest;
    // Seven different values, so that two fields swapped in the copy would be noticed.
    source.Sides.SetLeft(1);
    source.Sides.SetTop(2);
    source.Sides.SetRight(3);
    source.Sides.SetBottom(4);
    source.Sides.SetAround(5);
    source.Sides.SetHorizontal(6);
    source.Sides.SetVertical(7);
    source.Changes = 0;

    dest.Sides.Assign(&source.Sides);
    EXPECT_EQ(dest.Changes, 1);
    EXPECT_EQ(source.Changes, 0);
    EXPECT_EQ(dest.Sides.Left(), 1);
    EXPECT_EQ(dest.Sides.Top(), 2);
    EXPECT_EQ(dest.Sides.Right(), 3);
    EXPECT_EQ(dest.Sides.Bottom(), 4);
    EXPECT_EQ(dest.Sides.Around(), 5);
    EXPECT_EQ(dest.Sides.Horizontal(), 6);
    EXPECT_EQ(dest.Sides.Vertical(), 7);

    TFieldPoint point;
    EXPECT_THROW(point.Assign(&source.Sides), EConvertError);
    EXPECT_THROW(source.Sides.Assign(&point), EConvertError);
}

TEST(SideValues, PublishedInTheirOrderWithStoredDefaults)
{
    FXSideValues sides;
    // Properties keeps the published order, which is not alphabetical, and lists the event along
    // with the values.
    const auto props = FXSideValues::StaticClassInfo().Properties();
    std::vector<std::wstring> names;
    for (const auto* prop : props)
        names.push_back(prop->Name);
    EXPECT_EQ(names, (std::vector<std::wstring>{L"Top", L"Left", L"Bottom", L"Right", L"Around", L"Horizontal",
                                                L"Vertical", L"OnChange"}));
    const auto* top = FXSideValues::StaticClassInfo().FindProperty(L"Top");
    // Top is still 0, its default, so it need not be stored; after it is set to 4 it must be.
    EXPECT_FALSE(Cl::TypInfo::IsStoredProp(sides, *top));
    Cl::TypInfo::SetOrdProp(sides, L"Top", 4);
    EXPECT_EQ(sides.Top(), 4);
    EXPECT_TRUE(Cl::TypInfo::IsStoredProp(sides, *top));
}

TEST(PointGeneric, PointGoesThroughTheCoordinatesXFirst)
{
    TFieldPoint point;
    point.SetPoint(POINT{3, 4});
    EXPECT_EQ(point.Log, L"xy");
    const POINT p = point.GetPoint();
    EXPECT_EQ(p.x, 3);
    EXPECT_EQ(p.y, 4);
}

TEST(AssignPersistent, CopiesPublishedPropertiesByName)
{
    TFieldPoint source, dest;
    // Calling the setters here fills the log of the source. The log of dest stays empty, so what
    // it holds later comes from Assign alone.
    source.SetPoint(POINT{7, -2});
    dest.Assign(&source);
    EXPECT_EQ(dest.GetX(), 7);
    EXPECT_EQ(dest.GetY(), -2);
    EXPECT_EQ(dest.Log, L"xy"); // sorted by name, through the setters

    TXOnly narrow;
    narrow.SetX(5);
    dest.Assign(&narrow); // the destination has every property the source has
    EXPECT_EQ(dest.GetX(), 5);
    EXPECT_THROW(narrow.Assign(&source), EPropertyError); // Y does not exist on the destination

    FXSideValues other;
    // EConvertError means that the class of the source is not accepted at all, unlike the missing
    // property above, which raises EPropertyError.
    EXPECT_THROW(dest.Assign(&other), EConvertError);
}

TEST(PersistentBase, OwnerIsABackReference)
{
    // Declared before the child, so it outlives the pointer that the child keeps to it.
    FXSideValues owner;
    FXSideValues child(&owner);
    EXPECT_EQ(child.Owner, &owner);
    EXPECT_EQ(child.GetOwner(), &owner);
    Cl::Classes::TComponent root(nullptr);
    auto* component = new FXComponent(&root);
    // For a component the owner is read through a method, while FXSideValues above has a plain
    // Owner field.
    EXPECT_EQ(component->Owner(), &root);
    EXPECT_TRUE(component->InheritsFrom(Cl::Classes::TComponent::StaticClassInfo()));
}
