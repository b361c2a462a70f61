#pragma once
// The font picker of the dimension-font and note-font commands: the program's fonts, stroke fonts
// first, with the given font chosen. A title, when given, replaces the window's caption. OK
// answers the chosen font; with none chosen (a font the list lacks) it answers the given one.
#include <QDialog>
#include <QString>

class ZVFontCombo;

class ZVSetFontDlg : public QDialog {
public:
    static constexpr int kFontList = 2565;

    ZVSetFontDlg(const QString& font, const QString& title, QWidget* parent = nullptr);

    ZVFontCombo* FontList() const { return fonts_; }
    // The font OK gives.
    QString Font() const { return font_; }

    void accept() override;

private:
    ZVFontCombo* fonts_ = nullptr;
    QString font_;
};
