/*
 * Checks the rules a component tree rests on: who owns and frees whom, which names are accepted,
 * how state flags spread, and what the default Assign reports. Ownership is observed through a
 * component that writes its name to a log as it is destroyed, so the log shows the order of
 * destruction.
 */
#include "Cl.Classes.h"

#include <gtest/gtest.h>

using namespace Cl::Classes;
using Cl::SysUtils::EComponentError;
using Cl::SysUtils::EConvertError;

namespace {

// Records its own destruction so the tests can see who freed whom, and in which order.
class TTracked : public TComponent {
public:
    TTracked(TComponent* owner, std::vector<std::wstring>* log, std::wstring name) : TComponent(owner), FLog(log)
    {
        SetName(name);
    }
    // The base part still exists at this point, so the name can be read.
    ~TTracked() override { FLog->push_back(Name()); }

private:
    // Not owned; the log has to outlive every component that writes to it.
    std::vector<std::wstring>* FLog;
};

} // namespace

TEST(Component, OwnerKeepsComponentsInOrderAndFreesThemLastFirst)
{
    std::vector<std::wstring> freed;
    auto* owner = new TTracked(nullptr, &freed, L"Owner");
    auto* a = new TTracked(owner, &freed, L"A");
    auto* b = new TTracked(owner, &freed, L"B");
    auto* c = new TTracked(owner, &freed, L"C");
    ASSERT_EQ(owner->ComponentCount(), 3);
    EXPECT_EQ(a->ComponentIndex(), 0);
    EXPECT_EQ(c->ComponentIndex(), 2);
    // The search ignores case: "b" finds the component named "B".
    EXPECT_EQ(owner->FindComponent(L"b"), b);

    // Moves C to the front and shifts the others back: A, B, C becomes C, A, B.
    c->SetComponentIndex(0);
    EXPECT_EQ(owner->Components(0), c);
    EXPECT_EQ(owner->Components(1), a);

    delete a; // leaves the owner's list
    EXPECT_EQ(owner->ComponentCount(), 2);
    // The list now holds C, B, so freeing from the end takes B before C.
    delete owner;
    // The derived destructor runs before the owned components go; they go last first.
    EXPECT_EQ(freed, (std::vector<std::wstring>{L"A", L"Owner", L"B", L"C"}));
}

TEST(Component, NamesMustBeIdentifiersAndUniquePerOwner)
{
    TComponent owner(nullptr);
    auto* first = new TComponent(&owner);
    first->SetName(L"Button1");
    auto* second = new TComponent(&owner);
    // Differs from the first name only in case, which still counts as a duplicate. The next two
    // fail as identifiers, for a leading digit and for a space.
    EXPECT_THROW(second->SetName(L"button1"), EComponentError);
    EXPECT_THROW(second->SetName(L"1Button"), EComponentError);
    EXPECT_THROW(second->SetName(L"My Button"), EComponentError);
    second->SetName(L"_Button2");
    EXPECT_EQ(second->Name(), L"_Button2");
}

TEST(Component, StateFlagsAndLoaded)
{
    TComponent owner(nullptr);
    auto* child = new TComponent(&owner);
    child->SetReading(true);
    child->SetLoading(true);
    EXPECT_TRUE(child->ComponentState().Contains(TComponentStateItem::csReading));
    child->Loaded();
    EXPECT_FALSE(child->ComponentState().Contains(TComponentStateItem::csLoading));
    // Set on the owner only, yet the child must show it: the flag is passed down to owned
    // components.
    owner.SetDesigning(true);
    EXPECT_TRUE(child->ComponentState().Contains(TComponentStateItem::csDesigning));
}

TEST(Persistent, DefaultAssignNamesBothClasses)
{
    TPersistent a, b;
    try {
        a.Assign(&b);
        // FAIL returns from the test and does not throw, so the catch below sees only the error of
        // Assign.
        FAIL() << "no error";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), L"Cannot assign a TPersistent to a TPersistent");
    }
    try {
        a.Assign(nullptr);
        FAIL() << "no error";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), L"Cannot assign a nil to a TPersistent");
    }
}
