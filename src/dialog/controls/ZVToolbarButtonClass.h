#pragma once
// Toolbar buttons that are controls (the attribute pickers and the colour button): each registers a
// factory under its command id, and the toolbars make the control wherever a button of that id is
// placed. A command without a factory is a plain button.
#include <functional>

class QWidget;

class ZVToolbarButtonClass {
public:
    // Makes the control for one button of command `id`, parented to the toolbar.
    using Factory = std::function<QWidget*(unsigned id, QWidget* toolbar)>;

    // Registers (or replaces) the factory of `id`; an empty factory removes it.
    static void Register(unsigned id, Factory factory);
    // The factory of `id`; null when the command is a plain button.
    static const Factory* Find(unsigned id);
};
