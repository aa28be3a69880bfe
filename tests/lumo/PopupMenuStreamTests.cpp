// A menu's items streamed: a menu with a submenu and a separator saved as a component image and as
// a form description and read back equal; damaged item data an EReadError that leaves no item
// behind; an item in one list at a time.
#include "Lumo.PopupMenu.h"

#include "ByteDamage.h"
#include "Cl.ComponentStream.h"
#include "Cl.FormReader.h"
#include "Cl.FormWriter.h"
#include "Cl.PngImage.h"
#include "Cl.Streams.h"
#include "ControlTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using namespace ControlTests;
using Cl::Classes::TComponent;
using Cl::Classes::TObject;
using Cl::Streams::TMemoryStream;
using Cl::SysUtils::EReadError;
using Lumo::Classes::FXIconType;
using Lumo::PopupMenu::FXPopupContainer;
using Lumo::PopupMenu::FXPopupItem;
using Lumo::PopupMenu::FXPopupMenu;

namespace {

// A form of its own for the descriptions: it publishes the handler the items bind to.
class TMenuHost : public TComponent {
public:
    explicit TMenuHost(TComponent* AOwner = nullptr) : TComponent(AOwner) {}
    static const Cl::TypInfo::TClassInfo& StaticClassInfo()
    {
        static const Cl::TypInfo::TClassInfo info =
            Cl::TypInfo::TClassInfoBuilder<TMenuHost>(L"TMenuHost", &TComponent::StaticClassInfo())
                .Handler(L"ItemClick", &TMenuHost::ItemClick)
                .Build();
        return info;
    }
    const Cl::TypInfo::TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    void ItemClick(TObject* Sender) { Clicks.push_back(Sender); }
    std::vector<TObject*> Clicks;
};

// The value "Item" of a list, read as a description or an image would read it.
struct TItemData : Cl::Classes::TFiler {
    TReadBinary Read;
    void DefineBinaryProperty(const std::wstring&, TReadBinary ReadData, TWriteBinary, bool) override
    {
        Read = std::move(ReadData);
    }
};

// The tree of a container as text: every item with what streaming keeps, nested items indented.
std::wstring Describe(const FXPopupContainer& Container, int Depth = 0)
{
    std::wstring text;
    for (int i = 0; i < Container.GetMenuItemCount(); ++i) {
        const FXPopupItem* item = Container.GetMenuItem(i);
        const auto* image = item->Image();
        text += std::wstring(static_cast<size_t>(Depth) * 2, L' ') + item->Text() + L" | " + item->ShortCut() + L" | " +
                item->Hint() + L" |" + (item->Enabled() ? L" enabled" : L"") + (item->Checked() ? L" checked" : L"") +
                (item->AutoCheck() ? L" auto" : L"") + (item->RadioItem() ? L" radio" : L"") +
                (item->IsDefault() ? L" default" : L"") + (item->Visible() ? L" visible" : L"") +
                (item->OnClick() ? L" onclick" : L"") + L" | image " +
                std::to_wstring(static_cast<int>(image->IconType())) + L" " + image->SelectSegoe() + L" " +
                std::to_wstring(image->SelectPicture()->Width()) + L"x" +
                std::to_wstring(image->SelectPicture()->Height()) + L"\n";
        text += Describe(*item, Depth + 1);
    }
    return text;
}

// Whatever a container owns is in its list, and the other way round, all the way down: no item
// of a read is left anywhere else.
void ExpectListsAreTheOwnedItems(const FXPopupContainer& Container)
{
    EXPECT_EQ(Container.ComponentCount(), Container.GetMenuItemCount()) << testing::PrintToString(Container.Text());
    for (int i = 0; i < Container.GetMenuItemCount(); ++i) {
        EXPECT_EQ(&Container, Container.GetMenuItem(i)->Owner());
        ExpectListsAreTheOwnedItems(*Container.GetMenuItem(i));
    }
}

class PopupMenuStream : public ControlFixture {
protected:
    void SetUp() override
    {
        ControlFixture::SetUp();
        Lumo::PopupMenu::RegisterClasses();
        Cl::TypInfo::RegisterClass(TMenuHost::StaticClassInfo());
        Host.SetName(L"Host");
        Menu = new FXPopupMenu(&Host);
        Menu->SetName(L"Menu");
    }
    void TearDown() override
    {
        Host.DestroyComponents();
        ControlFixture::TearDown();
    }

    static FXPopupItem* AddItem(FXPopupContainer* Parent, const std::wstring& Text)
    {
        FXPopupItem* item = Parent->Items()->AddNew();
        item->SetText(Text);
        return item;
    }

    // Open, Save (with a shortcut and the handler), a separator, Export with a submenu of a
    // picture item, a checked radio pair and a further submenu, Hidden, Disabled.
    void BuildMenu()
    {
        FXPopupItem* open = AddItem(Menu, L"Open");
        open->Image()->SetTo(FXIconType::SegoeIcon, true);
        open->Image()->SetSelectSegoe(L"\uE8E5");
        open->SetIsDefault(true);
        FXPopupItem* save = AddItem(Menu, L"Save");
        save->SetShortCut(L"Ctrl+S");
        save->SetHint(L"Saves the file");
        save->SetOnClick(std::any_cast<Cl::Classes::TNotifyEvent>(
            TMenuHost::StaticClassInfo().FindMethod(L"ItemClick")->Bind(Host)));
        AddItem(Menu, L"-");
        FXPopupItem* exportItem = AddItem(Menu, L"Export");
        FXPopupItem* picture = AddItem(exportItem, L"As picture");
        std::vector<std::uint8_t> rgba(16 * 12 * 4, 0x80);
        TMemoryStream png(Cl::PngImage::EncodePng(16, 12, rgba));
        picture->Image()->SelectPicture()->LoadFromStream(png);
        picture->Image()->SetTo(FXIconType::Image, true);
        FXPopupItem* light = AddItem(exportItem, L"Light");
        light->SetRadioItem(true);
        light->SetAutoCheck(true);
        FXPopupItem* dark = AddItem(exportItem, L"Dark");
        dark->SetRadioItem(true);
        dark->SetChecked(true);
        FXPopupItem* more = AddItem(exportItem, L"More");
        AddItem(more, L"\u00dcber \u2014 \U0001F600")->SetShortCut(L"F1");
        AddItem(Menu, L"Hidden")->SetVisible(false);
        AddItem(Menu, L"Disabled")->SetEnabled(false);
    }

    std::vector<std::uint8_t> SavedMenu() const
    {
        TMemoryStream stream;
        Menu->SaveToStream(stream);
        return stream.Bytes();
    }

    TMenuHost Host;
    FXPopupMenu* Menu = nullptr;
};

TEST_F(PopupMenuStream, AMenuWithASubmenuAndASeparatorReadsBackEqual)
{
    BuildMenu();
    Menu->SetFlatMenu(true);
    const std::wstring expected = Describe(*Menu);
    const std::vector<std::uint8_t> image = SavedMenu();
    // The copy takes the image's name.
    Menu->SetName(L"Original");
    ASSERT_GT(image.size(), 4u);
    EXPECT_EQ(std::vector<std::uint8_t>({'T', 'P', 'F', '0'}),
              std::vector<std::uint8_t>(image.begin(), image.begin() + 4));

    auto* copy = new FXPopupMenu(&Host);
    TMemoryStream stream(image);
    copy->LoadFromStream(stream);
    EXPECT_EQ(stream.Size(), stream.Position());
    EXPECT_EQ(expected, Describe(*copy));
    EXPECT_TRUE(copy->FlatMenu());
    ExpectListsAreTheOwnedItems(*copy);

    // The nesting, the separator and the pieces that are not text.
    ASSERT_EQ(6, copy->GetMenuItemCount());
    EXPECT_TRUE(copy->GetMenuItem(2)->IsSeparator());
    FXPopupItem* exportItem = copy->GetMenuItem(3);
    ASSERT_EQ(4, exportItem->GetMenuItemCount());
    EXPECT_EQ(exportItem, exportItem->GetMenuItem(0)->Owner());
    EXPECT_EQ(3, exportItem->GetMenuItem(3)->MenuIndex());
    EXPECT_EQ(L"F1", exportItem->GetMenuItem(3)->GetMenuItem(0)->ShortCut());
    EXPECT_EQ(FXIconType::Image, exportItem->GetMenuItem(0)->Image()->IconType());
    EXPECT_EQ(16, exportItem->GetMenuItem(0)->Image()->SelectPicture()->Width());
    EXPECT_TRUE(exportItem->GetMenuItem(2)->Checked());
    EXPECT_FALSE(exportItem->GetMenuItem(1)->Checked());
    // The event bound to the host's handler is bound again.
    ASSERT_TRUE(copy->GetMenuItem(1)->OnClick());
    copy->GetMenuItem(1)->OnClick()(copy->GetMenuItem(1));
    EXPECT_EQ(std::vector<TObject*>{copy->GetMenuItem(1)}, Host.Clicks);

    // Saving the copy gives the same image.
    TMemoryStream again;
    copy->SaveToStream(again);
    EXPECT_EQ(image, again.Bytes());

    // Loading replaces the items the menu had.
    AddItem(copy, L"Stale");
    TMemoryStream third(image);
    copy->LoadFromStream(third);
    EXPECT_EQ(expected, Describe(*copy));
    ExpectListsAreTheOwnedItems(*copy);
}

// The form description keeps the items as the binary value Items.Item and reads them back.
TEST_F(PopupMenuStream, AFormDescriptionCarriesTheItems)
{
    BuildMenu();
    const std::wstring expected = Describe(*Menu);
    const std::wstring text = Cl::FormWriter::WriteComponentText(Host);
    EXPECT_NE(std::wstring::npos, text.find(L"    Items.Item = {\r\n")) << Cl::SysUtils::Utf8FromWide(text);

    TMenuHost other;
    Cl::FormReader::ReadComponentText(text, &other);
    auto* menu = dynamic_cast<FXPopupMenu*>(other.FindComponent(L"Menu"));
    ASSERT_NE(nullptr, menu);
    EXPECT_EQ(expected, Describe(*menu));
    ExpectListsAreTheOwnedItems(*menu);
    menu->GetMenuItem(1)->OnClick()(menu->GetMenuItem(1));
    EXPECT_EQ(std::vector<TObject*>{menu->GetMenuItem(1)}, other.Clicks);
    EXPECT_EQ(text, Cl::FormWriter::WriteComponentText(other));

    // Damaged data in the description fails its line.
    std::wstring damaged = text;
    const size_t property = damaged.find(L"Items.Item = {\r\n");
    const auto line = std::count(damaged.begin(), damaged.begin() + static_cast<std::ptrdiff_t>(property), L'\n') + 1;
    // Past the indentation and the item count, the first item's signature becomes TPF1.
    const size_t signature = damaged.find_first_not_of(L' ', property + 16) + 8;
    ASSERT_EQ(L"54504630", damaged.substr(signature, 8));
    damaged.replace(signature, 8, L"54504631");
    TMenuHost third;
    try {
        Cl::FormReader::ReadComponentText(damaged, &third);
        ADD_FAILURE() << "damaged item data was read";
    } catch (const EReadError& e) {
        EXPECT_EQ(L"Line " + std::to_wstring(line) +
                      L": Invalid value for property Items.Item of Menu (FXPopupMenu): Invalid stream format",
                  e.Message());
    }
    EXPECT_EQ(0, third.ComponentCount());
}

TEST_F(PopupMenuStream, ItemDataThatDoesNotFitIsAReadErrorAndLeavesNoItem)
{
    const auto loadItems = [&](std::vector<std::uint8_t> data) {
        auto* menu = new FXPopupMenu(&Host);
        std::wstring message = L"no error";
        try {
            TItemData find;
            menu->Items()->DefineProperties(find);
            find.Read(data);
            ExpectListsAreTheOwnedItems(*menu);
        } catch (const EReadError& e) {
            message = e.Message();
            EXPECT_EQ(0, menu->GetMenuItemCount());
            EXPECT_EQ(0, menu->ComponentCount());
        }
        delete menu;
        return message;
    };
    const auto count = [](std::int32_t n) {
        std::vector<std::uint8_t> bytes(4);
        std::memcpy(bytes.data(), &n, 4);
        return bytes;
    };
    const auto append = [](std::vector<std::uint8_t> a, const std::vector<std::uint8_t>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    FXPopupItem* item = AddItem(Menu, L"One");
    const std::vector<std::uint8_t> itemImage = Cl::ComponentStream::ComponentToBytes(*item);
    const std::vector<std::uint8_t> menuImage = Cl::ComponentStream::ComponentToBytes(*Menu);

    EXPECT_EQ(L"Stream read error", loadItems({1, 0}));
    EXPECT_EQ(L"A negative item count", loadItems(count(-1)));
    EXPECT_EQ(L"Invalid stream format", loadItems(count(1)));
    EXPECT_EQ(L"Invalid stream format", loadItems(append(append(count(2), itemImage), {'T', 'P'})));
    EXPECT_EQ(L"The item data goes on after its last item", loadItems(append(append(count(1), itemImage), {0})));
    EXPECT_EQ(L"Item 0 is a FXPopupMenu, not a menu item", loadItems(append(count(1), menuImage)));
    EXPECT_EQ(L"no error", loadItems(append(append(count(2), itemImage), itemImage)));
    // Reading replaces what the list had, also after an error.
    auto* full = new FXPopupMenu(&Host);
    AddItem(full, L"Old");
    TItemData find;
    full->Items()->DefineProperties(find);
    find.Read(append(count(1), itemImage));
    ASSERT_EQ(1, full->GetMenuItemCount());
    EXPECT_EQ(L"One", full->GetMenuItem(0)->Text());
    // Whatever the fault, even one in the count itself.
    for (const std::vector<std::uint8_t>& damaged : {count(1), count(-1), std::vector<std::uint8_t>{1, 0}}) {
        find.Read(append(count(1), itemImage));
        ASSERT_EQ(1, full->GetMenuItemCount());
        EXPECT_THROW(find.Read(damaged), EReadError);
        EXPECT_EQ(0, full->GetMenuItemCount());
        EXPECT_EQ(0, full->ComponentCount());
    }
}

// Random damage to a saved menu: loading it gives a complete tree or an EReadError with no item
// left; never a crash or another exception.
TEST_F(PopupMenuStream, MutatedImagesGiveTheItemsOrAReadError)
{
    BuildMenu();
    const std::vector<std::uint8_t> image = SavedMenu();
    int readCount = 0;
    int errorCount = 0;
    using enum ByteDamage::TDamage;
    const ByteDamage::TPlan plan{
        3, 16, {FlipBit, Erase, CopyElsewhere, Truncate, MeaningfulByte}, {0, 1, 2, 4, 7, 9, 10, 18, 0xFF}};
    for (unsigned seed = 1; seed <= 1500; ++seed) {
        const std::vector<std::uint8_t> bytes = ByteDamage::Damaged(image, seed, plan);
        auto* menu = new FXPopupMenu(&Host);
        TMemoryStream stream(bytes);
        try {
            menu->LoadFromStream(stream);
            ++readCount;
            ExpectListsAreTheOwnedItems(*menu);
        } catch (const EReadError&) {
            ++errorCount;
            EXPECT_EQ(0, menu->ComponentCount()) << "seed " << seed;
            EXPECT_EQ(0, menu->GetMenuItemCount()) << "seed " << seed;
            EXPECT_TRUE(menu->ComponentState().Empty()) << "seed " << seed;
        } catch (const std::exception& e) {
            ADD_FAILURE() << "seed " << seed << ": " << e.what();
        }
        delete menu;
        if (HasFailure())
            break;
    }
    EXPECT_GT(readCount, 20);
    EXPECT_GT(errorCount, 500);
}

// An item is in one list at a time: adding it to another takes it out of the first, whose owner
// then neither lists nor frees it; adding it twice keeps one entry.
TEST_F(PopupMenuStream, AddingAnItemOfAnotherListMovesIt)
{
    auto* source = new FXPopupMenu(&Host);
    FXPopupItem* moved = AddItem(source, L"Moved");
    FXPopupItem* stays = AddItem(source, L"Stays");
    FXPopupItem* first = AddItem(Menu, L"First");

    Menu->Items()->Add(moved);
    EXPECT_EQ(Menu, moved->Owner());
    ASSERT_EQ(1, source->GetMenuItemCount());
    EXPECT_EQ(stays, source->GetMenuItem(0));
    EXPECT_EQ(1, moved->MenuIndex());

    // Twice: one entry, moved to the end.
    Menu->Items()->Add(first);
    ASSERT_EQ(2, Menu->GetMenuItemCount());
    EXPECT_EQ(moved, Menu->GetMenuItem(0));
    EXPECT_EQ(first, Menu->GetMenuItem(1));

    // From a submenu to the menu above it.
    FXPopupItem* child = AddItem(first, L"Child");
    Menu->Items()->Add(child);
    EXPECT_EQ(0, first->GetMenuItemCount());
    EXPECT_EQ(Menu, child->Owner());
    EXPECT_EQ(2, child->MenuIndex());

    // The old owner goes and frees what it still lists; the moved item lives on in its new list.
    delete source;
    ASSERT_EQ(3, Menu->GetMenuItemCount());
    EXPECT_EQ(L"Moved", Menu->GetMenuItem(0)->Text());
    ExpectListsAreTheOwnedItems(*Menu);
    Menu->Items()->Clear(true);
    EXPECT_EQ(0, Menu->ComponentCount());
}

} // namespace
