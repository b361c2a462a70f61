/*
 * Connects the polygon commands to the colour dialog through a static hook, so that they need no
 * dialog code themselves; it translates between packed integers and QColor, and passes a cancelled
 * choice on as no value.
 */
#include "dialog/controls/ZVFillColourChooser.h"

#include "create/geometry/ZVPolygonCommands.h"
#include "dialog/controls/ZVColorWell.h"
#include "dialog/controls/ZVEditColorWell.h"

#include <QApplication>
#include <QColor>

#include <cstdint>
#include <optional>

void ZVFillColourChooser::Install() {
    ZVPolygonCommands::s_chooseColour = [](std::uint32_t start) -> std::optional<std::uint32_t> {
        const std::optional<QColor> chosen =
            ZVEditColorWell::ChooseColor(ZVColorWell::FromColorRef(start), QApplication::activeWindow());
        if (!chosen) return std::nullopt;
        // Colours are kept as 0x00BBGGRR.
        return static_cast<std::uint32_t>(chosen->red()) | (static_cast<std::uint32_t>(chosen->green()) << 8) |
               (static_cast<std::uint32_t>(chosen->blue()) << 16);
    };
}

// Clears the hook whoever set it, not just Install.
void ZVFillColourChooser::Uninstall() { ZVPolygonCommands::s_chooseColour = nullptr; }
