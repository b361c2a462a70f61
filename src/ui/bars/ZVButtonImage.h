#pragma once
// The built-in button pictures of commands. The file and edit commands take the desktop's icon theme
// (new, open, save, undo, redo, print); those and the commands of the program's own bars that have a
// symbol of ours are drawn as that symbol when the theme has none; every other command is a rounded
// tile in a colour of its own with the first letters of its short name, so that every command has a
// picture that tells it from its neighbours without any image file.
#include <QPixmap>

class ZVButtonImage {
public:
    static constexpr int kSmall = 16;  // pixels, square
    static constexpr int kLarge = 32;

    // The picture of a command id at `size` pixels; `label` is what the tile shows (one or two letters
    // are drawn; empty: the id's last two digits).
    static QPixmap Draw(unsigned id, const QString& label, int size);
    // Whether the command has a picture of its own (the theme's or a symbol of ours), not a tile.
    static bool HasSymbol(unsigned id);
    // The lettered tile alone.
    static QPixmap Tile(unsigned id, const QString& label, int size);
    // The two letters a label gives: the initials of its first two words, else its first two letters.
    static QString Initials(const QString& label);
};
