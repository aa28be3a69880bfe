/*
 * Builds the type information through which the reader finds classes, properties and handlers by
 * name, and holds the fixture methods that do more than store a value. Each StaticClassInfo makes
 * its table on the first call, linked to the table of its base class, and returns that same object
 * from then on. RegisterTestClasses makes three of the classes available to descriptions.
 * SetParentComponent, SetCaption and Loaded note the circumstances of their call, from which a
 * test can tell in what order the reader worked.
 */
#include "FormReaderFixtures.h"

namespace FormTest {

using Cl::Classes::TComponentStateItem;
using Cl::TypInfo::TClassInfoBuilder;
using Cl::TypInfo::TEnumInfo;

namespace {
// The names stand in the order of the TAlign enumerators, from alNone at 0 to alClient at 5.
// Position is all that ties a name to its value, so a new enumerator needs its name at the same
// place here.
const TEnumInfo AlignInfo{L"TAlign", {L"alNone", L"alTop", L"alBottom", L"alLeft", L"alRight", L"alClient"}};
const TEnumInfo AnchorInfo{L"TAnchorKind", {L"akLeft", L"akTop", L"akRight", L"akBottom"}};
const TEnumInfo FontStyleInfo{L"TFontStyle", {L"fsBold", L"fsItalic", L"fsUnderline"}};
} // namespace

std::vector<std::wstring>& LoadedOrder()
{
    // Created on first use and handed out as a changeable reference, so that tests can clear it.
    static std::vector<std::wstring> order;
    return order;
}

void RegisterTestClasses()
{
    // The forms are left out because they serve as roots. Fonts, fills and shadows are left out
    // because a control creates them itself and a description reaches them through a property.
    Cl::TypInfo::RegisterClass(TTestControl::StaticClassInfo());
    Cl::TypInfo::RegisterClass(TTestTimer::StaticClassInfo());
    Cl::TypInfo::RegisterClass(TFailingLoad::StaticClassInfo());
}

const TClassInfo& TShadow::StaticClassInfo()
{
    static const TClassInfo info = TClassInfoBuilder<TShadow>(L"TShadow", &TPersistent::StaticClassInfo())
                                       .Integer(L"Offset", &TShadow::Offset, &TShadow::SetOffset, 0)
                                       .Build();
    return info;
}

const TClassInfo& TTestFont::StaticClassInfo()
{
    using C = TTestFont;
    // The last argument of Name, Height and Style is the default, the same value a new font starts
    // with in the header. The two have to be changed together.
    static const TClassInfo info = TClassInfoBuilder<C>(L"TTestFont", &TPersistent::StaticClassInfo())
                                       .String(L"Name", &C::Name, &C::SetName, std::wstring(L"Tahoma"))
                                       .Integer(L"Height", &C::Height, &C::SetHeight, -12)
                                       .SetOf(L"Style", FontStyleInfo, &C::Style, &C::SetStyle, TFontStyles{})
                                       .Class(L"Shadow", TShadow::StaticClassInfo(), &C::Shadow, &C::SetShadow)
                                       .Build();
    return info;
}

const TClassInfo& TFill::StaticClassInfo()
{
    static const TClassInfo info = TClassInfoBuilder<TFill>(L"TFill", &TPersistent::StaticClassInfo())
                                       .Integer(L"Horizontal", &TFill::Horizontal, &TFill::SetHorizontal, 0)
                                       .Integer(L"Vertical", &TFill::Vertical, &TFill::SetVertical, 0)
                                       .Build();
    return info;
}

const TClassInfo& TCaptionButton::StaticClassInfo()
{
    using C = TCaptionButton;
    // Not marked Creatable: a button comes into being as an item of a collection, written between
    // < and >, and not as an object with a class name.
    static const TClassInfo info = TClassInfoBuilder<C>(L"TCaptionButton", &TCollectionItem::StaticClassInfo())
                                       .String(L"Caption", &C::Caption, &C::SetCaption, std::wstring())
                                       .Integer(L"Width", &C::Width, &C::SetWidth, 30)
                                       .Class(L"Target", TComponent::StaticClassInfo(), &C::Target, &C::SetTarget)
                                       .Method(L"OnClick", &C::OnClick, &C::SetOnClick)
                                       .Build();
    return info;
}

TTestControl::TTestControl(TComponent* AOwner) : TComponent(AOwner) {}

TTestControl::~TTestControl()
{
    // Both directions of the link are cut, so parent and child can be destroyed in either order
    // without leaving a dangling pointer. Children are only detached here, not deleted; freeing
    // them is up to their owner.
    for (TTestControl* child : FChildren)
        child->FParent = nullptr;
    if (FParent)
        std::erase(FParent->FChildren, this);
}

const TClassInfo& TTestControl::StaticClassInfo()
{
    using C = TTestControl;
    // Two entries are there to be refused. ChildCount has no setter, which makes it read-only, and
    // Position is a record, which the reader does not take from a description.
    static const TClassInfo info =
        TClassInfoBuilder<C>(L"TTestControl", &TComponent::StaticClassInfo())
            .Integer(L"Left", &C::Left, &C::SetLeft, 0)
            .Integer(L"Width", &C::Width, &C::SetWidth, 0)
            .Integer(L"Color", &C::Color, &C::SetColor, 0)
            .Number(L"Big", &C::Big, &C::SetBig, std::int64_t{0})
            .Float(L"Opacity", &C::Opacity, &C::SetOpacity, 1.0f)
            .Float(L"Scale", &C::Scale, &C::SetScale, 1.0)
            .Enumeration(L"Align", AlignInfo, &C::Align, &C::SetAlign, TAlign::alNone)
            .Boolean(L"Visible", &C::Visible, &C::SetVisible, true)
            .String(L"Caption", &C::Caption, &C::SetCaption, std::wstring())
            .SetOf(L"Anchors", AnchorInfo, &C::Anchors, &C::SetAnchors,
                   TAnchors{TAnchorKind::akLeft, TAnchorKind::akTop})
            .Class(L"Font", TTestFont::StaticClassInfo(), &C::Font, &C::SetFont)
            .Class(L"MarginsFill", TFill::StaticClassInfo(), &C::MarginsFill, &C::SetMarginsFill)
            .Class(L"Picture", Cl::Graphics::TPicture::StaticClassInfo(), &C::Picture, &C::SetPicture)
            .Class(L"Lines", Cl::Strings::TStrings::StaticClassInfo(), &C::Lines, &C::SetLines)
            .Class(L"Buttons", Cl::Collections::TCollection::StaticClassInfo(), &C::Buttons, &C::SetButtons)
            .Class(L"Buddy", TComponent::StaticClassInfo(), &C::Buddy, &C::SetBuddy)
            .Record(L"Position", &C::Position, &C::SetPosition)
            .Integer(L"ChildCount", &C::ChildCount, nullptr)
            .Method(L"OnClick", &C::OnClick, &C::SetOnClick)
            .Method(L"OnResize", &C::OnResize, &C::SetOnResize)
            .Creatable()
            .Build();
    return info;
}

void TTestControl::SetParentComponent(TComponent* Value)
{
    // Noted before anything else, so that a test can tell whether the name was set ahead of the
    // parent.
    NameAtParent = Name();
    // Null, or a component that is not a TTestControl, gives a null parent, and no list of
    // children is touched.
    FParent = dynamic_cast<TTestControl*>(Value);
    if (FParent)
        FParent->FChildren.push_back(this);
}

void TTestControl::SetCaption(const std::wstring& value)
{
    // The state during the assignment tells a test whether the caption came from a read or from
    // ordinary code.
    StateAtCaption = ComponentState();
    FCaption = value;
}

void TTestControl::Loaded()
{
    // The notes are taken before the inherited Loaded runs, since that may change the state.
    // BuddyInLoaded shows whether references were already resolved at this point.
    StateInLoaded = ComponentState();
    BuddyInLoaded = FBuddy;
    ++LoadedCalls;
    LoadedOrder().push_back(Name());
    TComponent::Loaded();
}

const TClassInfo& TTestTimer::StaticClassInfo()
{
    using C = TTestTimer;
    static const TClassInfo info = TClassInfoBuilder<C>(L"TTestTimer", &TComponent::StaticClassInfo())
                                       .Integer(L"Interval", &C::Interval, &C::SetInterval, 1000)
                                       .Boolean(L"Enabled", &C::Enabled, &C::SetEnabled, true)
                                       .Method(L"OnTimer", &C::OnTimer, &C::SetOnTimer)
                                       .Creatable()
                                       .Build();
    return info;
}

void TTestTimer::Loaded()
{
    // Timers add their names as well, otherwise the count of loaded components would fall short
    // for a form that contains one.
    LoadedOrder().push_back(Name());
    TComponent::Loaded();
}

const TClassInfo& TTestForm::StaticClassInfo()
{
    using C = TTestForm;
    // FormResize takes a second parameter, so it has another type than the two notify handlers and
    // does not fit OnClick. Without Creatable, the form cannot be nested in a description.
    static const TClassInfo info = TClassInfoBuilder<C>(L"TTestForm", &TTestControl::StaticClassInfo())
                                       .Handler(L"NavClicker", &C::NavClicker)
                                       .Handler<TNotifyEvent>(L"TimerTick", &C::TimerTick)
                                       .Handler(L"FormResize", &C::FormResize)
                                       .Build();
    return info;
}

const TClassInfo& TTestChildForm::StaticClassInfo()
{
    static const TClassInfo info = TClassInfoBuilder<TTestChildForm>(L"TTestChildForm", &TTestForm::StaticClassInfo())
                                       .Handler(L"ExtraClick", &TTestChildForm::ExtraClick)
                                       .Build();
    return info;
}

const TClassInfo& TFailingLoad::StaticClassInfo()
{
    // Creatable is what lets a description name the class; it publishes no properties of its own.
    static const TClassInfo info =
        TClassInfoBuilder<TFailingLoad>(L"TFailingLoad", &TComponent::StaticClassInfo()).Creatable().Build();
    return info;
}

void TFailingLoad::Loaded()
{
    // The inherited part finishes first, so the exception strikes a component that is otherwise
    // loaded. Its name does not get into LoadedOrder.
    TComponent::Loaded();
    throw Cl::SysUtils::EInvalidOperation(L"Cannot load " + Name());
}

} // namespace FormTest
