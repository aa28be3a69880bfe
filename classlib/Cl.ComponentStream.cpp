#include "Cl.ComponentStream.h"

#include "Cl.Collections.h"
#include "Cl.Filer.h"
#include "Cl.Strings.h"
#include "Cl.TypInfo.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

namespace Cl::ComponentStream {

using Classes::TObject;
using Collections::TCollection;
using Collections::TCollectionItem;
using Filer::SameText;
using Strings::TStrings;
using SysUtils::EReadError;
using TypInfo::TClassInfo;
using TypInfo::TPropInfo;
using TypInfo::TPropValue;
using TypInfo::TTypeKind;

namespace {

// Deeper nesting (children, nested images, collections in collections) than any real component
// has; it keeps a damaged image from exhausting the stack.
constexpr int MaxReadDepth = 64;
// Long strings and binary values are read in pieces of this many units, so that a damaged count
// fails on the missing bytes instead of allocating memory for them.
constexpr std::size_t ReadChunk = 4096;

thread_local int ReadDepth = 0;
// Every component the reads in progress on this thread created, nested reads included: a failed
// read into a given instance frees those of them the instance owns, also where a read freed one
// and a later one took its address.
thread_local std::vector<TComponent*> ReadCreated;

class TDepthGuard {
public:
    TDepthGuard()
    {
        if (ReadDepth >= MaxReadDepth)
            throw EReadError(L"The component image is nested too deeply");
        ++ReadDepth;
    }
    TDepthGuard(const TDepthGuard&) = delete;
    TDepthGuard& operator=(const TDepthGuard&) = delete;
    ~TDepthGuard() { --ReadDepth; }
};

} // namespace

// ---- writing ---------------------------------------------------------------------------------------

class TWriter::TImpl : Filer::TPropertyWriter {
public:
    TImpl(TWriter& writer, const TComponent& top) : TPropertyWriter(top, writer.FLookupRoot), W(writer) {}

    void Component(const TComponent& component, int depth)
    {
        if (depth > Filer::MaxWriteDepth)
            throw SysUtils::EStreamError(L"Components nested too deeply to write");
        Name(component.ClassName());
        Name(component.Name());
        WriteProperties(component);
        End();
        component.GetChildren([&](TComponent* child) { Component(*child, depth + 1); },
                              const_cast<TComponent*>(W.FLookupRoot));
        End();
    }

private:
    void Bytes(const void* data, std::size_t count)
    {
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        W.FBuffer.insert(W.FBuffer.end(), bytes, bytes + count);
        if (W.FBuffer.size() >= W.FBufSize)
            W.FlushBuffer();
    }
    void Type(TValueType type) { Bytes(&type, 1); }
    template <class N> void Number(N value) { Bytes(&value, sizeof value); }
    void Count(std::size_t count)
    {
        if (count > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
            throw SysUtils::EStreamError(L"A value too large to write");
        Number(static_cast<std::int32_t>(count));
    }
    void Name(std::wstring_view text)
    {
        Count(text.size());
        Bytes(text.data(), text.size() * sizeof(wchar_t));
    }
    void End() { Number(std::int32_t{0}); }
    void Text(TValueType type, std::wstring_view text)
    {
        Type(type);
        Name(text);
    }

    void Integer(std::int64_t value)
    {
        if (value >= INT8_MIN && value <= INT8_MAX) {
            Type(TValueType::vaInt8);
            Number(static_cast<std::int8_t>(value));
        } else if (value >= INT16_MIN && value <= INT16_MAX) {
            Type(TValueType::vaInt16);
            Number(static_cast<std::int16_t>(value));
        } else if (value >= INT32_MIN && value <= INT32_MAX) {
            Type(TValueType::vaInt32);
            Number(static_cast<std::int32_t>(value));
        } else {
            Type(TValueType::vaInt64);
            Number(value);
        }
    }

    void WriteSimple(const TPropInfo& prop, const TPropValue& value, const std::wstring& name) override
    {
        switch (prop.Kind) {
        case TTypeKind::tkInteger:
            Name(name);
            Integer(std::get<std::int32_t>(value));
            return;
        case TTypeKind::tkInt64:
            Name(name);
            Integer(std::get<std::int64_t>(value));
            return;
        case TTypeKind::tkFloat:
            Name(name);
            if (prop.SinglePrecision) {
                Type(TValueType::vaSingle);
                Number(static_cast<float>(std::get<double>(value)));
            } else {
                Type(TValueType::vaDouble);
                Number(std::get<double>(value));
            }
            return;
        case TTypeKind::tkEnumeration: {
            const std::wstring text =
                prop.EnumType ? TypInfo::GetEnumName(*prop.EnumType, std::get<std::int32_t>(value)) : L"";
            if (text.empty())
                return;
            Name(name);
            Text(TValueType::vaIdent, text);
            return;
        }
        case TTypeKind::tkBoolean:
            Name(name);
            Type(std::get<bool>(value) ? TValueType::vaTrue : TValueType::vaFalse);
            return;
        case TTypeKind::tkString:
            Name(name);
            Text(TValueType::vaWString, std::get<std::wstring>(value));
            return;
        case TTypeKind::tkSet:
            Name(name);
            Type(TValueType::vaSet);
            for (const std::wstring& element : Filer::SetElementNames(prop, std::get<std::uint64_t>(value)))
                Name(element);
            End();
            return;
        default:
            return;
        }
    }

    void WriteIdent(const std::wstring& name, const std::wstring& ident) override
    {
        Name(name);
        Text(TValueType::vaIdent, ident);
    }

    void WriteStrings(const std::wstring& name, const TStrings& strings) override
    {
        Name(name);
        Type(TValueType::vaList);
        for (int i = 0; i < strings.Count(); ++i)
            Text(TValueType::vaWString, strings.Strings(i));
        Type(TValueType::vaNull);
    }

    void BeginCollection(const std::wstring& name) override
    {
        Name(name);
        Type(TValueType::vaCollection);
    }
    void BeginItem() override { Type(TValueType::vaList); }
    void EndItem(bool) override { End(); }
    void EndCollection() override { Type(TValueType::vaNull); }

    void WriteBinary(const std::wstring& name, const std::vector<std::uint8_t>& bytes) override
    {
        Name(name);
        Type(TValueType::vaBinary);
        Count(bytes.size());
        Bytes(bytes.data(), bytes.size());
    }

    TWriter& W;
};

TWriter::TWriter(TStream& Stream, std::size_t BufSize) : FStream(Stream), FBufSize(std::max<std::size_t>(BufSize, 1))
{
    FBuffer.reserve(FBufSize);
}

TWriter::~TWriter()
{
    try {
        FlushBuffer();
    } catch (...) {
        // Nothing can report it from here; WriteComponent flushes, and so do careful callers.
    }
}

void TWriter::WriteSignature()
{
    FBuffer.insert(FBuffer.end(), std::begin(FilerSignature), std::end(FilerSignature));
}

void TWriter::WriteComponent(const TComponent& Component)
{
    TImpl(*this, Component).Component(Component, 0);
    FlushBuffer();
}

void TWriter::FlushBuffer()
{
    if (FBuffer.empty())
        return;
    std::vector<std::uint8_t> pending;
    pending.swap(FBuffer);
    FBuffer.reserve(FBufSize);
    FStream.WriteBuffer(pending.data(), pending.size());
}

// ---- reading ---------------------------------------------------------------------------------------

namespace {

// A value may hold collection items, whose properties hold values again: the property is a
// type of its own, declared before the value and defined after it, so that no library template
// (std::pair's traits) is asked about the value while it is still incomplete.
struct TProperty;
using TPropertyList = std::vector<TProperty>;

struct TValue {
    TValueType Type = TValueType::vaNull;
    std::int64_t Integer = 0;
    double Float = 0;
    std::wstring Text;                // vaWString, vaIdent
    std::vector<std::wstring> Names;  // vaSet, vaList
    std::vector<TPropertyList> Items; // vaCollection
    std::vector<std::uint8_t> Bytes;  // vaBinary
};

struct TProperty {
    std::wstring Path;
    TValue Value;
};

std::wstring TypeName(TValueType type)
{
    switch (type) {
    case TValueType::vaInt8:
    case TValueType::vaInt16:
    case TValueType::vaInt32:
    case TValueType::vaInt64:
        return L"an integer";
    case TValueType::vaDouble:
    case TValueType::vaSingle:
        return L"a number";
    case TValueType::vaWString:
        return L"a string";
    case TValueType::vaIdent:
        return L"an identifier";
    case TValueType::vaFalse:
    case TValueType::vaTrue:
        return L"a Boolean";
    case TValueType::vaNil:
        return L"nil";
    case TValueType::vaSet:
        return L"a set";
    case TValueType::vaList:
        return L"a list of strings";
    case TValueType::vaCollection:
        return L"a collection";
    case TValueType::vaBinary:
        return L"binary data";
    case TValueType::vaNull:
        break;
    }
    return L"nothing";
}

} // namespace

class TReader::TImpl {
public:
    explicit TImpl(TReader& reader) : R(reader) {}

    TComponent* ReadTop(TComponent* instance)
    {
        TDepthGuard depth;
        const std::wstring className = ReadName();
        if (className.empty())
            throw EReadError(L"A component expected in the stream");
        const std::wstring name = ReadName();
        const std::size_t createdMark = ReadCreated.size();
        std::vector<TComponent*> before;
        if (instance) {
            CheckClass(*instance, className);
            before = Filer::OwnedComponents(*instance);
            FTop = instance;
        } else {
            FTop = Create(className, name, R.FOwner);
        }
        try {
            Begin(FTop);
            // A given instance keeps the name it has, as a form keeps its own.
            const bool takesName = !instance || (instance->Name().empty() &&
                                                 !(instance->Owner() && instance->Owner()->FindComponent(name)));
            if (!name.empty() && takesName)
                Guarded(L"", [&] { FTop->SetName(name); });
            ReadBody(*FTop);
            ResolveFixups();
            for (TComponent* component : FLoaded)
                component->SetReading(false);
            for (TComponent* component : FLoaded) {
                Guarded(L"Loaded of " + Describe(*component) + L": ", [&] { component->Loaded(); });
                component->SetLoading(false);
            }
        } catch (...) {
            if (!instance) {
                delete FTop;
                ReadCreated.resize(createdMark);
                throw;
            }
            instance->SetReading(false);
            instance->SetLoading(false);
            Filer::FreeAddedComponents(*instance, before, [&](const TComponent* component) {
                return std::find(ReadCreated.begin() + static_cast<std::ptrdiff_t>(createdMark), ReadCreated.end(),
                                 component) != ReadCreated.end();
            });
            ReadCreated.resize(createdMark);
            throw;
        }
        // The outermost read is over: what it created is the caller's now.
        if (ReadDepth == 1)
            ReadCreated.clear();
        return FTop;
    }

private:
    // ---- primitives
    template <class N> N Number()
    {
        N value{};
        R.Read(&value, sizeof value);
        return value;
    }
    std::size_t Count()
    {
        const std::int32_t count = Number<std::int32_t>();
        if (count < 0)
            throw EReadError(L"A negative count in the stream");
        return static_cast<std::size_t>(count);
    }
    // A count and that many units, in pieces of Piece units.
    template <class C> C ReadCounted(std::size_t piece)
    {
        std::size_t left = Count();
        C units;
        while (left > 0) {
            const std::size_t n = std::min(left, piece);
            const std::size_t at = units.size();
            units.resize(at + n);
            R.Read(units.data() + at, n * sizeof(typename C::value_type));
            left -= n;
        }
        return units;
    }
    std::wstring ReadName() { return ReadCounted<std::wstring>(ReadChunk); }
    std::vector<std::uint8_t> ReadBytes()
    {
        return ReadCounted<std::vector<std::uint8_t>>(ReadChunk * sizeof(wchar_t));
    }
    TValueType ReadType() { return static_cast<TValueType>(Number<std::uint8_t>()); }

    TPropertyList ReadPropertyList()
    {
        TDepthGuard depth;
        TPropertyList list;
        for (std::wstring name = ReadName(); !name.empty(); name = ReadName()) {
            TValue value = ReadValue();
            list.push_back({std::move(name), std::move(value)});
        }
        return list;
    }

    TValue ReadValue()
    {
        TValue value;
        value.Type = ReadType();
        switch (value.Type) {
        case TValueType::vaInt8:
            value.Integer = Number<std::int8_t>();
            break;
        case TValueType::vaInt16:
            value.Integer = Number<std::int16_t>();
            break;
        case TValueType::vaInt32:
            value.Integer = Number<std::int32_t>();
            break;
        case TValueType::vaInt64:
            value.Integer = Number<std::int64_t>();
            break;
        case TValueType::vaDouble:
            value.Float = Number<double>();
            break;
        case TValueType::vaSingle:
            value.Float = Number<float>();
            break;
        case TValueType::vaWString:
        case TValueType::vaIdent:
            value.Text = ReadName();
            break;
        case TValueType::vaFalse:
        case TValueType::vaTrue:
        case TValueType::vaNil:
            break;
        case TValueType::vaSet:
            for (std::wstring element = ReadName(); !element.empty(); element = ReadName())
                value.Names.push_back(std::move(element));
            break;
        case TValueType::vaList:
            for (TValueType type = ReadType(); type != TValueType::vaNull; type = ReadType()) {
                if (type != TValueType::vaWString)
                    throw EReadError(L"A list of strings holds " + TypeName(type));
                value.Names.push_back(ReadName());
            }
            break;
        case TValueType::vaCollection:
            for (TValueType type = ReadType(); type != TValueType::vaNull; type = ReadType()) {
                if (type != TValueType::vaList)
                    throw EReadError(L"A collection item expected in the stream");
                value.Items.push_back(ReadPropertyList());
            }
            break;
        case TValueType::vaBinary:
            value.Bytes = ReadBytes();
            break;
        default:
            throw EReadError(L"Invalid value type " + std::to_wstring(static_cast<unsigned>(value.Type)) +
                             L" in the stream");
        }
        return value;
    }

    // ---- components
    // Class library errors out of user code (setters, constructors, Loaded) become read errors;
    // programming errors pass through untouched.
    template <class F> static void Guarded(const std::wstring& prefix, F&& action)
    {
        try {
            action();
        } catch (const EReadError& e) {
            if (prefix.empty())
                throw;
            throw EReadError(prefix + e.Message());
        } catch (const SysUtils::Exception& e) {
            throw EReadError(prefix + e.Message());
        }
    }

    static std::wstring Describe(const TComponent& component)
    {
        return (component.Name().empty() ? std::wstring(L"a component") : component.Name()) + L" (" +
               component.ClassName() + L")";
    }

    static void CheckClass(const TComponent& instance, const std::wstring& className)
    {
        for (const TClassInfo* info = &instance.ClassInfo(); info; info = info->ClassParent())
            if (SameText(info->ClassName(), className))
                return;
        throw EReadError(L"The stream holds a component of class " + className + L", not of " + instance.ClassName());
    }

    static TComponent* Create(const std::wstring& className, const std::wstring& name, TComponent* owner)
    {
        const TClassInfo* info = TypInfo::FindClass(className);
        if (!info)
            throw EReadError(L"Class " + className + L" not found");
        if (!info->IsCreatable())
            throw EReadError(L"Class " + className + L" cannot be created from a stream");
        TComponent* component = nullptr;
        Guarded(L"Cannot create " + (name.empty() ? className : name) + L": ",
                [&] { component = info->CreateInstance(owner); });
        if (!component || component->Owner() != owner) {
            delete component;
            throw EReadError(L"Class " + className + L" did not create a component of its owner");
        }
        ReadCreated.push_back(component);
        return component;
    }

    void Begin(TComponent* component)
    {
        FLoaded.push_back(component);
        component->SetReading(true);
        component->SetLoading(true);
    }

    void ReadBody(TComponent& component)
    {
        TDepthGuard depth;
        const std::wstring where = Describe(component);
        for (auto& [path, value] : ReadPropertyList())
            ReadProperty(component, where, path, value, {});
        for (std::wstring className = ReadName(); !className.empty(); className = ReadName())
            ReadChild(component, className);
    }

    void ReadChild(TComponent& parent, const std::wstring& className)
    {
        const std::wstring name = ReadName();
        TComponent* child = Create(className, name, FTop);
        Begin(child);
        if (!name.empty())
            Guarded(L"", [&] { child->SetName(name); });
        if (child->HasParent())
            Guarded(L"Cannot nest " + Describe(*child) + L" in " + Describe(parent) + L": ",
                    [&] { child->SetParentComponent(&parent); });
        ReadBody(*child);
    }

    // ---- properties
    static std::vector<std::wstring> SplitPath(const std::wstring& path)
    {
        std::vector<std::wstring> parts;
        std::size_t start = 0;
        for (;;) {
            const std::size_t dot = path.find(L'.', start);
            parts.push_back(path.substr(start, dot == std::wstring::npos ? std::wstring::npos : dot - start));
            if (dot == std::wstring::npos)
                return parts;
            start = dot + 1;
        }
    }

    void ReadProperty(TObject& instance, const std::wstring& where, const std::wstring& path, const TValue& value,
                      const std::vector<const TObject*>& holders)
    {
        const std::vector<std::wstring> parts = SplitPath(path);
        TObject* target = &instance;
        for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
            const TPropInfo* prop = target->ClassInfo().FindProperty(parts[i]);
            if (!prop || prop->Kind != TTypeKind::tkClass || !prop->IsReadable())
                throw EReadError(L"Property " + path + L" does not exist in " + where);
            TObject* next = nullptr;
            Guarded(L"", [&] { next = std::get<TObject*>(TypInfo::GetPropValue(*target, *prop)); });
            // A component's sub-properties belong to its own image, not to a reference to it.
            if (!next || dynamic_cast<TComponent*>(next))
                throw EReadError(L"Property " + path + L" of " + where + L" has no sub-properties");
            target = next;
        }
        const std::wstring fullName = path + L" of " + where;
        if (const TPropInfo* prop = target->ClassInfo().FindProperty(parts.back())) {
            Assign(*target, *prop, value, fullName, holders);
            return;
        }
        if (const auto readData = Filer::FindBinaryProperty(*target, parts.back(), R.FLookupRoot)) {
            if (value.Type != TValueType::vaBinary)
                WrongType(fullName, value, L"binary data");
            Guarded(L"Invalid value for property " + fullName + L": ", [&] { readData(value.Bytes); });
            return;
        }
        throw EReadError(L"Property " + path + L" does not exist in " + where);
    }

    [[noreturn]] static void WrongType(const std::wstring& fullName, const TValue& value, const std::wstring& expected)
    {
        throw EReadError(L"Invalid value for property " + fullName + L": " + expected + L" expected, " +
                         TypeName(value.Type) + L" found");
    }

    static void Set(TObject& target, const TPropInfo& prop, const TPropValue& value, const std::wstring& fullName)
    {
        if (!prop.IsWritable())
            throw EReadError(L"Property " + fullName + L" is read-only");
        Guarded(L"Invalid value for property " + fullName + L": ", [&] { TypInfo::SetPropValue(target, prop, value); });
    }

    static bool IsInteger(const TValue& value)
    {
        return value.Type == TValueType::vaInt8 || value.Type == TValueType::vaInt16 ||
               value.Type == TValueType::vaInt32 || value.Type == TValueType::vaInt64;
    }

    void Assign(TObject& target, const TPropInfo& prop, const TValue& value, const std::wstring& fullName,
                const std::vector<const TObject*>& holders)
    {
        switch (prop.Kind) {
        case TTypeKind::tkInteger:
        case TTypeKind::tkInt64:
            if (!IsInteger(value))
                WrongType(fullName, value, L"An integer");
            Set(target, prop, value.Integer, fullName);
            return;
        case TTypeKind::tkFloat:
            if (value.Type == TValueType::vaDouble || value.Type == TValueType::vaSingle)
                Set(target, prop, value.Float, fullName);
            else if (IsInteger(value))
                Set(target, prop, static_cast<double>(value.Integer), fullName);
            else
                WrongType(fullName, value, L"A number");
            return;
        case TTypeKind::tkEnumeration: {
            if (value.Type != TValueType::vaIdent)
                WrongType(fullName, value, L"An identifier");
            const int ordinal = prop.EnumType ? TypInfo::GetEnumValue(*prop.EnumType, value.Text) : -1;
            if (ordinal < 0)
                throw EReadError(L"Invalid value " + value.Text + L" for property " + fullName);
            Set(target, prop, static_cast<std::int32_t>(ordinal), fullName);
            return;
        }
        case TTypeKind::tkBoolean:
            if (value.Type != TValueType::vaTrue && value.Type != TValueType::vaFalse)
                WrongType(fullName, value, L"True or False");
            Set(target, prop, value.Type == TValueType::vaTrue, fullName);
            return;
        case TTypeKind::tkString:
            if (value.Type != TValueType::vaWString)
                WrongType(fullName, value, L"A string");
            Set(target, prop, value.Text, fullName);
            return;
        case TTypeKind::tkSet: {
            if (value.Type != TValueType::vaSet)
                WrongType(fullName, value, L"A set");
            const std::uint64_t bits = Filer::SetBits(prop, value.Names, [&](const std::wstring& element) {
                throw EReadError(L"Invalid set element " + element + L" for property " + fullName);
            });
            Set(target, prop, bits, fullName);
            return;
        }
        case TTypeKind::tkClass:
            AssignObject(target, prop, value, fullName, holders);
            return;
        case TTypeKind::tkMethod: {
            if (value.Type == TValueType::vaNil)
                return;
            if (value.Type != TValueType::vaIdent)
                WrongType(fullName, value, L"A handler name");
            TComponent* root = R.FLookupRoot;
            const TypInfo::TMethodInfo* method = root ? root->ClassInfo().FindMethod(value.Text) : nullptr;
            if (!method)
                throw EReadError(L"Handler " + value.Text + L" not found for the event " + fullName);
            if (prop.ValueType && *method->EventType != *prop.ValueType)
                throw EReadError(L"Handler " + value.Text + L" does not fit the event " + fullName);
            std::any bound;
            Guarded(L"", [&] { bound = method->Bind(*root); });
            Set(target, prop, bound, fullName);
            return;
        }
        case TTypeKind::tkRecord:
        case TTypeKind::tkUnknown:
            break;
        }
        throw EReadError(L"Property " + fullName + L" cannot be read from a stream");
    }

    static TObject* SubObject(TObject& target, const TPropInfo& prop, const std::wstring& fullName)
    {
        if (!prop.IsReadable())
            throw EReadError(L"Property " + fullName + L" is write-only");
        TObject* object = nullptr;
        Guarded(L"", [&] { object = std::get<TObject*>(TypInfo::GetPropValue(target, prop)); });
        return object;
    }

    void AssignObject(TObject& target, const TPropInfo& prop, const TValue& value, const std::wstring& fullName,
                      const std::vector<const TObject*>& holders)
    {
        FFixups.Forget(target, prop);
        switch (value.Type) {
        case TValueType::vaNil:
            // nil clears a reference; an object the component keeps of its own (a font, a
            // picture) is never nil, and its setter need not cope with one.
            if (prop.IsReadable()) {
                TObject* current = SubObject(target, prop, fullName);
                if (current && !dynamic_cast<TComponent*>(current))
                    throw EReadError(L"Property " + fullName + L" is an object of its own and cannot be nil");
            }
            Set(target, prop, static_cast<TObject*>(nullptr), fullName);
            return;
        case TValueType::vaIdent:
            FFixups.Add({&target, &prop, value.Text, fullName, holders});
            return;
        case TValueType::vaList: {
            auto* strings = dynamic_cast<TStrings*>(SubObject(target, prop, fullName));
            if (!strings)
                WrongType(fullName, value, L"A component name");
            Guarded(L"Invalid value for property " + fullName + L": ",
                    [&] { Filer::ReplaceStrings(*strings, value.Names); });
            return;
        }
        case TValueType::vaCollection: {
            auto* collection = dynamic_cast<TCollection*>(SubObject(target, prop, fullName));
            if (!collection)
                WrongType(fullName, value, L"A component name");
            ReadCollection(*collection, value, fullName, holders);
            return;
        }
        default:
            WrongType(fullName, value, L"A component name");
        }
    }

    void ReadCollection(TCollection& collection, const TValue& value, const std::wstring& fullName,
                        const std::vector<const TObject*>& holders)
    {
        FFixups.ForgetItemsOf(collection);
        collection.BeginUpdate();
        try {
            Guarded(L"Invalid value for property " + fullName + L": ", [&] { collection.Clear(); });
            for (std::size_t i = 0; i < value.Items.size(); ++i) {
                TCollectionItem* item = nullptr;
                Guarded(L"Cannot add an item to " + fullName + L": ", [&] { item = collection.Add(); });
                std::vector<const TObject*> itemHolders = holders;
                itemHolders.push_back(item);
                const std::wstring where = L"item " + std::to_wstring(i) + L" of " + fullName;
                for (const auto& [path, itemValue] : value.Items[i])
                    ReadProperty(*item, where, path, itemValue, itemHolders);
            }
        } catch (...) {
            collection.EndUpdate();
            throw;
        }
        Guarded(L"Invalid value for property " + fullName + L": ", [&] { collection.EndUpdate(); });
    }

    TComponent* FindByName(const std::wstring& name) const
    {
        for (TComponent* root : {FTop, R.FLookupRoot}) {
            if (!root)
                continue;
            if (SameText(root->Name(), name))
                return root;
            if (TComponent* found = root->FindComponent(name))
                return found;
        }
        return nullptr;
    }

    void ResolveFixups()
    {
        for (const Filer::TFixup& fixup : FFixups.Fixups()) {
            TComponent* found = FindByName(fixup.Target);
            if (!found)
                throw EReadError(L"Component " + fixup.Target + L" not found for property " + fixup.Where);
            Set(*fixup.Instance, *fixup.Prop, static_cast<TObject*>(found), fixup.Where);
        }
        FFixups.Clear();
    }

    TReader& R;
    TComponent* FTop = nullptr;
    std::vector<TComponent*> FLoaded;
    Filer::TFixupList FFixups;
};

TReader::TReader(TStream& Stream, std::size_t BufSize) : FStream(Stream), FBuffer(std::max<std::size_t>(BufSize, 1)) {}

TReader::~TReader()
{
    // What was read ahead belongs to whatever follows the image in the stream.
    if (FBufEnd > FBufPos) {
        try {
            FStream.Seek(-static_cast<std::int64_t>(FBufEnd - FBufPos), Streams::TSeekOrigin::soCurrent);
        } catch (...) {
            // A stream that cannot seek back loses only what nobody has read yet.
        }
    }
}

void TReader::Read(void* Buffer, std::size_t Count)
{
    auto* out = static_cast<std::uint8_t*>(Buffer);
    while (Count > 0) {
        if (FBufPos == FBufEnd) {
            FBufPos = 0;
            FBufEnd = FStream.Read(FBuffer.data(), FBuffer.size());
            if (FBufEnd == 0)
                throw EReadError(L"Stream read error");
        }
        const std::size_t n = std::min(Count, FBufEnd - FBufPos);
        std::memcpy(out, FBuffer.data() + FBufPos, n);
        FBufPos += n;
        out += n;
        Count -= n;
    }
}

void TReader::ReadSignature()
{
    std::uint8_t signature[4] = {};
    try {
        Read(signature, sizeof signature);
    } catch (const EReadError&) {
        throw EReadError(L"Invalid stream format");
    }
    if (std::memcmp(signature, FilerSignature, sizeof signature) != 0)
        throw EReadError(L"Invalid stream format");
}

TComponent* TReader::ReadComponent(TComponent* Instance)
{
    return TImpl(*this).ReadTop(Instance);
}

// ---- bytes -----------------------------------------------------------------------------------------

std::vector<std::uint8_t> ComponentToBytes(const TComponent& Component, const TComponent* LookupRoot)
{
    Streams::TMemoryStream stream;
    TWriter writer(stream, 4096);
    writer.SetLookupRoot(LookupRoot);
    writer.WriteSignature();
    writer.WriteComponent(Component);
    return stream.Bytes();
}

TComponent* BytesToComponent(const std::vector<std::uint8_t>& Bytes, TComponent* Owner, TComponent* LookupRoot)
{
    Streams::TMemoryStream stream(Bytes);
    TComponent* component = nullptr;
    {
        TReader reader(stream, 4096);
        reader.SetOwner(Owner);
        reader.SetLookupRoot(LookupRoot);
        reader.ReadSignature();
        component = reader.ReadComponent(nullptr);
    }
    if (stream.Position() != stream.Size()) {
        const std::int64_t rest = stream.Size() - stream.Position();
        delete component;
        throw EReadError(L"The stream holds " + std::to_wstring(rest) + L" bytes after the component");
    }
    return component;
}

} // namespace Cl::ComponentStream
