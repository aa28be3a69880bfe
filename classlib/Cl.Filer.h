#pragma once
// What the two ways of streaming components share: the text form description (Cl.FormReader.h,
// Cl.FormWriter.h) and the binary component image (Cl.ComponentStream.h). Both write the same
// properties of an object in the same order, walked here once; both read the values classes
// define (TPersistent::DefineProperties) and the component references the same way. Each format
// keeps its own syntax and its own error messages.

#include "Cl.Classes.h"
#include "Cl.Collections.h"
#include "Cl.Strings.h"
#include "Cl.TypInfo.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Cl::Filer {

using Classes::TComponent;
using Classes::TFiler;
using Classes::TObject;
using TypInfo::TPropInfo;
using TypInfo::TPropValue;

// Sub-objects of sub-objects this deep are not written: a cycle of references must end somewhere.
// An image's children nested deeper than this are not written either.
constexpr int MaxWriteDepth = 16;

// Class, component, property and handler names compare without regard to letter case, of any
// letter (ordinal upper case).
bool SameText(std::wstring_view a, std::wstring_view b);

// The reader of the binary value of that name that Object defines, or an empty function when it
// defines none (or is no TPersistent). Root is the lookup root its filer answers.
TFiler::TReadBinary FindBinaryProperty(TObject& Object, std::wstring_view Name, TComponent* Root);

// The names of the elements whose bits are set, lowest first; a set without an enumeration type
// names them by number.
std::vector<std::wstring> SetElementNames(const TPropInfo& Prop, std::uint64_t Bits);

// The bits of a set property's elements by name. Invalid(name) is called for a name that is no
// element of the set and must throw.
template <class F> std::uint64_t SetBits(const TPropInfo& Prop, const std::vector<std::wstring>& Names, F&& Invalid)
{
    std::uint64_t bits = 0;
    for (const std::wstring& element : Names) {
        const int ordinal = Prop.EnumType ? TypInfo::GetEnumValue(*Prop.EnumType, element) : -1;
        if (ordinal < 0 || ordinal >= 64)
            Invalid(element);
        bits |= std::uint64_t{1} << ordinal;
    }
    return bits;
}

// Replaces the lines of Strings with Lines in one update.
void ReplaceStrings(Strings::TStrings& Strings, const std::vector<std::wstring>& Lines);

// Walks the properties a format writes for an object: published, readable and writable ones that
// IsStoredProp keeps; references to components by name; events bound to a handler of the root by
// the handler's name (other events cannot be written and are left out); sub-objects by their own
// properties (Font.Name), string lists and collections when not empty, and the binary values that
// classes define (Picture.Data). Record properties are left out. A format says how each is
// written.
class TPropertyWriter {
public:
    // Components are named when they are Top or one of its components, or Root or one of its
    // components; events are named by Root's published handlers, and not written without a Root.
    TPropertyWriter(const TComponent& Top, const TComponent* Root) : FTop(Top), FRoot(Root) {}
    TPropertyWriter(const TPropertyWriter&) = delete;
    TPropertyWriter& operator=(const TPropertyWriter&) = delete;
    virtual ~TPropertyWriter() = default;

    // The properties of Object, a component's Name excepted (a format writes it with the
    // component).
    void WriteProperties(const TObject& Object) { Properties(Object, L"", 0); }

protected:
    const TComponent* Root() const { return FRoot; }

    // A property of a simple kind (integer, float, enumeration, Boolean, string, set).
    virtual void WriteSimple(const TPropInfo& Prop, const TPropValue& Value, const std::wstring& Name) = 0;
    // A handler's name for an event, or a component's name for a reference.
    virtual void WriteIdent(const std::wstring& Name, const std::wstring& Ident) = 0;
    // A string list with at least one line.
    virtual void WriteStrings(const std::wstring& Name, const Strings::TStrings& Strings) = 0;
    // A collection with at least one item: BeginCollection, then each item's properties between
    // BeginItem and EndItem (Last for the last item), then EndCollection.
    virtual void BeginCollection(const std::wstring& Name) = 0;
    virtual void BeginItem() = 0;
    virtual void EndItem(bool Last) = 0;
    virtual void EndCollection() = 0;
    virtual void WriteBinary(const std::wstring& Name, const std::vector<std::uint8_t>& Bytes) = 0;

private:
    void Properties(const TObject& object, const std::wstring& prefix, int depth);
    void ObjectProperty(const TObject* object, const TPropInfo& prop, const std::wstring& name, int depth);
    bool IsNamedComponent(const TObject* object, std::wstring& name) const;

    const TComponent& FTop;
    const TComponent* FRoot;
};

// The components Owner owns, to tell afterwards which a failed read added.
std::vector<TComponent*> OwnedComponents(const TComponent& Owner);
// Frees, last first, every component of Owner that is not in Before or that Created answers true
// for (a component the read made, even where it took the address of one in Before).
void FreeAddedComponents(TComponent& Owner, const std::vector<TComponent*>& Before,
                         const std::function<bool(const TComponent*)>& Created = {});

// A reference to a component by name, set once every component of the read exists.
struct TFixup {
    TObject* Instance;
    const TPropInfo* Prop;
    std::wstring Target;
    std::wstring Where;                  // the property's full name, for errors
    std::vector<const TObject*> Holders; // collection items the instance lives in
    int Line = 0;                        // of a description; an image has none
};

class TFixupList {
public:
    void Add(TFixup Fixup) { FFixups.push_back(std::move(Fixup)); }
    // The last value given for a property wins, also over a reference still to be resolved.
    void Forget(const TObject& Instance, const TPropInfo& Prop);
    // References not yet resolved inside items about to go would point at freed items.
    void ForgetItemsOf(const Collections::TCollection& Collection);
    const std::vector<TFixup>& Fixups() const { return FFixups; }
    void Clear() { FFixups.clear(); }

private:
    std::vector<TFixup> FFixups;
};

} // namespace Cl::Filer
