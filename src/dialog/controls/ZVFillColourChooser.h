#pragma once
// The fill colour question of the polygon command (41091) answered by the program's colour dialog:
// the editable colour well's chooser (ZVEditColorWell::ChooseColor), so that the dialog a test
// puts in its place answers here too. The creation layer itself shows no window.
namespace ZVFillColourChooser {
// Registers the chooser with the polygon commands (ZVPolygonCommands::s_chooseColour).
void Install();
// Takes it away again: the commands then keep the starting colour.
void Uninstall();
}  // namespace ZVFillColourChooser
