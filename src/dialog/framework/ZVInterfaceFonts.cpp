#include "dialog/framework/ZVInterfaceFonts.h"

#include <QApplication>
#include <QFontDatabase>

QFont& ZVInterfaceFonts::Common() {
    static QFont font;
    return font;
}

QFont& ZVInterfaceFonts::Monospaced() {
    static QFont font;
    return font;
}

void ZVInterfaceFonts::Create() {
    Common() = QApplication::font("QMenu");
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixed.setPointSizeF(QApplication::font("QMessageBox").pointSizeF());
    fixed.setStyleHint(QFont::TypeWriter);
    Monospaced() = fixed;
}

const QFont& ZVInterfaceFonts::fontCommon() {
    return Common();
}
const QFont& ZVInterfaceFonts::fontMonospaced() {
    return Monospaced();
}
