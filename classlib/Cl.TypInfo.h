#pragma once
// Published properties: one table per class, inherited along the class chain, read and written by
// name. The form reader, the copy-by-name assignments and the animation component's property paths
// all go through it.
//
// A class registers its table once, explicitly, in its StaticClassInfo():
//
//   const TClassInfo& FXThing::StaticClassInfo()
//   {
//       static const TClassInfo info = TClassInfoBuilder<FXThing>(L"FXThing", &TComponent::StaticClassInfo())
//           .Integer(L"Size", &FXThing::GetSize, &FXThing::SetSize, 0)
//           .Enumeration(L"Kind", KindInfo, &FXThing::GetKind, &FXThing::SetKind)
//           .Creatable()
//           .Build();
//       return info;
//   }

#include "Cl.Sets.h"
#include "Cl.SysUtils.h"

// The system headers define RegisterClass as a macro for RegisterClassW, which would silently
// rename this unit's RegisterClass in every file that includes them in another order. Include them
// here once and drop the macro; Win32 code calls RegisterClassExW by its full name.
#include <windows.h>
#ifdef RegisterClass
#undef RegisterClass
#endif

#include <any>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <variant>
#include <vector>

namespace Cl::Classes {
class TObject;
class TComponent;
} // namespace Cl::Classes

namespace Cl::TypInfo {

using Classes::TComponent;
using Classes::TObject;

enum class TTypeKind {
    tkUnknown,
    tkInteger,
    tkInt64,
    tkFloat,
    tkEnumeration,
    tkBoolean,
    tkString,
    tkClass,
    tkSet,
    tkMethod,
    tkRecord
};
using TTypeKinds = TSet<TTypeKind>;

// The names of an enumeration's values, in ordinal order (the first name has ordinal 0).
struct TEnumInfo {
    std::wstring TypeName;
    std::vector<std::wstring> Names;
};

// Ordinal, or -1 when no value has that name (names compare without regard to letter case).
int GetEnumValue(const TEnumInfo& info, std::wstring_view name);
// Name of an ordinal; empty when out of range.
std::wstring GetEnumName(const TEnumInfo& info, int ordinal);

class TClassInfo;

// The value of any property, by kind:
//   tkInteger, tkEnumeration  int32_t (an enumeration as its ordinal)
//   tkInt64                   int64_t
//   tkSet                     uint64_t (bit n = ordinal n)
//   tkFloat                   double
//   tkBoolean                 bool
//   tkString                  std::wstring
//   tkClass                   TObject* (not owned)
//   tkMethod, tkRecord        std::any holding the property's own C++ type
using TPropValue = std::variant<std::monostate, std::int32_t, std::int64_t, std::uint64_t, double, bool, std::wstring,
                                TObject*, std::any>;

struct TPropInfo {
    std::wstring Name;
    TTypeKind Kind = TTypeKind::tkUnknown;
    const TEnumInfo* EnumType = nullptr;   // tkEnumeration; element type of tkSet
    const TClassInfo* ClassType = nullptr; // tkClass
    std::function<TPropValue(const TObject&)> Getter;
    std::function<void(TObject&, const TPropValue&)> Setter; // empty for a read-only property
    std::optional<TPropValue> Default;                       // the stored default; none = always stored
    // tkMethod, tkRecord: the C++ type the std::any of a value must hold.
    const std::type_info* ValueType = nullptr;
    // tkFloat: the property is a 32-bit float, so a description writes it with float precision.
    bool SinglePrecision = false;

    bool IsReadable() const { return static_cast<bool>(Getter); }
    bool IsWritable() const { return static_cast<bool>(Setter); }
};

// A published handler: a method of a form (or any root of a description) that an event property of
// a component read into it can be bound to by name.
struct TMethodInfo {
    std::wstring Name;
    // The std::function type of the events this handler fits.
    const std::type_info* EventType = nullptr;
    // The handler bound to a root instance of the class: a std::any holding the event type.
    std::function<std::any(TObject& root)> Bind;
    // Whether an event value (a std::any of the event type) is this handler bound to root.
    std::function<bool(const TObject& root, const std::any& event)> IsBoundTo;
};

class TClassInfo {
public:
    using TFactory = std::function<TComponent*(TComponent* owner)>;

    TClassInfo(std::wstring className, const TClassInfo* parent, std::vector<TPropInfo> properties, TFactory factory,
               std::vector<TMethodInfo> methods = {});

    const std::wstring& ClassName() const { return FClassName; }
    const TClassInfo* ClassParent() const { return FParent; }
    bool InheritsFrom(const TClassInfo& other) const;

    // The class's own properties, in declaration order.
    const std::vector<TPropInfo>& OwnProperties() const { return FProperties; }
    // The property of that name on this class or the nearest ancestor that has one; nullptr if none.
    const TPropInfo* FindProperty(std::wstring_view name) const;
    // Every published property along the chain, ancestors first; a re-published property appears
    // once, where the ancestor first declared it, with the descendant's definition.
    std::vector<const TPropInfo*> Properties() const;

    // Components that a form description may create.
    bool IsCreatable() const { return static_cast<bool>(FFactory); }
    TComponent* CreateInstance(TComponent* owner) const;

    // The class's own published handlers.
    const std::vector<TMethodInfo>& OwnMethods() const { return FMethods; }
    // The handler of that name on this class or the nearest ancestor; nullptr if none.
    const TMethodInfo* FindMethod(std::wstring_view name) const;
    // The name of the published handler that event is bound to on root; empty if none.
    std::wstring MethodName(const TObject& root, const std::any& event) const;

private:
    std::wstring FClassName;
    const TClassInfo* FParent;
    std::vector<TPropInfo> FProperties;
    TFactory FFactory;
    std::vector<TMethodInfo> FMethods;
};

// ---- reading and writing by name (EPropertyError "Property %s does not exist" when missing) -----

const TPropInfo* GetPropInfo(const TObject& instance, std::wstring_view name);
bool IsPublishedProp(const TObject& instance, std::wstring_view name);
TTypeKind PropType(const TObject& instance, std::wstring_view name);

TPropValue GetPropValue(const TObject& instance, const TPropInfo& prop);
void SetPropValue(TObject& instance, const TPropInfo& prop, const TPropValue& value);

// Variant-style access: with preferStrings, enumerations, Booleans and sets read as their names
// ("Linear", "True", "[csBold,csItalic]"). Writes convert between numbers, names and text the way
// the class library's variants do, and raise EPropertyConvertError where no conversion exists.
TPropValue GetPropValue(const TObject& instance, std::wstring_view name, bool preferStrings = true);
void SetPropValue(TObject& instance, std::wstring_view name, const TPropValue& value);

std::int64_t GetOrdProp(const TObject& instance, std::wstring_view name);
void SetOrdProp(TObject& instance, std::wstring_view name, std::int64_t value);
std::wstring GetEnumProp(const TObject& instance, std::wstring_view name);
void SetEnumProp(TObject& instance, std::wstring_view name, std::wstring_view valueName);
std::wstring GetStrProp(const TObject& instance, std::wstring_view name);
void SetStrProp(TObject& instance, std::wstring_view name, const std::wstring& value);
double GetFloatProp(const TObject& instance, std::wstring_view name);
void SetFloatProp(TObject& instance, std::wstring_view name, double value);
TObject* GetObjectProp(const TObject& instance, std::wstring_view name);
void SetObjectProp(TObject& instance, std::wstring_view name, TObject* value);

// Published properties of a class whose kind is in `kinds`, sorted by name.
std::vector<const TPropInfo*> GetPropList(const TClassInfo& info, TTypeKinds kinds);
std::vector<const TPropInfo*> GetPropList(const TClassInfo& info);

// The copy by name that the persistent classes' Assign performs: every published property of the
// source's class except events, sorted by name, read (enumerations and Booleans as their names) and
// written to the destination's property of the same name through its setter. A destination without
// such a property is skipped with TMissingProperty::Skip, otherwise it raises EPropertyError.
enum class TMissingProperty { Raise, Skip };
void CopyPropertiesByName(const TObject& Source, TObject& Dest, TMissingProperty Missing);

// Whether the property differs from its stored default, i.e. a form description keeps it.
bool IsStoredProp(const TObject& instance, const TPropInfo& prop);

// Text form of a value as a form description or a variant-to-string conversion writes it.
std::wstring PropValueToString(const TPropInfo& prop, const TPropValue& value);

// ---- registration ------------------------------------------------------------------------------

namespace Detail {

template <class V> constexpr TTypeKind KindOfNumber()
{
    if constexpr (std::is_same_v<V, bool>)
        return TTypeKind::tkBoolean;
    else if constexpr (std::is_floating_point_v<V>)
        return TTypeKind::tkFloat;
    else if constexpr (sizeof(V) > 4)
        return TTypeKind::tkInt64;
    else
        return TTypeKind::tkInteger;
}

template <class V> TPropValue Box(const V& value)
{
    using U = std::remove_cvref_t<V>;
    if constexpr (std::is_same_v<U, bool>)
        return value;
    else if constexpr (std::is_enum_v<U>)
        return static_cast<std::int32_t>(value);
    else if constexpr (std::is_floating_point_v<U>)
        return static_cast<double>(value);
    else if constexpr (std::is_integral_v<U> && sizeof(U) > 4)
        return static_cast<std::int64_t>(value);
    else if constexpr (std::is_integral_v<U>)
        return static_cast<std::int32_t>(value);
    else if constexpr (std::is_same_v<U, std::wstring>)
        return value;
    else if constexpr (std::is_pointer_v<U>)
        return static_cast<TObject*>(value);
    else if constexpr (requires { value.Bits(); })
        return static_cast<std::uint64_t>(value.Bits());
    else
        return std::any(value);
}

// Converts a stored value back to the setter's parameter type; the value already has the
// property's own kind (SetPropValue converts before it calls a setter).
template <class U> U Unbox(const TPropValue& value)
{
    if constexpr (std::is_same_v<U, bool>)
        return std::get<bool>(value);
    else if constexpr (std::is_enum_v<U>)
        return static_cast<U>(std::get<std::int32_t>(value));
    else if constexpr (std::is_floating_point_v<U>)
        return static_cast<U>(std::get<double>(value));
    else if constexpr (std::is_integral_v<U> && sizeof(U) > 4)
        return static_cast<U>(std::get<std::int64_t>(value));
    else if constexpr (std::is_integral_v<U>)
        return static_cast<U>(std::get<std::int32_t>(value));
    else if constexpr (std::is_same_v<U, std::wstring>)
        return std::get<std::wstring>(value);
    else if constexpr (std::is_pointer_v<U>)
        return dynamic_cast<U>(std::get<TObject*>(value));
    else if constexpr (requires { U::FromBits(0); })
        return U::FromBits(std::get<std::uint64_t>(value));
    else
        return std::any_cast<U>(std::get<std::any>(value));
}

template <class T, class Get> using TGetResult = std::remove_cvref_t<std::invoke_result_t<Get, const T&>>;

// What a published handler's event holds: the root and the method, so that a writer can tell
// which handler an event is bound to.
template <class C, class M> struct TBoundHandler {
    C* Instance;
    M Method;
    template <class... A> decltype(auto) operator()(A&&... args) const
    {
        return std::invoke(Method, Instance, std::forward<A>(args)...);
    }
};

template <class M> struct TMemberTraits;
template <class C, class R, class... A> struct TMemberTraits<R (C::*)(A...)> {
    using TClass = C;
    using TEvent = std::function<R(A...)>;
};

} // namespace Detail

template <class T> class TClassInfoBuilder {
public:
    TClassInfoBuilder(std::wstring className, const TClassInfo* parent)
        : FClassName(std::move(className)), FParent(parent)
    {
    }

    // Integer, Int64, Float and Boolean properties, by the getter's C++ type.
    template <class Get, class Set>
    TClassInfoBuilder& Number(std::wstring name, Get get, Set set,
                              std::optional<Detail::TGetResult<T, Get>> storedDefault = std::nullopt)
    {
        using V = Detail::TGetResult<T, Get>;
        return Add(std::move(name), Detail::KindOfNumber<V>(), get, set, storedDefault);
    }
    template <class Get, class Set>
    TClassInfoBuilder& Integer(std::wstring name, Get get, Set set,
                               std::optional<Detail::TGetResult<T, Get>> storedDefault = std::nullopt)
    {
        return Number(std::move(name), get, set, storedDefault);
    }
    template <class Get, class Set>
    TClassInfoBuilder& Float(std::wstring name, Get get, Set set,
                             std::optional<Detail::TGetResult<T, Get>> storedDefault = std::nullopt)
    {
        return Number(std::move(name), get, set, storedDefault);
    }
    template <class Get, class Set>
    TClassInfoBuilder& Boolean(std::wstring name, Get get, Set set, std::optional<bool> storedDefault = std::nullopt)
    {
        return Add(std::move(name), TTypeKind::tkBoolean, get, set, storedDefault);
    }
    template <class Get, class Set>
    TClassInfoBuilder& String(std::wstring name, Get get, Set set,
                              std::optional<std::wstring> storedDefault = std::nullopt)
    {
        return Add(std::move(name), TTypeKind::tkString, get, set, storedDefault);
    }
    template <class Get, class Set>
    TClassInfoBuilder& Enumeration(std::wstring name, const TEnumInfo& type, Get get, Set set,
                                   std::optional<Detail::TGetResult<T, Get>> storedDefault = std::nullopt)
    {
        Add(std::move(name), TTypeKind::tkEnumeration, get, set, storedDefault);
        FProperties.back().EnumType = &type;
        return *this;
    }
    // A set of an enumeration; the getter returns a TSet<E>.
    template <class Get, class Set>
    TClassInfoBuilder& SetOf(std::wstring name, const TEnumInfo& elementType, Get get, Set set,
                             std::optional<Detail::TGetResult<T, Get>> storedDefault = std::nullopt)
    {
        Add(std::move(name), TTypeKind::tkSet, get, set, storedDefault);
        FProperties.back().EnumType = &elementType;
        return *this;
    }
    // An object reference or owned sub-object; the getter returns a pointer to a TObject descendant.
    template <class Get, class Set>
    TClassInfoBuilder& Class(std::wstring name, const TClassInfo& type, Get get, Set set)
    {
        Add(std::move(name), TTypeKind::tkClass, get, set, std::optional<int>{});
        FProperties.back().ClassType = &type;
        return *this;
    }
    // An event; the getter returns the std::function of the event type.
    template <class Get, class Set> TClassInfoBuilder& Method(std::wstring name, Get get, Set set)
    {
        return Add(std::move(name), TTypeKind::tkMethod, get, set, std::optional<int>{});
    }
    // A record value (a point, a rectangle), boxed as its own C++ type.
    template <class Get, class Set> TClassInfoBuilder& Record(std::wstring name, Get get, Set set)
    {
        return Add(std::move(name), TTypeKind::tkRecord, get, set, std::optional<int>{});
    }

    // A published handler, for the event properties of components read into an instance of T:
    //   .Handler(L"NavClicker", &TMyForm::NavClicker)
    // The event type is std::function of the method's signature unless given:
    //   .Handler<TNotifyEvent>(L"NavClicker", &TMyForm::NavClicker)
    template <class TEvent = void, class M> TClassInfoBuilder& Handler(std::wstring name, M method)
    {
        using C = typename Detail::TMemberTraits<M>::TClass;
        using E = std::conditional_t<std::is_void_v<TEvent>, typename Detail::TMemberTraits<M>::TEvent, TEvent>;
        using B = Detail::TBoundHandler<C, M>;
        static_assert(std::is_base_of_v<C, T>, "the handler must be a method of the class or of an ancestor");
        static_assert(std::is_constructible_v<E, B>, "the handler cannot be called as the event type");
        TMethodInfo info;
        info.Name = std::move(name);
        info.EventType = &typeid(E);
        info.Bind = [method, name = info.Name](TObject& root) -> std::any {
            // A root still in an ancestor's constructor is not yet a T.
            T* instance = dynamic_cast<T*>(&root);
            if (!instance)
                throw SysUtils::EInvalidCast(L"Handler " + name + L" cannot be bound to an object that is not a " +
                                             T::StaticClassInfo().ClassName());
            return E(B{static_cast<C*>(instance), method});
        };
        info.IsBoundTo = [method](const TObject& root, const std::any& event) {
            const E* bound = std::any_cast<E>(&event);
            const B* target = bound ? bound->template target<B>() : nullptr;
            const T* instance = dynamic_cast<const T*>(&root);
            return target && instance && target->Instance == static_cast<const C*>(instance) &&
                   target->Method == method;
        };
        FMethods.push_back(std::move(info));
        return *this;
    }

    // Lets a form description create the class: T must have a constructor taking the owner.
    TClassInfoBuilder& Creatable()
    {
        FFactory = [](TComponent* owner) -> TComponent* { return new T(owner); };
        return *this;
    }

    TClassInfo Build()
    {
        return TClassInfo(std::move(FClassName), FParent, std::move(FProperties), std::move(FFactory),
                          std::move(FMethods));
    }

private:
    template <class Get, class Set, class D>
    TClassInfoBuilder& Add(std::wstring name, TTypeKind kind, Get get, Set set, const std::optional<D>& storedDefault)
    {
        TPropInfo prop;
        prop.Name = std::move(name);
        prop.Kind = kind;
        prop.Getter = [get](const TObject& instance) -> TPropValue {
            return Detail::Box(std::invoke(get, static_cast<const T&>(instance)));
        };
        if constexpr (!std::is_same_v<Set, std::nullptr_t>) {
            prop.Setter = [set](TObject& instance, const TPropValue& value) {
                using P = Detail::TGetResult<T, Get>;
                std::invoke(set, static_cast<T&>(instance), Detail::Unbox<P>(value));
            };
        }
        using P = Detail::TGetResult<T, Get>;
        if (kind == TTypeKind::tkMethod || kind == TTypeKind::tkRecord)
            prop.ValueType = &typeid(P);
        prop.SinglePrecision = std::is_same_v<P, float>;
        if (storedDefault)
            prop.Default = Detail::Box(*storedDefault);
        FProperties.push_back(std::move(prop));
        return *this;
    }

    std::wstring FClassName;
    const TClassInfo* FParent;
    std::vector<TPropInfo> FProperties;
    TClassInfo::TFactory FFactory;
    std::vector<TMethodInfo> FMethods;
};

// The class registry that form descriptions create components through.
void RegisterClass(const TClassInfo& info);
const TClassInfo* FindClass(std::wstring_view className);

} // namespace Cl::TypInfo
