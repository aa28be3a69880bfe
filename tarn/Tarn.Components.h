#pragma once
// Persistent building blocks of the utility library's components.

#include "Cl.Classes.h"
#include "Cl.TypInfo.h"

namespace Tarn::Components {

using Cl::Classes::TPersistent;
using Cl::TypInfo::TClassInfo;

// A persistent object that knows the object it belongs to, and copies another of its kind by the
// names of their published properties.
class TMPersistent : public TPersistent {
public:
    explicit TMPersistent(TPersistent* AOwner) : Owner(AOwner) {}

    static const TClassInfo& StaticClassInfo();
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    TPersistent* GetOwner() override { return Owner; }

    // Another TMPersistent: every published property it shares with this one, events aside, is
    // copied by name. Anything else goes to the class library's Assign.
    void Assign(TPersistent* Source) override;

    // The object this one belongs to; not owned.
    TPersistent* Owner = nullptr;
};

} // namespace Tarn::Components
