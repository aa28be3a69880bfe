#pragma once
// The start-up and shut-down sequence every program built on the framework runs: the units that
// initialise something, in their fixed order, and every class a form description may name. The
// uninstaller and the gallery share it, so a control that lands is known to both at once.

namespace Lumo::Startup {

// Makes every class of the class library, the utility library and the framework that form
// descriptions create known to the form reader. Registering again replaces nothing.
void RegisterFormClasses();

// Initialises the units on construction and finalises them in reverse order on destruction. A path
// that ends the process at once skips the finalisation; nothing of it outlives the process.
class TFrameworkUnits {
public:
    TFrameworkUnits();
    TFrameworkUnits(const TFrameworkUnits&) = delete;
    TFrameworkUnits& operator=(const TFrameworkUnits&) = delete;
    ~TFrameworkUnits();
};

} // namespace Lumo::Startup
