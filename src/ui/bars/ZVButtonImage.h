#pragma once
// The built-in button pictures of commands, drawn by the program itself: a rounded tile in a colour
// of the command's own and the first letters of its short name, so that every command has a picture
// that tells it from its neighbours without any image file.
#include <QPixmap>

class ZVButtonImage {
public:
    static constexpr int kSmall = 16;  // pixels, square
    static constexpr int kLarge = 32;

    // The picture of a command id at `size` pixels; `label` is what the tile shows (one or two letters
    // are drawn; empty: the id's last two digits).
    static QPixmap Draw(unsigned id, const QString& label, int size);
    // The two letters a label gives: the initials of its first two words, else its first two letters.
    static QString Initials(const QString& label);
};
