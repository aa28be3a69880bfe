#pragma once
// The interfaces through which forms, panels and controls of the framework reach each other without
// knowing each other's classes. Neither governs the lifetime of the object behind it: a caller asks
// an object for one with dynamic_cast and never frees what it gets.

#include "Cl.Graphics.h"

namespace Lumo::Linker {

class IFXComponent {
public:
    // Take the current theme and repaint; with UpdateChildren the children do the same.
    virtual void UpdateTheme(bool UpdateChildren) = 0;

protected:
    IFXComponent() = default;
    IFXComponent(const IFXComponent&) = default;
    IFXComponent& operator=(const IFXComponent&) = default;
    ~IFXComponent() = default;
};

class IFXControl {
public:
    // The object lays out child controls of its own.
    virtual bool IsContainer() = 0;
    // The colour that children treat as lying behind them.
    virtual Cl::Graphics::TColor Background() = 0;
    // Repaint completely.
    virtual void Redraw() = 0;

protected:
    IFXControl() = default;
    IFXControl(const IFXControl&) = default;
    IFXControl& operator=(const IFXControl&) = default;
    ~IFXControl() = default;
};

} // namespace Lumo::Linker
