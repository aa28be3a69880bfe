// What form descriptions see of the framework's controls: the registered classes, their published
// properties, and which values a description keeps (those that differ from the stored default).
#include "Cl.TypInfo.h"
#include "ControlTestSupport.h"
#include "Lumo.Layouts.h"
#include "Lumo.Panels.h"
#include "Lumo.TextBox.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace ControlTests;
using Cl::TypInfo::FindClass;
using Cl::TypInfo::GetPropInfo;
using Cl::TypInfo::IsStoredProp;

namespace {

// Registers the control classes on top of the base fixture, because FindClass and the property
// lookups below work from registered class data. SetUp runs before each test, so registering is
// repeated within one test process.
class PropertiesFixture : public ControlFixture {
protected:
    void SetUp() override
    {
        ControlFixture::SetUp();
        Lumo::Layouts::RegisterClasses();
        Lumo::Panels::RegisterClasses();
        Lumo::TextBox::RegisterClasses();
    }

    // Looks the property up by name and asks whether a description would keep its present value.
    // An unknown name records a failure and returns false, so a misspelt name cannot slip through
    // an EXPECT_FALSE.
    static bool Stored(Cl::Classes::TObject& object, const wchar_t* name)
    {
        const auto* prop = GetPropInfo(object, name);
        EXPECT_NE(prop, nullptr) << "no property " << Cl::SysUtils::Utf8FromWide(name);
        return prop && IsStoredProp(object, *prop);
    }
};

} // namespace

TEST_F(PropertiesFixture, DescriptionsCreateTheControlsByClassName)
{
    for (const wchar_t* name : {L"FXLayout", L"FXTextBox", L"FXPanel"}) {
        const auto* info = FindClass(name);
        ASSERT_NE(info, nullptr);
        ASSERT_TRUE(info->IsCreatable());
        // The pointer deletes the instance at the end of each pass, before TearDown deletes the
        // form it was created with.
        std::unique_ptr<Cl::Classes::TComponent> made(info->CreateInstance(Form));
        EXPECT_EQ(made->ClassName(), name);
        // A cast across to the interface, which succeeds only if the created object's real class
        // implements it.
        EXPECT_NE(dynamic_cast<Lumo::Linker::IFXComponent*>(made.get()), nullptr);
    }
}

TEST_F(PropertiesFixture, FreshControlsKeepOnlyWhatAlwaysIsStored)
{
    Lumo::Layouts::FXLayout layout(Form);
    for (const wchar_t* name : {L"Transparent", L"Opacity", L"KeepSolid", L"BackgroundColor", L"TabStop",
                                L"AlignWithMargins", L"Invisible", L"Tag", L"FocusFlags"})
        EXPECT_FALSE(Stored(layout, name)) << Cl::SysUtils::Utf8FromWide(name);
    Lumo::TextBox::FXTextBox box(Form);
    for (const wchar_t* name : {L"Transparent", L"TabStop", L"WordWrap", L"LayoutHorizontal", L"LayoutVertical",
                                L"UseAccentAsForeground", L"ShowAccelChar", L"HitTest"})
        EXPECT_FALSE(Stored(box, name)) << Cl::SysUtils::Utf8FromWide(name);
    // These four are kept even when nobody has touched the box, unlike the group above.
    for (const wchar_t* name : {L"AutoSize", L"Elipsis", L"InnerMargin", L"Text"})
        EXPECT_TRUE(Stored(box, name)) << Cl::SysUtils::Utf8FromWide(name);
    Lumo::Panels::FXPanel panel(Form);
    EXPECT_FALSE(Stored(panel, L"AccentLine"));
    EXPECT_FALSE(Stored(panel, L"ShowCaption"));
    EXPECT_TRUE(Stored(panel, L"AccentLineWidth"));
}

TEST_F(PropertiesFixture, PropertiesAreSetByNameAndPath)
{
    Lumo::Layouts::FXLayout layout(Form);
    // The fresh layout did not store Opacity; 40 differs from the stored default, so the answer
    // turns to true.
    Cl::TypInfo::SetPropValue(layout, L"Opacity", 40.0);
    EXPECT_EQ(layout.Opacity(), 40);
    EXPECT_TRUE(Stored(layout, L"Opacity"));
    Cl::TypInfo::SetEnumProp(layout, L"BackgroundColor", L"Content");
    EXPECT_EQ(layout.BackgroundColor(), Lumo::Types::FXBackgroundColor::Content);
    // The property hands out the control's own side values, so writing 20 to Horizontal reaches
    // the margins used for alignment without setting MarginsFill again.
    auto* margins = dynamic_cast<Lumo::Classes::FXSideValues*>(Cl::TypInfo::GetObjectProp(layout, L"MarginsFill"));
    ASSERT_NE(margins, nullptr);
    Cl::TypInfo::SetOrdProp(*margins, L"Horizontal", 20);
    EXPECT_EQ(layout.Margins()->Left(), 20);
    // Size and Position are reached as objects too: X of the size is the width, Y of the position
    // is the top.
    auto* size = Cl::TypInfo::GetObjectProp(layout, L"Size");
    ASSERT_NE(size, nullptr);
    Cl::TypInfo::SetOrdProp(*size, L"X", 123);
    EXPECT_EQ(layout.Width(), 123);
    auto* position = Cl::TypInfo::GetObjectProp(layout, L"Position");
    Cl::TypInfo::SetOrdProp(*position, L"Y", 7);
    EXPECT_EQ(layout.Top(), 7);

    Lumo::TextBox::FXTextBox box(Form);
    Cl::TypInfo::SetEnumProp(box, L"LayoutHorizontal", L"Ending");
    EXPECT_EQ(box.LayoutHorizontal(), Lumo::Types::FXLayout::Ending);
    // The bar and the space at the start are plain text here and must come back unchanged.
    Cl::TypInfo::SetStrProp(box, L"Text", L"| Prepare");
    EXPECT_EQ(box.Text(), L"| Prepare");
    auto* font = Cl::TypInfo::GetObjectProp(box, L"Font");
    // Compares addresses: the property gives the box's own font, not a copy.
    ASSERT_EQ(font, box.Font());
}
