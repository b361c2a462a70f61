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

private:
    static QFont& Common();
    static QFont& Monospaced();
};
