#include "dialog/framework/ZVMessageBoxLayout.h"

#include <algorithm>

namespace ZVMessageBoxLayout {

namespace {
constexpr int kMargin = 10;     // dialog units round the content
constexpr int kGap = 7;         // between the content and the buttons, and between buttons
constexpr int kEdgeGap = 10;    // pixels kept from the screen's edge
constexpr int kMinButton = 40;  // dialog units
}  // namespace

QSize FitText(int screenWidth, const std::function<QSize(int width)>& measure) {
    int low = 0, high = screenWidth;
    int reference = -1;
    QSize fitting;
    while (low < high) {
        const int middle = low + (high - low) / 2;
        const QSize size = measure(middle);
        if (reference < 0) reference = size.height();
        if (size.height() > reference) {
            low = middle + 1;
        } else {
            fitting = size;  // the widths only come down: each fitting probe is the narrowest yet
            high = middle - 1;
        }
    }
    return reference >= 0 ? fitting : measure(std::max(screenWidth, 0));
}

QSize ButtonSize(int dluX1000, int dluY1000, int widestCaption, int tallestCaption) {
    return {std::max(DluX(kMinButton, dluX1000), widestCaption) + 2 * DluX(kGap, dluX1000),
            tallestCaption + 2 * DluY(4, dluY1000)};
}

Geometry Compute(const Input& in) {
    const auto x = [&](int units) { return DluX(units, in.dluX1000); };
    const auto y = [&](int units) { return DluY(units, in.dluY1000); };
    const bool hasIcon = !in.icon.isEmpty();
    const int n = std::max(in.buttonCount, 0);
    const int iconColumn = hasIcon ? x(kMargin) + in.icon.width() : 0;
    const int checkBand = in.checkBox ? in.button.height() : 0;
    const int rowWidth = n > 0 ? n * in.button.width() + (n - 1) * x(kGap) : 0;

    Geometry g;
    QSize text = in.text;
    // Everything but the text's height, top to bottom, and everything but its width, left to right.
    const int fixedHeight = y(kMargin) + y(kGap) + in.button.height() + y(kGap) + checkBand;
    const int fixedWidth = iconColumn + 2 * x(kMargin);
    if (!in.maxClient.isEmpty()) {
        // A text too tall for the screen is cut to what fits and scrolls; the icon never is.
        const int room = std::max(in.maxClient.height() - fixedHeight, y(8));
        if (text.height() > room && text.height() > in.icon.height()) {
            text.setHeight(std::max(room, in.icon.height()));
            text.setWidth(text.width() + in.scrollBar);
            g.textScrolls = true;
        }
        const int widthRoom = std::max(in.maxClient.width() - fixedWidth - 2, x(kMinButton));
        if (text.width() > widthRoom) text.setWidth(widthRoom);
    }
    const int contentWidth = text.width() + iconColumn;
    const int contentHeight = std::max(text.height(), hasIcon ? in.icon.height() : 0);
    g.client = QSize(std::max(contentWidth, rowWidth) + 2 * x(kMargin),
                     contentHeight + y(kGap) + in.button.height() + y(kGap) + y(kMargin) + checkBand);

    if (hasIcon) g.icon = QRect(QPoint(x(kMargin), y(kMargin)), in.icon);
    // The text, two pixels wider than measured, centred between the icon column and the right margin.
    const int textLeft = x(kMargin) + iconColumn, textRight = g.client.width() - x(kMargin);
    const int textWidth = text.width() + 2;
    g.text = QRect(textLeft + (textRight - textLeft - textWidth) / 2, y(kMargin), textWidth, text.height());

    const int buttonTop = g.client.height() - in.button.height() - y(kGap);
    int left = (g.client.width() - rowWidth) / 2;
    for (int i = 0; i < n; ++i, left += in.button.width() + x(kGap))
        g.buttons.emplace_back(QPoint(left, buttonTop), in.button);
    if (in.checkBox)
        g.checkBox = QRect(x(kMargin), buttonTop - checkBand, g.client.width() - x(kMargin), checkBand);
    return g;
}

QPoint RestoredPosition(const QRect& area, QPoint stored, QSize size) {
    // In 64 bits: stored numbers may be anything the settings held.
    const auto one = [](long long at, long long start, long long end, long long length) {
        if (at + length > end) at = end - length - kEdgeGap;
        if (at < start) at = start + kEdgeGap;
        return int(at);
    };
    return {one(stored.x(), area.left(), area.left() + (long long)area.width(), size.width()),
            one(stored.y(), area.top(), area.top() + (long long)area.height(), size.height())};
}

bool StoresPosition(const QRect& screen, QPoint topLeft) {
    return topLeft.x() > screen.left() && topLeft.y() > screen.top();
}

}  // namespace ZVMessageBoxLayout
