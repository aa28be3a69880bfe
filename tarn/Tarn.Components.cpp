/*
 * Describes TMPersistent to the property system and copies published properties between two such
 * objects, skipping names the target lacks.
 */
#include "Tarn.Components.h"

namespace Tarn::Components {

const TClassInfo& TMPersistent::StaticClassInfo()
{
    static const TClassInfo info =
        Cl::TypInfo::TClassInfoBuilder<TMPersistent>(L"TMPersistent", &TPersistent::StaticClassInfo()).Build();
    return info;
}

void TMPersistent::Assign(TPersistent* Source)
{
    auto* source = dynamic_cast<TMPersistent*>(Source);
    // A null Source also fails the cast and goes to the base class.
    if (!source) {
        TPersistent::Assign(Source);
        return;
    }
    Cl::TypInfo::CopyPropertiesByName(*source, *this, Cl::TypInfo::TMissingProperty::Skip);
}

} // namespace Tarn::Components
