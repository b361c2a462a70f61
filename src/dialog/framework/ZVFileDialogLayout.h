#pragma once
// The rules of the file dialog that need no window: where its controls go for a size, the file name
// that follows a chosen file type, where a preview picture is drawn, the filter text's pairs and the
// folders behind the places bar. ZVFileDialog applies them; tests check them headless.
#include <QPoint>
#include <QRect>
#include <QSize>

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace ZVFileDialogLayout {

// Width of the preview pane, pixels.
constexpr int kPreviewWidth = 150;
// The places: their command ids (also the ids of their captions), top to bottom.
constexpr std::array<unsigned, 5> kPlaceIds = {877, 878, 879, 880, 881};
// The icon each place shows (index into the five drawn icons: recent, desktop, documents,
// bookmarks, network), in the order of kPlaceIds.
constexpr std::array<int, 5> kPlaceIcons = {0, 2, 1, 3, 4};

// What the layout starts from, in pixels of the dialog's client area.
struct Metrics {
    QSize client;
    int okWidth = 0, okHeight = 0;                    // w and h: OK's size, the size of every button and row
    int gap = 0;                                      // m: the gap between controls and the margin all round
    int placesWidth = 0;                              // the places bar's width
    QPoint listTopLeft;                               // the file list's top-left corner, which never moves
    int labelX = 0, labelWidth = 0, labelHeight = 0;  // the name and type labels
    int editX = 0;                                    // the name edit's and type combo's left edge
    bool preview = false;  // the pane is shown (the box is ticked and there is a preview function)
    bool help = false;     // the Help button is there
};

// Where everything goes.
struct Geometry {
    QRect list;         // the file list (with the look-in row above it, `top`)
    QRect lookInLabel;  // the look-in row above the list: its label in the labels' column,
    QRect top;          // and the folder box with its tool buttons from the edits' column on
    QRect preview;      // the preview pane; empty when the preview is off
    QRect nameLabel, nameEdit, ok;
    QRect typeLabel, typeCombo, cancel;
    QRect help, previewCheck, options;
    QRect places;                       // the places bar
    std::array<QRect, 5> placeButtons;  // in the bar's own coordinates
};

// The layout for a size: the list keeps its corner and takes the room the places bar and the preview
// pane leave (turning the preview off widens it by kPreviewWidth + gap); three rows of buttons below
// it; the places bar down the left margin, split in five.
Geometry Resize(const Metrics& m);

// The file name after the user picks a file type whose pattern is `pattern` ("*.dim;*.txt"): the
// name without its extension followed by the pattern's first extension ("bracket" -> "bracket.dim").
// Nothing when the name is empty or the result would still hold a wildcard ("*.*").
std::optional<std::string> TypeChangeName(const std::string& name, const std::string& pattern);

// One entry of a filter text "Design files (*.zvd)|*.zvd|All files (*.*)|*.*||".
struct FilterEntry {
    std::string description;
    std::string pattern;  // ";"-separated, as given
};
std::vector<FilterEntry> ParseFilter(const std::string& filter);
// The entry as Qt's name filter: its description followed by its patterns in brackets, separated by
// blanks ("Design files (*.zvd *.zvt)"). Patterns the description already gives in brackets, with
// ";" or blanks between them, are replaced by the entry's; an entry without patterns lists all files.
std::string QtNameFilter(const FilterEntry& entry);

// Where a picture of `image` size goes in the pane `pane`: inside a 2-pixel border, centred as it is
// when it fits, else scaled with its aspect kept to the full height (when it overshoots less in
// width than in height) or the full width, and centred the other way.
QRect PreviewPlacement(QSize image, const QRect& pane);

// The folder a place opens on this machine, empty when it has none: Recent and Bookmarks have no
// folder on Linux; Documents and Desktop are the XDG user folders; Network is where the desktop
// mounts network places ($XDG_RUNTIME_DIR/gvfs). A folder that does not exist counts as none.
std::string PlaceFolder(unsigned placeId);

}  // namespace ZVFileDialogLayout
