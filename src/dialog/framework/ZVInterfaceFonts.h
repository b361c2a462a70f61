#pragma once
// The two fonts of the interface that start-up makes: `fontCommon`, the menu font, for bars and
// panes, and `fontMonospaced`, a fixed-pitch font of the message font's size, for listings.
#include <QFont>

class ZVInterfaceFonts {
public:
    // Makes both from the desktop's fonts; needs the QApplication.
    static void Create();
    static const QFont& fontCommon();
    static const QFont& fontMonospaced();
    // `preferred` when it is drawn fixed-pitch, else the first fixed-pitch family the machine has
    // (the families every Linux desktop ships first), at the preferred size and weight. The
    // desktop's own "monospace" may resolve to a family that is not fixed-pitch at all.
    static QFont FixedPitch(const QFont& preferred);
    // The desktop's fixed font, made fixed-pitch by FixedPitch.
    static QFont SystemFixedPitch();

private:
    static QFont& Common();
    static QFont& Monospaced();
};
