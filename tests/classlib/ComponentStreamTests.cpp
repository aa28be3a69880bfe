// The binary component format: a component with a property of every kind and nested children
// written and read back equal; the signature checked; truncated, damaged or ill-fitting images an
// EReadError that leaves no component behind.
#include "Cl.ComponentStream.h"

#include "ByteDamage.h"
#include "Cl.Graphics.h"
#include "Cl.Streams.h"
#include "Cl.SysUtils.h"
#include "FormReaderFixtures.h"
#include "PictureFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using namespace FormTest;
using Cl::ComponentStream::BytesToComponent;
using Cl::ComponentStream::ComponentToBytes;
using Cl::SysUtils::EReadError;

namespace {

// A control whose image holds its child controls, as a container's does.
class TStreamPanel : public TTestControl {
public:
    using TTestControl::TTestControl;
    static const TClassInfo& StaticClassInfo()
    {
        static const TClassInfo info =
            Cl::TypInfo::TClassInfoBuilder<TStreamPanel>(L"TStreamPanel", &TTestControl::StaticClassInfo())
                .Creatable()
                .Build();
        return info;
    }
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    void GetChildren(const TGetChildProc& Proc, TComponent*) const override
    {
        for (TTestControl* child : Children())
            Proc(child);
    }
};

class ComponentStream : public testing::Test {
protected:
    void SetUp() override
    {
        RegisterTestClasses();
        Cl::TypInfo::RegisterClass(TStreamPanel::StaticClassInfo());
        LoadedOrder().clear();
    }

    // A panel on the form with a property of every kind, a reference, bound events, a picture, and
    // two levels of children.
    TStreamPanel* MakePanel()
    {
        auto* other = new TTestControl(&Form);
        other->SetName(L"Other");
        auto* panel = new TStreamPanel(&Form);
        panel->SetName(L"Panel");
        panel->SetLeft(-40);
        panel->SetWidth(70000);
        panel->SetColor(static_cast<int>(0x8000000F));
        panel->SetBig(std::int64_t{1} << 40);
        panel->SetOpacity(0.25f);
        panel->SetScale(1.0 / 3.0);
        panel->SetAlign(TAlign::alClient);
        panel->SetVisible(false);
        panel->SetCaption(L"Caf\u00e9 \u2014 \U0001F600");
        panel->SetAnchors(TAnchors{TAnchorKind::akRight, TAnchorKind::akBottom});
        panel->Font()->SetName(L"Segoe UI");
        panel->Font()->SetStyle(TFontStyles{TFontStyle::fsItalic});
        panel->Font()->Shadow()->SetOffset(3);
        panel->MarginsFill()->SetVertical(12);
        const std::vector<std::uint8_t> png = PictureFixtures::FixtureCopy(L"png/rgba8.png");
        Cl::Streams::TMemoryStream pngStream(png);
        panel->Picture()->LoadFromStream(pngStream);
        panel->Lines()->Add(L"first");
        panel->Lines()->Add(L"");
        auto* button = panel->Buttons()->Add();
        button->SetCaption(L"Close");
        button->SetTarget(other);
        button->SetOnClick([this](TObject* Sender) { Form.NavClicker(Sender); });
        panel->SetBuddy(other);
        panel->SetOnClick(std::any_cast<TNotifyEvent>(Form.ClassInfo().FindMethod(L"NavClicker")->Bind(Form)));
        auto* first = new TTestControl(panel);
        first->SetName(L"First");
        first->SetWidth(5);
        first->SetParentComponent(panel);
        auto* inner = new TStreamPanel(panel);
        inner->SetName(L"Inner");
        inner->SetParentComponent(panel);
        auto* deepest = new TTestControl(panel);
        deepest->SetName(L"Deepest");
        deepest->SetCaption(L"deep");
        deepest->SetParentComponent(inner);
        return panel;
    }

    TTestForm Form;
};

TEST_F(ComponentStream, AComponentWithItsChildrenReadsBackEqual)
{
    TStreamPanel* original = MakePanel();
    const std::vector<std::uint8_t> image = ComponentToBytes(*original, &Form);
    ASSERT_GE(image.size(), 4u);
    EXPECT_EQ(0, std::memcmp(image.data(), "TPF0", 4));

    // Read back beside the original, under another name.
    original->SetName(L"Original");
    LoadedOrder().clear();
    auto* copy = dynamic_cast<TStreamPanel*>(BytesToComponent(image, &Form, &Form));
    ASSERT_NE(nullptr, copy);
    EXPECT_EQ(&Form, copy->Owner());
    EXPECT_EQ(L"Panel", copy->Name());
    EXPECT_EQ(-40, copy->Left());
    EXPECT_EQ(70000, copy->Width());
    EXPECT_EQ(static_cast<int>(0x8000000F), copy->Color());
    EXPECT_EQ(std::int64_t{1} << 40, copy->Big());
    EXPECT_EQ(0.25f, copy->Opacity());
    EXPECT_EQ(1.0 / 3.0, copy->Scale());
    EXPECT_EQ(TAlign::alClient, copy->Align());
    EXPECT_FALSE(copy->Visible());
    EXPECT_EQ(original->Caption(), copy->Caption());
    EXPECT_EQ(original->Anchors(), copy->Anchors());
    EXPECT_EQ(L"Segoe UI", copy->Font()->Name());
    EXPECT_EQ(original->Font()->Style(), copy->Font()->Style());
    EXPECT_EQ(3, copy->Font()->Shadow()->Offset());
    EXPECT_EQ(12, copy->MarginsFill()->Vertical());
    ASSERT_NE(nullptr, copy->Picture()->Graphic());
    EXPECT_EQ(original->Picture()->Width(), copy->Picture()->Width());
    EXPECT_EQ(original->Picture()->Height(), copy->Picture()->Height());
    ASSERT_EQ(2, copy->Lines()->Count());
    EXPECT_EQ(L"first", copy->Lines()->Strings(0));
    EXPECT_EQ(L"", copy->Lines()->Strings(1));
    ASSERT_EQ(1, copy->Buttons()->Count());
    auto* button = static_cast<TCaptionButton*>(copy->Buttons()->Items(0));
    EXPECT_EQ(L"Close", button->Caption());
    EXPECT_EQ(Form.FindComponent(L"Other"), button->Target());
    EXPECT_EQ(Form.FindComponent(L"Other"), copy->Buddy());
    // The event bound to the form's handler is bound again; the lambda of the button's event is
    // no handler of the form and is not written.
    ASSERT_TRUE(copy->OnClick());
    copy->OnClick()(copy);
    EXPECT_EQ(std::vector<TObject*>{copy}, Form.Clicks);
    EXPECT_FALSE(button->OnClick());

    // The children, owned by the image's top component and nested as they were.
    ASSERT_EQ(2, copy->ChildCount());
    TTestControl* first = copy->Children()[0];
    EXPECT_EQ(L"First", first->Name());
    EXPECT_EQ(copy, first->Owner());
    EXPECT_EQ(5, first->Width());
    auto* inner = dynamic_cast<TStreamPanel*>(copy->Children()[1]);
    ASSERT_NE(nullptr, inner);
    ASSERT_EQ(1, inner->ChildCount());
    EXPECT_EQ(L"deep", inner->Children()[0]->Caption());
    EXPECT_EQ(copy, inner->Children()[0]->Owner());

    // Read, then loaded in reading order, with nothing of the read left in their state.
    EXPECT_TRUE(copy->StateAtCaption.Contains(Cl::Classes::TComponentStateItem::csReading));
    EXPECT_EQ((std::vector<std::wstring>{L"Panel", L"First", L"Inner", L"Deepest"}), LoadedOrder());
    EXPECT_EQ(Form.FindComponent(L"Other"), copy->BuddyInLoaded);
    for (TTestControl* control : {static_cast<TTestControl*>(copy), first, static_cast<TTestControl*>(inner)})
        EXPECT_TRUE(control->ComponentState().Empty()) << testing::PrintToString(control->Name());

    // Writing the copy gives the same image.
    EXPECT_EQ(image, ComponentToBytes(*copy, &Form));
}

TEST_F(ComponentStream, ReadingIntoAnInstanceKeepsItsNameAndChecksItsClass)
{
    TStreamPanel* original = MakePanel();
    const std::vector<std::uint8_t> image = ComponentToBytes(*original, &Form);

    TStreamPanel target(nullptr);
    target.SetName(L"Target");
    Cl::Streams::TMemoryStream stream(image);
    {
        Cl::ComponentStream::TReader reader(stream, 16);
        reader.SetLookupRoot(&Form);
        reader.ReadSignature();
        EXPECT_EQ(&target, reader.ReadComponent(&target));
    }
    EXPECT_EQ(stream.Size(), stream.Position()) << "the reader gives back what it read ahead";
    EXPECT_EQ(L"Target", target.Name());
    EXPECT_EQ(70000, target.Width());
    EXPECT_EQ(2, target.ChildCount());
    EXPECT_EQ(&target, target.Children()[0]->Owner());

    // A panel's image is no timer's.
    TTestTimer timer(nullptr);
    Cl::Streams::TMemoryStream again(image);
    Cl::ComponentStream::TReader reader(again, 4096);
    reader.ReadSignature();
    try {
        reader.ReadComponent(&timer);
        ADD_FAILURE() << "a timer took a panel's image";
    } catch (const EReadError& e) {
        EXPECT_EQ(L"The stream holds a component of class TStreamPanel, not of TTestTimer", e.Message());
    }
}

TEST_F(ComponentStream, WrongSignaturesAndIllFittingImagesAreReadErrors)
{
    TStreamPanel* original = MakePanel();
    const std::vector<std::uint8_t> image = ComponentToBytes(*original, &Form);
    original->SetName(L"Original");
    const int before = Form.ComponentCount();
    const auto message = [&](std::vector<std::uint8_t> bytes, TComponent* lookupRoot) {
        try {
            delete BytesToComponent(bytes, &Form, lookupRoot);
        } catch (const EReadError& e) {
            EXPECT_EQ(before, Form.ComponentCount());
            return e.Message();
        }
        return std::wstring(L"no error");
    };
    EXPECT_EQ(L"Invalid stream format", message({}, &Form));
    EXPECT_EQ(L"Invalid stream format", message({'T', 'P', 'F'}, &Form));
    std::vector<std::uint8_t> other = image;
    other[3] = '1';
    EXPECT_EQ(L"Invalid stream format", message(other, &Form));
    // Without the form, the event's handler and the referenced component are not found.
    EXPECT_EQ(L"Handler NavClicker not found for the event OnClick of Panel (TStreamPanel)", message(image, nullptr));
    std::vector<std::uint8_t> longer = image;
    longer.push_back(0);
    EXPECT_EQ(L"The stream holds 1 bytes after the component", message(longer, &Form));
    // The owner has a component of that name already.
    original->SetName(L"Panel");
    EXPECT_EQ(L"A component named Panel already exists", message(image, &Form));
}

// Every cut of an image, read into a new component and into an instance: an EReadError, and the
// instance owns what it owned before.
TEST_F(ComponentStream, TruncatedImagesLeaveNothingBehind)
{
    TStreamPanel* original = MakePanel();
    const std::vector<std::uint8_t> image = ComponentToBytes(*original, &Form);
    original->SetName(L"Original");
    const int before = Form.ComponentCount();
    TStreamPanel instance(nullptr);
    auto* kept = new TTestControl(&instance);
    kept->SetName(L"Kept");
    for (std::size_t length = 0; length < image.size(); ++length) {
        const std::vector<std::uint8_t> cut(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(length));
        EXPECT_THROW(BytesToComponent(cut, &Form, &Form), EReadError) << "length " << length;
        EXPECT_EQ(before, Form.ComponentCount()) << "length " << length;

        Cl::Streams::TMemoryStream stream(cut);
        Cl::ComponentStream::TReader reader(stream, 4096);
        reader.SetLookupRoot(&Form);
        EXPECT_THROW(
            {
                reader.ReadSignature();
                reader.ReadComponent(&instance);
            },
            EReadError)
            << "length " << length;
        ASSERT_EQ(1, instance.ComponentCount()) << "length " << length;
        EXPECT_EQ(kept, instance.Components(0));
        EXPECT_TRUE(instance.ComponentState().Empty()) << "length " << length;
    }
}

// Random damage to an image: the read gives a complete component or an EReadError with nothing
// left behind; never a crash, a hang or another exception.
TEST_F(ComponentStream, MutatedImagesGiveAComponentOrAReadError)
{
    TStreamPanel* original = MakePanel();
    const std::vector<std::uint8_t> image = ComponentToBytes(*original, &Form);
    delete original;
    const int before = Form.ComponentCount();
    int readCount = 0;
    int errorCount = 0;
    using enum ByteDamage::TDamage;
    // A byte that means something here: a type, a count, a name's first unit.
    const ByteDamage::TPlan plan{4,
                                 24,
                                 {FlipBit, Erase, DuplicateHere, Truncate, MeaningfulByte, CopyElsewhere},
                                 {0, 1, 2, 4, 7, 9, 10, 11, 13, 14, 18, 19, 0xFF, 'A'}};
    for (unsigned seed = 1; seed <= 3000; ++seed) {
        const std::vector<std::uint8_t> bytes = ByteDamage::Damaged(image, seed, plan);
        try {
            TComponent* read = BytesToComponent(bytes, &Form, &Form);
            ++readCount;
            EXPECT_EQ(before + 1, Form.ComponentCount()) << "seed " << seed;
            EXPECT_TRUE(read->ComponentState().Empty()) << "seed " << seed;
            delete read;
        } catch (const EReadError&) {
            ++errorCount;
            EXPECT_EQ(before, Form.ComponentCount()) << "seed " << seed;
        } catch (const std::exception& e) {
            ADD_FAILURE() << "seed " << seed << ": " << e.what();
        }
    }
    // Both outcomes occur, or the mutations were not testing anything.
    EXPECT_GT(readCount, 20);
    EXPECT_GT(errorCount, 1000);
}

} // namespace
