/*
 * Brings the framework's units up in a fixed order and takes them down again around the life of
 * one TFrameworkUnits object. The constructor prepares the main thread, then the theme layers, and
 * registers the form classes once those stand. The destructor walks back through the same layers
 * and also ends GDI+ and the application object.
 */
#include "Lumo.Startup.h"

#include "Cl.Controls.h"
#include "Cl.ExtCtrls.h"
#include "Cl.Forms.h"
#include "Cl.Threads.h"
#include "Cl.TitleBar.h"
#include "Lumo.Accessibility.h"
#include "Lumo.Animation.Component.h"
#include "Lumo.BlurMaterial.h"
#include "Lumo.Button.h"
#include "Lumo.Checkbox.h"
#include "Lumo.Forms.h"
#include "Lumo.IconView.h"
#include "Lumo.Layouts.h"
#include "Lumo.Lists.h"
#include "Lumo.Panels.h"
#include "Lumo.PopupMenu.h"
#include "Lumo.Progress.h"
#include "Lumo.Scrollbar.h"
#include "Lumo.StandardIcons.h"
#include "Lumo.TextBox.h"
#include "Lumo.ThemeManager.h"
#include "Lumo.TitlebarPanel.h"
#include "Lumo.ToolTip.h"
#include "Lumo.UXTheme.h"
#include "Tarn.GDI.h"
#include "Tarn.Visual.Image.h"
#include "Tarn.Windows.ThemeApi.h"

namespace Lumo::Startup {

// A control unit whose call is left out of this list stays unknown to the form reader.
void RegisterFormClasses()
{
    Cl::Controls::RegisterClasses();
    Cl::ExtCtrls::RegisterClasses();
    Cl::Forms::RegisterClasses();
    Cl::TitleBar::RegisterClasses();
    Animation::Component::RegisterAnimationComponents();
    Layouts::RegisterClasses();
    Panels::RegisterClasses();
    Scrollbar::RegisterClasses();
    Lists::RegisterClasses();
    TextBox::RegisterClasses();
    Progress::RegisterClasses();
    IconView::RegisterClasses();
    StandardIcons::RegisterClasses();
    Tarn::Visual::Image::RegisterClasses();
    Button::RegisterClasses();
    Checkbox::RegisterClasses();
    BlurMaterial::RegisterClasses();
    PopupMenu::RegisterClasses();
    ToolTip::RegisterClasses();
    TitlebarPanel::RegisterClasses();
    Forms::RegisterClasses();
}

TFrameworkUnits::TFrameworkUnits()
{
    Cl::Threads::InitializeMainThread();
    Tarn::Windows::ThemeApi::InitializeUnit();
    UXTheme::InitializeUnit();
    // Reads the system's app theme and accent colour, and brings up the application object.
    ThemeManager::InitializeUnit();
    RegisterFormClasses();
}

TFrameworkUnits::~TFrameworkUnits()
{
    // Objects that screen readers still hold answer as disconnected from here on.
    Lumo::Accessibility::FinalizeUnit();
    // The manager goes before DoneApplication below, because its destructor still takes its
    // exception handler off the application object.
    ThemeManager::FinalizeUnit();
    UXTheme::FinalizeUnit();
    Tarn::Windows::ThemeApi::FinalizeUnit();
    // The constructor has no matching start call for GDI+; only the stop belongs to this sequence.
    Tarn::GDI::StopGdiPlus();
    Cl::Forms::DoneApplication();
    Cl::Threads::FinalizeMainThread();
}

} // namespace Lumo::Startup
