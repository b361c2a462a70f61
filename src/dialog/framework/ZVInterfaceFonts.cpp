/*
 * Keeps two shared fonts that Create fills and the public getters hand out by reference. Until
 * Create has run, both are default-constructed QFonts.
 */
#include "dialog/framework/ZVInterfaceFonts.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QStringList>

#include <optional>

QFont& ZVInterfaceFonts::Common() {
    // A local static is built on the first call, so no QFont is made before main() starts.
    static QFont font;
    return font;
}

QFont& ZVInterfaceFonts::Monospaced() {
    static QFont font;
    return font;
}

void ZVInterfaceFonts::Create() {
    Common() = QApplication::font("QMenu");
    QFont fixed = SystemFixedPitch();
    fixed.setPointSizeF(QApplication::font("QMessageBox").pointSizeF());
    Monospaced() = fixed;
}

QFont ZVInterfaceFonts::FixedPitch(const QFont& preferred) {
    // QFontInfo describes the font Qt actually matched, not the one requested, so a substitute
    // that is not fixed-pitch is noticed.
    if (QFontInfo(preferred).fixedPitch()) return preferred;
    auto drawnFixed = [&](const QString& family) {
        QFont font(preferred);
        font.setFamilies({family});
        font.setStyleHint(QFont::TypeWriter);
        return QFontInfo(font).fixedPitch() ? std::optional<QFont>(font) : std::nullopt;
    };
    // The usual families first (fonts-dejavu-core is installed with the program), then any family
    // the font database calls fixed-pitch.
    QStringList families = {"DejaVu Sans Mono", "Liberation Mono", "Noto Mono", "Ubuntu Mono", "Courier New",
                            "Nimbus Mono PS", "FreeMono"};
    families += QFontDatabase::families();
    for (const QString& family : families) {
        // Qt would quietly replace a family that is not installed, and the test below would then
        // judge the substitute.
        if (!QFontDatabase::families().contains(family)) continue;
        if (auto font = drawnFixed(family)) return *font;
    }
    return preferred;  // no fixed-pitch font on the machine at all
}

QFont ZVInterfaceFonts::SystemFixedPitch() {
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixed.setStyleHint(QFont::TypeWriter);
    return FixedPitch(fixed);
}

const QFont& ZVInterfaceFonts::fontCommon() {
    return Common();
}
const QFont& ZVInterfaceFonts::fontMonospaced() {
    return Monospaced();
}
