#pragma once
// Naming and placing a window's components as its layout gives them: the
// designer name (the object name, which tests and the layouts use), a name
// for assistive tools where the component shows no text of its own, and the
// place in its parent.

#include <QLatin1String>
#include <QRect>
#include <QWidget>

#include <type_traits>

namespace kw {

// Gives the component its designer name and, when one is given and it is a
// widget, its accessible name.
template <class Component>
Component* Named(Component* component, const char* name, const char* accessibleName = nullptr)
{
    component->setObjectName(QLatin1String(name));
    if constexpr (std::is_base_of_v<QWidget, Component>) {
        if (accessibleName)
            component->setAccessibleName(QLatin1String(accessibleName));
    }
    return component;
}

// Gives the control its designer name and its place in its parent.
template <class Control>
Control* Placed(Control* control, const char* name, QRect geometry)
{
    Named(control, name);
    control->setGeometry(geometry);
    return control;
}

} // namespace kw
