/*
 * Walks an object's properties for writing and supplies the lookups and clean-up that reading
 * needs. TPropertyWriter sends each property by its kind to the virtual methods of a format;
 * Properties and ObjectProperty call each other for nested objects, with a depth count that ends
 * cycles. Binary values are found by running DefineProperties against small filers that only
 * record what is offered. For reading, a snapshot from OwnedComponents lets FreeAddedComponents
 * undo a failed read, and TFixupList keeps references until they can be resolved or are overtaken.
 */
#include "Cl.Filer.h"

#include <windows.h>

#include <algorithm>
#include <utility>

namespace Cl::Filer {

using Classes::TPersistent;
using TypInfo::TTypeKind;

namespace {

// Finds one binary value that an object defines.
class TBinaryLookup : public TFiler {
public:
    TBinaryLookup(std::wstring_view name, TComponent* root) : FName(name), FRoot(root) {}
    void DefineBinaryProperty(const std::wstring& Name, TReadBinary ReadData, TWriteBinary, bool) override
    {
        // The first reader found under the name is kept; later definitions of the same name are
        // ignored.
        if (!FRead && SameText(Name, FName))
            FRead = std::move(ReadData);
    }
    TComponent* LookupRoot() const override { return FRoot; }
    // Moves the reader out, so it is meant to be called once, after DefineProperties has run.
    TReadBinary TakeFound() { return std::move(FRead); }

private:
    std::wstring FName;
    TComponent* FRoot;
    TReadBinary FRead;
};

// Collects the binary values an object defines and has data for.
class TBinaryCollector : public TFiler {
public:
    explicit TBinaryCollector(const TComponent* root) : FRoot(root) {}
    struct TEntry {
        std::wstring Name;
        TWriteBinary Write;
    };
    void DefineBinaryProperty(const std::wstring& Name, TReadBinary, TWriteBinary WriteData, bool HasData) override
    {
        // Only the writer is stored. The bytes are produced later, when the walk calls it.
        if (HasData)
            FEntries.push_back({Name, std::move(WriteData)});
    }
    TComponent* LookupRoot() const override { return const_cast<TComponent*>(FRoot); }
    const std::vector<TEntry>& Entries() const { return FEntries; }

private:
    const TComponent* FRoot;
    std::vector<TEntry> FEntries;
};

} // namespace

bool SameText(std::wstring_view a, std::wstring_view b)
{
    // The lengths are passed because a string view need not end in a null character.
    return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()), TRUE) ==
           CSTR_EQUAL;
}

// DefineProperties offers all of the object's binary values and the lookup keeps the matching one.
// Nothing is read here; running the reader is up to the caller.
TFiler::TReadBinary FindBinaryProperty(TObject& Object, std::wstring_view Name, TComponent* Root)
{
    auto* persistent = dynamic_cast<TPersistent*>(&Object);
    if (!persistent)
        return {};
    TBinaryLookup lookup(Name, Root);
    persistent->DefineProperties(lookup);
    return lookup.TakeFound();
}

std::vector<std::wstring> SetElementNames(const TPropInfo& Prop, std::uint64_t Bits)
{
    std::vector<std::wstring> names;
    // Bit i stands for ordinal i. Bits 5 (binary 101) without an enumeration type gives "0" and
    // "2". The 1 must be 64 bits wide for shifts beyond bit 31.
    for (int i = 0; i < 64; ++i)
        if (Bits & (std::uint64_t{1} << i))
            names.push_back(Prop.EnumType ? TypInfo::GetEnumName(*Prop.EnumType, i) : std::to_wstring(i));
    return names;
}

void ReplaceStrings(Strings::TStrings& Strings, const std::vector<std::wstring>& Lines)
{
    Strings.BeginUpdate();
    try {
        Strings.Clear();
        for (const std::wstring& line : Lines)
            Strings.Add(line);
    } catch (...) {
        // The update has to be closed on failure too, or BeginUpdate stays unmatched. The old
        // lines are gone by then, and those added so far remain.
        Strings.EndUpdate();
        throw;
    }
    Strings.EndUpdate();
}

// ---- writing ---------------------------------------------------------------------------------------

bool TPropertyWriter::IsNamedComponent(const TObject* object, std::wstring& name) const
{
    auto* component = dynamic_cast<const TComponent*>(object);
    if (!component || component->Name().empty())
        return false;
    const bool known = component == &FTop || component->Owner() == &FTop ||
                       (FRoot && (component == FRoot || component->Owner() == FRoot));
    if (known)
        name = component->Name();
    return known;
}

void TPropertyWriter::Properties(const TObject& object, const std::wstring& prefix, int depth)
{
    const bool isComponent = dynamic_cast<const TComponent*>(&object) != nullptr;
    for (const TPropInfo* prop : object.ClassInfo().Properties()) {
        // Name is skipped only for a component at the top of the walk; with a prefix, as in
        // Font.Name, it is an ordinary property and is written.
        if (!prop->IsReadable() || (isComponent && prefix.empty() && prop->Name == L"Name"))
            continue;
        const std::wstring name = prefix + prop->Name;
        const TPropValue value = TypInfo::GetPropValue(object, *prop);
        switch (prop->Kind) {
        case TTypeKind::tkClass:
            // Passed on without a check for writability: a read-only property may still hold a
            // sub-object whose own properties can be set.
            ObjectProperty(std::get<TObject*>(value), *prop, name, depth);
            break;
        case TTypeKind::tkMethod: {
            if (!prop->IsWritable() || !FRoot)
                break;
            // Turns the bound event back into the name of a handler of the root; an empty name
            // means it is not one of them.
            const std::wstring handler = FRoot->ClassInfo().MethodName(*FRoot, std::get<std::any>(value));
            if (!handler.empty())
                WriteIdent(name, handler);
            break;
        }
        case TTypeKind::tkRecord:
        case TTypeKind::tkUnknown:
            break;
        default:
            if (prop->IsWritable() && TypInfo::IsStoredProp(object, *prop))
                WriteSimple(*prop, value, name);
            break;
        }
    }
    // Binary values follow all the published properties and carry the same prefix, so Data inside
    // Picture becomes Picture.Data.
    if (auto* persistent = dynamic_cast<const TPersistent*>(&object)) {
        TBinaryCollector collector(FRoot);
        // Defining properties only describes them; the object stays as it is.
        const_cast<TPersistent*>(persistent)->DefineProperties(collector);
        for (const auto& entry : collector.Entries())
            WriteBinary(prefix + entry.Name, entry.Write());
    }
}

void TPropertyWriter::ObjectProperty(const TObject* object, const TPropInfo& prop, const std::wstring& name, int depth)
{
    if (!object)
        return;
    std::wstring reference;
    // References must be handled before anything else, or a component pointed to would be written
    // out as if it were a sub-object.
    if (IsNamedComponent(object, reference)) {
        if (prop.IsWritable())
            WriteIdent(name, reference);
        return;
    }
    if (dynamic_cast<const TComponent*>(object))
        return; // a component of another root: nothing the format can name
    if (auto* strings = dynamic_cast<const Strings::TStrings*>(object)) {
        if (strings->Count() > 0)
            WriteStrings(name, *strings);
        return;
    }
    if (auto* collection = dynamic_cast<const Collections::TCollection*>(object)) {
        // The walk starts at depth 0 and goes down to 16. An object at depth 16 still writes its
        // simple properties, references and string lists, but no collections or sub-objects.
        if (collection->Count() == 0 || depth >= MaxWriteDepth)
            return;
        BeginCollection(name);
        for (int i = 0; i < collection->Count(); ++i) {
            BeginItem();
            // Names start afresh inside an item, with no prefix from the collection, while the
            // depth goes on counting.
            Properties(*collection->Items(i), L"", depth + 1);
            EndItem(i + 1 == collection->Count());
        }
        EndCollection();
        return;
    }
    if (depth < MaxWriteDepth)
        Properties(*object, name + L".", depth + 1);
}

// ---- reading ---------------------------------------------------------------------------------------

std::vector<TComponent*> OwnedComponents(const TComponent& Owner)
{
    // Plain pointers in the owner's order; the list owns nothing and does not follow later
    // changes.
    std::vector<TComponent*> components;
    for (int i = 0; i < Owner.ComponentCount(); ++i)
        components.push_back(Owner.Components(i));
    return components;
}

void FreeAddedComponents(TComponent& Owner, const std::vector<TComponent*>& Before,
                         const std::function<bool(const TComponent*)>& Created)
{
    // Freeing one component may free others (a control its children, a component what it
    // created in turn): the list is looked at afresh each time.
    for (;;) {
        TComponent* added = nullptr;
        // Searches from the end, so the newest goes first: with A and B in Before and A, B, C, D
        // owned now, D is freed and then C, if it still exists. The loop ends only if a deleted
        // component leaves Owner's list.
        for (int i = Owner.ComponentCount() - 1; i >= 0 && !added; --i) {
            TComponent* component = Owner.Components(i);
            // Pointers in Before are compared but never followed, since those components may have
            // been freed meanwhile.
            if ((Created && Created(component)) || std::find(Before.begin(), Before.end(), component) == Before.end())
                added = component;
        }
        if (!added)
            break;
        delete added;
    }
}

void TFixupList::Forget(const TObject& Instance, const TPropInfo& Prop)
{
    // Instance and property are matched by address, so the caller must pass the very descriptor
    // stored in the fixup.
    std::erase_if(FFixups, [&](const TFixup& fixup) { return fixup.Instance == &Instance && fixup.Prop == &Prop; });
}

// Call this while the items still exist, as it reads them from the collection. A fixup goes when
// any of its holders is leaving, so one deep in a nested collection is dropped along with the
// outer item listed among its holders.
void TFixupList::ForgetItemsOf(const Collections::TCollection& Collection)
{
    std::vector<const TObject*> leaving;
    for (int i = 0; i < Collection.Count(); ++i)
        leaving.push_back(Collection.Items(i));
    std::erase_if(FFixups, [&](const TFixup& fixup) {
        return std::any_of(fixup.Holders.begin(), fixup.Holders.end(), [&](const TObject* holder) {
            return std::find(leaving.begin(), leaving.end(), holder) != leaving.end();
        });
    });
}

} // namespace Cl::Filer
