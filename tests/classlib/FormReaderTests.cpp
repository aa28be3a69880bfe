/*
 * These tests read form descriptions, from resources or from text built in the test, into a form
 * the caller supplies, and then inspect the resulting components. The first part covers ownership,
 * parents, loading state, literals, references, event handlers, pictures and resource encodings.
 * The second part writes a form as text, reads that text into a fresh form and compares the two.
 * The test classes have to be registered before a description can name them, which the fixture
 * does before each test.
 */
#include "Cl.FormReader.h"
#include "Cl.FormWriter.h"
#include "Cl.PngImage.h"
#include "Cl.Streams.h"
#include "FormReaderFixtures.h"
#include "PictureFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace FormTest;
using Cl::Classes::TComponentStateItem;
using Cl::FormReader::InitInheritedComponent;
using Cl::FormReader::ReadComponentRes;
using Cl::FormReader::ReadComponentText;
using Cl::FormWriter::WriteComponentText;
using Cl::SysUtils::EReadError;

namespace {

// Shared setup and helpers for the tests below. The helpers are static and work on the form passed
// in, so the forms themselves stay local to each test.
class FormReader : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterTestClasses();
        // The order is recorded outside the forms and outlives them, so names left by an earlier
        // test would otherwise stand in front of this test's.
        LoadedOrder().clear();
    }

    // The cast gives null both for a missing name and for a component of another type, so the
    // message covers either case. The expectation records the failure without ending the test, and
    // the null goes back to the caller.
    template <class T = TTestControl> static T* Find(const TComponent& root, const wchar_t* name)
    {
        auto* found = dynamic_cast<T*>(root.FindComponent(name));
        EXPECT_NE(found, nullptr) << "no component " << Cl::SysUtils::Utf8FromWide(name);
        return found;
    }

    // Names come in the order of the owner's component index, which is what lets a test check
    // creation order.
    static std::vector<std::wstring> ComponentNames(const TComponent& root)
    {
        std::vector<std::wstring> names;
        for (int i = 0; i < root.ComponentCount(); ++i)
            names.push_back(root.Components(i)->Name());
        return names;
    }

    static std::vector<std::uint8_t> SmallPng()
    {
        // Four pixels as red, green, blue, alpha, row by row: red, green at alpha 128, blue, and
        // (10, 20, 30). The four differ, so swapped channels, rows or columns show up in the pixel
        // checks.
        const std::vector<std::uint8_t> rgba = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 10, 20, 30, 255};
        return Cl::PngImage::EncodePng(2, 2, rgba);
    }

    // Writes two lower-case digits per byte, high half first, so 10 becomes "0a". A line break and
    // indent come before every twentieth byte, the first included, so the reader also has to skip
    // white space inside the braces.
    static std::wstring Hex(const std::vector<std::uint8_t>& bytes)
    {
        static const wchar_t digits[] = L"0123456789abcdef";
        std::wstring text;
        for (size_t i = 0; i < bytes.size(); ++i) {
            if (i % 20 == 0)
                text += L"\n    ";
            text += digits[bytes[i] >> 4];
            text += digits[bytes[i] & 15];
        }
        return text;
    }
};

TEST_F(FormReader, CreatesNestedComponentsOwnedByTheRootAndParentedAsNested)
{
    TTestForm form;
    // The first argument is the resource's name; it happens to equal the class name here, while
    // other tests read descriptions under unrelated names.
    ReadComponentRes(L"TTestForm", &form);

    // The reader fills the form it was given instead of creating one, and the outermost object of
    // the description supplies its name.
    EXPECT_EQ(form.Name(), L"SampleForm");
    // Owner: the root, in creation order; parent: the enclosing object.
    EXPECT_EQ(ComponentNames(form),
              (std::vector<std::wstring>{L"Cover_Image", L"Main_Container", L"Panels_Container", L"Page_Welcome",
                                         L"Buttons_Container", L"Navigation_Next", L"UninstallTick"}));
    for (int i = 0; i < form.ComponentCount(); ++i)
        EXPECT_EQ(form.Components(i)->Owner(), &form);
    // Paired by name because the owner is the same for all of them: only the parent shows how the
    // objects were nested in the description.
    const std::pair<const wchar_t*, const wchar_t*> parents[] = {
        {L"Cover_Image", L"SampleForm"},           {L"Main_Container", L"SampleForm"},
        {L"Panels_Container", L"Main_Container"},  {L"Page_Welcome", L"Panels_Container"},
        {L"Buttons_Container", L"Main_Container"}, {L"Navigation_Next", L"Buttons_Container"},
    };
    for (const auto& [child, parent] : parents) {
        TTestControl* control = Find(form, child);
        ASSERT_NE(control->Parent(), nullptr);
        EXPECT_EQ(control->Parent()->Name(), parent);
        // Named before it is nested, so a parent can tell its children apart.
        EXPECT_EQ(control->NameAtParent, child);
    }
    // Cover_Image and Main_Container. The timer is the form's component too but is not counted as
    // a child.
    EXPECT_EQ(form.ChildCount(), 2);
    EXPECT_EQ(Find(form, L"Main_Container")->Children(),
              (std::vector<TTestControl*>{Find(form, L"Panels_Container"), Find(form, L"Buttons_Container")}));
    // A component without a parent is owned only.
    EXPECT_FALSE(Find<TTestTimer>(form, L"UninstallTick")->HasParent());
}

TEST_F(FormReader, SetsPropertiesWhileReadingAndRunsLoadedAfterwardsInCreationOrder)
{
    TTestForm form;
    ReadComponentRes(L"TTestForm", &form);

    // Both flags are expected while properties are being set; a setter can use them to put off
    // work that needs the finished form.
    const TComponentState reading{TComponentStateItem::csReading, TComponentStateItem::csLoading};
    EXPECT_EQ(form.StateAtCaption, reading);
    EXPECT_EQ(Find(form, L"Page_Welcome")->StateAtCaption, reading);
    EXPECT_EQ(Find(form, L"Navigation_Next")->StateAtCaption, reading);

    EXPECT_EQ(LoadedOrder(),
              (std::vector<std::wstring>{L"SampleForm", L"Cover_Image", L"Main_Container", L"Panels_Container",
                                         L"Page_Welcome", L"Buttons_Container", L"Navigation_Next", L"UninstallTick"}));
    // Loaded comes once, when reading is over but before loading is; references are resolved by then.
    TTestControl* next = Find(form, L"Navigation_Next");
    EXPECT_EQ(next->LoadedCalls, 1);
    // Only csLoading is left: reading has ended, so the component may rely on its properties, but
    // the load as a whole is still under way.
    EXPECT_EQ(next->StateInLoaded, TComponentState{TComponentStateItem::csLoading});
    // The buddy is another component, so this fails if Loaded ran before names were turned into
    // pointers.
    EXPECT_EQ(next->BuddyInLoaded, Find(form, L"Page_Welcome"));
    EXPECT_EQ(form.LoadedCalls, 1);
    EXPECT_EQ(form.StateInLoaded, TComponentState{TComponentStateItem::csLoading});
    // Both flags have to be gone once the read returns, or the components would go on behaving as
    // if half loaded.
    EXPECT_EQ(form.ComponentState(), TComponentState{});
    for (int i = 0; i < form.ComponentCount(); ++i)
        EXPECT_EQ(form.Components(i)->ComponentState(), TComponentState{});
}

TEST_F(FormReader, ReadsEveryKindOfValue)
{
    TTestForm form;
    ReadComponentRes(L"TTestForm", &form);

    EXPECT_EQ(form.Caption(), L"Quills Ondaline\r\nUninstaller");
    EXPECT_EQ(form.Width(), 734);
    EXPECT_EQ(form.Color(), Cl::Graphics::clBtnFace);
    TTestControl* next = Find(form, L"Navigation_Next");
    EXPECT_EQ(next->Tag(), 2);
    EXPECT_EQ(next->Left(), -140);
    EXPECT_EQ(next->Width(), 140);
    // Below the 32-bit minimum of -2147483648, so a reader that goes through a 32-bit integer
    // would lose the high bits.
    EXPECT_EQ(next->Big(), -9000000000LL);
    EXPECT_EQ(next->Opacity(), 0.75f);
    // 1.5E-3 has no exact binary form, so equality holds only if the reader rounds the decimal
    // text to the same double as the compiler does.
    EXPECT_EQ(next->Scale(), 1.5E-3);
    EXPECT_FALSE(next->Visible());
    EXPECT_EQ(next->Caption(), L"Uninstall");
    EXPECT_EQ(next->Anchors(), (TAnchors{TAnchorKind::akRight, TAnchorKind::akBottom}));
    EXPECT_EQ(next->Buddy(), Find(form, L"Page_Welcome"));
    EXPECT_EQ(Find(form, L"Cover_Image")->Align(), TAlign::alLeft);
    EXPECT_EQ(Find(form, L"Main_Container")->MarginsFill()->Horizontal(), 20);
    EXPECT_EQ(Find(form, L"Main_Container")->MarginsFill()->Vertical(), 20);
    auto* png = dynamic_cast<Cl::PngImage::TPngImage*>(Find(form, L"Main_Container")->Picture()->Graphic());
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(png->Width(), 3);
    // Pixel packs alpha, red, green and blue from the top byte down, with colour not multiplied by
    // alpha: white at alpha 128 stays 0x80FFFFFF rather than 0x80808080.
    EXPECT_EQ(png->Pixel(0, 1), 0x80FFFFFFu);
    EXPECT_EQ(png->Pixel(2, 1), 0xFF0C2238u);

    TTestControl* page = Find(form, L"Page_Welcome");
    EXPECT_EQ(page->Caption(), L"It's the welcome page");
    EXPECT_EQ(page->Font()->Name(), L"Segoe UI");
    EXPECT_EQ(page->Font()->Height(), -24);
    EXPECT_EQ(page->Font()->Style(), (TFontStyles{TFontStyle::fsBold, TFontStyle::fsUnderline}));
    EXPECT_EQ(page->Font()->Shadow()->Offset(), 2);
    ASSERT_EQ(page->Lines()->Count(), 2);
    EXPECT_EQ(page->Lines()->Strings(0), L"application.exe");
    EXPECT_EQ(page->Lines()->Strings(1), L"second line");

    ASSERT_EQ(next->Buttons()->Count(), 2);
    EXPECT_EQ(next->Buttons()->Items(0)->Caption(), L"Close");
    EXPECT_EQ(next->Buttons()->Items(0)->Width(), 46);
    // The item belongs to next and refers back to it, so a reference has to resolve even when it
    // names the component that holds the collection.
    EXPECT_EQ(next->Buttons()->Items(0)->Target(), next);
    EXPECT_EQ(next->Buttons()->Items(1)->Caption(), L"Min");
    EXPECT_EQ(next->Buttons()->Items(1)->Width(), 30);

    auto* timer = Find<TTestTimer>(form, L"UninstallTick");
    EXPECT_FALSE(timer->Enabled());
    EXPECT_EQ(timer->Interval(), 750);
}

TEST_F(FormReader, LiteralsOfTheTextFormat)
{
    struct TCase {
        const wchar_t* Value;
        const wchar_t* Expected;
    };
    // A literal is a run of quoted parts and character codes with nothing between them, or parts
    // joined by a plus sign, which may continue on the next line. For #65#66'c'#$44 the codes 65,
    // 66 and hexadecimal 44 give A, B and D around the quoted c, hence "ABcD". 128512 is 0x1F600,
    // above 0xFFFF, so it has to become a surrogate pair where wchar_t has 16 bits.
    const TCase strings[] = {
        {L"'plain'", L"plain"},
        {L"''", L""},
        {L"'it''s'", L"it's"},
        {L"#65#66'c'#$44", L"ABcD"},
        {L"'a' + 'b'", L"ab"},
        {L"'first' +\r\n    'second' +\n 'third'", L"firstsecondthird"},
        {L"#233't'#$E9", L"\u00e9t\u00e9"},
        {L"#128512", L"\U0001F600"},
        {L"'\u00fcber'", L"\u00fcber"},
    };
    for (const TCase& c : strings) {
        // A fresh form per case keeps a value that was not read from being hidden by the one
        // before it.
        TTestForm form;
        ReadComponentText(L"object F: TTestForm\n  Caption = " + std::wstring(c.Value) + L"\nend", &form);
        EXPECT_EQ(form.Caption(), c.Expected) << Cl::SysUtils::Utf8FromWide(c.Value);
    }

    struct TNumber {
        const wchar_t* Text;
        std::int64_t Tag;
    };
    // The sign comes before the dollar, so -$10 is minus 16. $FFFFFFFFFF fills 40 bits and must
    // stay positive. The magnitude of the smallest value, 9223372036854775808, is one more than
    // the largest positive one, so it cannot be read as a signed number first and negated
    // afterwards.
    const TNumber numbers[] = {
        {L"0", 0},
        {L"-17", -17},
        {L"$1F", 31},
        {L"-$10", -16},
        {L"$FFFFFFFFFF", 0xFFFFFFFFFFLL},
        {L"9223372036854775807", std::numeric_limits<std::int64_t>::max()},
        {L"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
    };
    for (const TNumber& n : numbers) {
        TTestForm form;
        ReadComponentText(L"object F: TTestForm\n  Tag = " + std::wstring(n.Text) + L"\nend", &form);
        EXPECT_EQ(form.Tag(), n.Tag) << Cl::SysUtils::Utf8FromWide(n.Text);
    }

    // 32-bit properties take hexadecimal numbers as bit patterns, and registered identifiers.
    TTestForm form;
    // $8000000F is 2147483663, too large for a signed 32-bit value, so it must be taken by its
    // bits to match clBtnFace. Scale gets a whole number without a decimal point, which a
    // floating-point property has to accept as well.
    ReadComponentText(L"object F: TTestForm\n  Color = $8000000F\n  Left = -2147483648\n  Width = 7\n"
                      L"  Scale = -2\n  Opacity = 2.5e-1\n  Anchors = []\n  Lines.Strings = ('x')\nend",
                      &form);
    EXPECT_EQ(form.Color(), Cl::Graphics::clBtnFace);
    EXPECT_EQ(form.Left(), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(form.Scale(), -2.0);
    EXPECT_EQ(form.Opacity(), 0.25f);
    EXPECT_EQ(form.Anchors(), TAnchors{});
    // Text ends every line with a line break, the last one included, so a single string comes back
    // with one appended.
    EXPECT_EQ(form.Lines()->Text(), L"x\r\n");
    TTestForm references;
    // F names the root itself. A sets Buddy twice, and the nil must win: a reference to F kept for
    // later and resolved at the end would overwrite it.
    ReadComponentText(L"object F: TTestForm\n  Buddy = F\n  object A: TTestControl\n    Buddy = F\n    Buddy = nil\n"
                      L"  end\nend",
                      &references);
    EXPECT_EQ(references.Buddy(), &references);
    EXPECT_EQ(Find(references, L"A")->Buddy(), nullptr);
    // The name is registered in mixed case and used in capitals below, so lookup has to ignore
    // case.
    Cl::FormReader::RegisterIntegerConst(L"crHandPoint", -21);
    TTestForm cursor;
    ReadComponentText(L"object F: TTestForm\n  Left = CRHANDPOINT\nend", &cursor);
    EXPECT_EQ(cursor.Left(), -21);
}

TEST_F(FormReader, ACollectionGivenTwiceKeepsOnlyTheLastItemsAndTheirReferences)
{
    TTestForm form;
    // Later is declared after both collections, so the items' references are still open when the
    // second list replaces the first. The two items of the first list go away, and their open
    // references must go with them, or resolving Later would write into items that no longer
    // exist.
    ReadComponentText(L"object F: TTestForm\n"
                      L"  Buttons = < item Target = Later Caption = 'first' end item Target = Later end >\n"
                      L"  Buttons = < item Target = Later Caption = 'second' end >\n"
                      L"  object Later: TTestControl\n  end\n"
                      L"end",
                      &form);
    ASSERT_EQ(form.Buttons()->Count(), 1);
    EXPECT_EQ(form.Buttons()->Items(0)->Caption(), L"second");
    EXPECT_EQ(form.Buttons()->Items(0)->Target(), Find(form, L"Later"));
}

TEST_F(FormReader, BindsEventsToTheRootsPublishedHandlers)
{
    TTestForm form;
    ReadComponentRes(L"TTestForm", &form);

    TTestControl* next = Find(form, L"Navigation_Next");
    ASSERT_TRUE(next->OnClick());
    next->OnClick()(next);
    ASSERT_TRUE(next->Buttons()->Items(0)->OnClick());
    next->Buttons()->Items(0)->OnClick()(next->Buttons()->Items(0));
    // The test passes the sender itself, so the list shows that both events reached a handler of
    // this form, in the order they were called.
    EXPECT_EQ(form.Clicks, (std::vector<TObject*>{next, next->Buttons()->Items(0)}));
    // The second button names no handler in the description, so its event stays empty and tests as
    // false.
    EXPECT_FALSE(next->Buttons()->Items(1)->OnClick());

    auto* timer = Find<TTestTimer>(form, L"UninstallTick");
    timer->OnTimer()(timer);
    EXPECT_EQ(form.Ticks, (std::vector<TObject*>{timer}));

    // An event type with more than the sender.
    int width = 0;
    // The width goes in by reference and the handler writes 640 into it, which shows that the
    // parameters after the sender reach the handler too.
    form.OnResize()(&form, width);
    EXPECT_EQ(width, 640);
}

TEST_F(FormReader, HandlersAreInheritedAlongTheClassChain)
{
    // The object is the descendant while the text names TTestForm. Handlers are looked up from the
    // object's real class upwards: ExtraClick is found in the descendant, NavClicker in its
    // ancestor.
    TTestChildForm form;
    ReadComponentText(L"object F: TTestForm\n"
                      L"  object A: TTestControl\n    OnClick = NavClicker\n  end\n"
                      L"  object B: TTestControl\n    OnClick = ExtraClick\n  end\n"
                      L"end",
                      &form);
    Find(form, L"A")->OnClick()(&form);
    Find(form, L"B")->OnClick()(&form);
    EXPECT_EQ(form.Clicks, (std::vector<TObject*>{&form}));
    EXPECT_EQ(form.Extra, (std::vector<TObject*>{&form}));
    // The handler table of the ancestor does not know the descendant's handler.
    EXPECT_EQ(TTestForm::StaticClassInfo().FindMethod(L"ExtraClick"), nullptr);
}

TEST_F(FormReader, PicturesInlineAndFromAResource)
{
    const std::vector<std::uint8_t> png = SmallPng();
    TTestForm form;
    // One picture comes as bytes inside the braces, the other as the name of a resource, so both
    // ways of giving a picture are read in the same description.
    ReadComponentText(L"object F: TTestForm\n  Picture.Data = {" + Hex(png) +
                          L"}\n  object Cover: TTestControl\n    Picture.ResourceName = 'FORMTEST_COVER'\n  end\nend",
                      &form);

    auto* inlinePng = dynamic_cast<Cl::PngImage::TPngImage*>(form.Picture()->Graphic());
    ASSERT_NE(inlinePng, nullptr);
    EXPECT_EQ(inlinePng->Width(), 2);
    // Second pixel of the first row: bytes 0, 255, 0, 128 become alpha 80, red 00, green FF, blue
    // 00 in hexadecimal.
    EXPECT_EQ(inlinePng->Pixel(1, 0), 0x8000FF00u);
    EXPECT_EQ(inlinePng->Pixel(1, 1), 0xFF0A141Eu);
    // Inline data has no resource behind it, so the name stays empty.
    EXPECT_EQ(form.Picture()->ResourceName(), L"");

    TTestControl* cover = Find(form, L"Cover");
    auto* resourcePng = dynamic_cast<Cl::PngImage::TPngImage*>(cover->Picture()->Graphic());
    ASSERT_NE(resourcePng, nullptr);
    // The expected pixels come from decoding the fixture file directly, so the test does not
    // repeat its size or colours.
    const auto expected = Cl::PngImage::DecodePng(PictureFixtures::Fixture(L"png/rgba8.png"));
    EXPECT_EQ(resourcePng->Width(), expected.Width);
    EXPECT_EQ(resourcePng->StraightRgba(), expected.Rgba);
    EXPECT_EQ(cover->Picture()->ResourceName(), L"FORMTEST_COVER");
    // A picture changed afterwards is no longer the resource.
    cover->Picture()->LoadFromStream(*std::make_unique<Cl::Streams::TMemoryStream>(png));
    EXPECT_EQ(cover->Picture()->ResourceName(), L"");
}

TEST_F(FormReader, ReadsTheDescriptionOfTheClassOrOfTheNearestAncestor)
{
    TTestForm form;
    EXPECT_TRUE(InitInheritedComponent(&form));
    EXPECT_EQ(form.ComponentCount(), 7);
    TTestChildForm child;
    // No description exists under the descendant's own class name, so the search goes up to
    // TTestForm; the same name and seven components as above show which one was used.
    EXPECT_TRUE(InitInheritedComponent(&child));
    EXPECT_EQ(child.Name(), L"SampleForm");
    EXPECT_EQ(child.ComponentCount(), 7);
    TTestControl plain(nullptr);
    // With no description for the class or an ancestor the result is false, not an exception.
    // Asking for a resource by name, as in the next check, throws when it is missing.
    EXPECT_FALSE(InitInheritedComponent(&plain));
    EXPECT_THROW(ReadComponentRes(L"NO_SUCH_FORM", &plain), Cl::Streams::EResNotFound);
}

TEST_F(FormReader, ResourcesInUtf8OrUtf16)
{
    for (const wchar_t* name : {L"FORMTEST_UTF16", L"FORMTEST_UTF8BOM"}) {
        TTestForm form;
        ReadComponentRes(name, &form);
        // The euro sign lies outside Latin-1 and takes three bytes in UTF-8 but one unit in
        // UTF-16, so decoding with the wrong encoding cannot give this caption.
        EXPECT_EQ(form.Caption(), L"Gr\u00fc\u00dfe \u20ac") << Cl::SysUtils::Utf8FromWide(name);
    }
    TTestForm form;
    try {
        ReadComponentRes(L"FORMTEST_NOTUTF8", &form);
        // Reached only if nothing was thrown. The explicit try is used because the message, which
        // must name the resource, is checked as well as the type.
        ADD_FAILURE() << "read a description that is not UTF-8";
    } catch (const EReadError& e) {
        EXPECT_EQ(e.Message(), L"The description FORMTEST_NOTUTF8 is not UTF-8 text");
    }
}

// ---- writing --------------------------------------------------------------------------------------

TEST_F(FormReader, RoundTripKeepsEveryKindOfProperty)
{
    TTestForm original;
    ReadComponentRes(L"TTestForm", &original);
    // Page_Welcome gets a picture without a resource name, so the written text holds inline data
    // as well as the named picture of Cover_Image.
    Find(original, L"Page_Welcome")
        ->Picture()
        ->LoadFromStream(*std::make_unique<Cl::Streams::TMemoryStream>(SmallPng()));
    const std::wstring text = WriteComponentText(original);

    TTestForm copy;
    ReadComponentText(text, &copy);
    // Writing the copy must give the same text again. That alone is not enough: a property the
    // writer leaves out would be missing from both texts, so the values are checked one by one
    // below.
    EXPECT_EQ(WriteComponentText(copy), text);
    EXPECT_EQ(ComponentNames(copy), ComponentNames(original));

    EXPECT_EQ(copy.Caption(), L"Quills Ondaline\r\nUninstaller");
    EXPECT_EQ(copy.Color(), Cl::Graphics::clBtnFace);
    TTestControl* next = Find(copy, L"Navigation_Next");
    // Parents are not written as a property; they follow from the nesting, so the writer has to
    // place each object inside its parent.
    EXPECT_EQ(next->Parent(), Find(copy, L"Buttons_Container"));
    EXPECT_EQ(next->Tag(), 2);
    EXPECT_EQ(next->Left(), -140);
    EXPECT_EQ(next->Big(), -9000000000LL);
    EXPECT_EQ(next->Opacity(), 0.75f);
    EXPECT_EQ(next->Scale(), 1.5E-3);
    EXPECT_FALSE(next->Visible());
    EXPECT_EQ(next->Anchors(), (TAnchors{TAnchorKind::akRight, TAnchorKind::akBottom}));
    EXPECT_EQ(next->Buddy(), Find(copy, L"Page_Welcome"));
    ASSERT_EQ(next->Buttons()->Count(), 2);
    EXPECT_EQ(next->Buttons()->Items(0)->Target(), next);
    next->OnClick()(next);
    next->Buttons()->Items(0)->OnClick()(next);
    // The clicks are counted on the copy: handlers are written by name and must bind to the new
    // root, not to the form they were taken from.
    EXPECT_EQ(copy.Clicks.size(), 2u);
    int width = 0;
    copy.OnResize()(&copy, width);
    EXPECT_EQ(width, 640);
    TTestControl* page = Find(copy, L"Page_Welcome");
    EXPECT_EQ(page->Font()->Style(), (TFontStyles{TFontStyle::fsBold, TFontStyle::fsUnderline}));
    EXPECT_EQ(page->Font()->Shadow()->Offset(), 2);
    EXPECT_EQ(page->Lines()->Text(), L"application.exe\r\nsecond line\r\n");
    auto* png = dynamic_cast<Cl::PngImage::TPngImage*>(page->Picture()->Graphic());
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(png->Pixel(1, 0), 0x8000FF00u);
    // The named picture stays named rather than copied inline.
    EXPECT_EQ(Find(copy, L"Cover_Image")->Picture()->ResourceName(), L"FORMTEST_COVER");
    EXPECT_NE(text.find(L"Picture.ResourceName = 'FORMTEST_COVER'"), std::wstring::npos);
    EXPECT_EQ(Find<TTestTimer>(copy, L"UninstallTick")->Interval(), 750);
}

TEST_F(FormReader, WritesOnlyWhatDiffersFromTheDefaults)
{
    TTestForm form;
    form.SetName(L"Empty");
    // Owned by the form, which is what makes it a component to write. It gets a name because the
    // name is part of the object's first line.
    new TTestTimer(&form);
    form.Components(0)->SetName(L"Tick");
    // No property was changed from its default, so only the object lines, the nesting and the
    // closing lines are left.
    EXPECT_EQ(WriteComponentText(form), L"object Empty: TTestForm\r\n"
                                        L"  object Tick: TTestTimer\r\n"
                                        L"  end\r\n"
                                        L"end\r\n");
}

TEST_F(FormReader, RoundTripOfStringsAndNumbers)
{
    // The leading zero character is made with the counting constructor because a plain literal
    // would end at it. The last string has 221 characters with a quote in the middle, so a writer
    // that splits long text must not tear the doubled quote apart.
    const std::wstring strings[] = {
        L"",
        L"it's",
        L"'",
        L"tab\there, line\r\nbreak",
        std::wstring(1, L'\0') + L"zero",
        L"\u00e9\u4e2d\U0001F600",
        std::wstring(150, L'x') + L"'" + std::wstring(70, L'y'),
    };
    for (const std::wstring& value : strings) {
        TTestForm form;
        form.SetName(L"F");
        form.SetCaption(value);
        TTestForm copy;
        ReadComponentText(WriteComponentText(form), &copy);
        EXPECT_EQ(copy.Caption(), value) << Cl::SysUtils::Utf8FromWide(WriteComponentText(form));
    }

    // The last value is 0.1f widened to double, which is not the same number as 0.1. The writer
    // has to give enough digits to keep such neighbours apart; 17 significant digits are enough
    // for a double.
    const double doubles[] = {
        0.1, -2.5e10, 1e-300, 3.0, 1.0 / 3, std::numeric_limits<double>::max(), static_cast<double>(0.1f)};
    for (const double value : doubles) {
        TTestForm form;
        form.SetName(L"F");
        form.SetScale(value);
        TTestForm copy;
        ReadComponentText(WriteComponentText(form), &copy);
        EXPECT_EQ(copy.Scale(), value);
    }
    // A float holds 24 significant bits, so 16777217.0f is already rounded to 16777216 by the
    // compiler; that stored value is what has to come back.
    const float floats[] = {0.1f, 1e-30f, -3.0f, std::numeric_limits<float>::max(), 16777217.0f};
    for (const float value : floats) {
        TTestForm form;
        form.SetName(L"F");
        form.SetOpacity(value);
        TTestForm copy;
        ReadComponentText(WriteComponentText(form), &copy);
        EXPECT_EQ(copy.Opacity(), value);
    }
    const std::int32_t ints[] = {std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()};
    for (const std::int32_t value : ints) {
        TTestForm form;
        form.SetName(L"F");
        form.SetLeft(value);
        // Gives a tag far beyond 32 bits without overflow: 2147483648 times 4000000000 is about
        // 8.59e18, below the 64-bit limit of about 9.22e18.
        form.SetTag(static_cast<std::int64_t>(value) * 4000000000LL);
        TTestForm copy;
        ReadComponentText(WriteComponentText(form), &copy);
        EXPECT_EQ(copy.Left(), value);
        EXPECT_EQ(copy.Tag(), form.Tag());
    }
}

TEST_F(FormReader, LeavesOutEventsThatAreNoPublishedHandler)
{
    TTestForm form;
    form.SetName(L"F");
    // A lambda has no published name, so there is nothing a reader could look up later; the event
    // is left out and the write still succeeds.
    form.SetOnClick([](TObject*) {});
    EXPECT_EQ(WriteComponentText(form), L"object F: TTestForm\r\nend\r\n");
}

} // namespace
