/*
 * Paints a two-coloured border around the splitter pane that holds the keyboard focus, working out
 * that pane afresh at each paint. The two colours are shared by all splitters and computed from
 * the palette on first use. Splitters can nest: the search for the active pane goes inward, while
 * redraw requests go outward through the parents.
 */
#include "ui/CActivePaneSplitter.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>

#include <algorithm>
#include <cmath>

namespace {

// Once set, the cached pair stays until UpdateActivePaneColors runs again, even if the palette
// changes.
bool s_computed = false;
QColor s_topLeft, s_bottomRight;

// Hue in sextants 0..6, saturation and value 0..1.
struct Hsv {
    double h = 0, s = 0, v = 0;
};

// The smallest channel selects the formula: pure green has red as minimum, giving 3 - 1 = 2.
Hsv ToHsv(const QColor& c) {
    const double r = c.red() / 255.0, g = c.green() / 255.0, b = c.blue() / 255.0;
    const double v = std::max({r, g, b}), m = std::min({r, g, b}), d = v - m;
    Hsv out;
    out.v = v;
    // Greys leave here with zero hue and saturation; black does too, so neither division below
    // meets a zero.
    if (d == 0) return out;
    if (r == m)
        out.h = 3 - (g - b) / d;
    else if (g == m)
        out.h = 5 - (b - r) / d;
    else
        out.h = 1 - (r - g) / d;
    if (out.h < 0) out.h += 6;
    // Pure red comes out as 5 + 1 = 6 and wraps to 0, keeping the sextant index within 0 to 5.
    if (out.h >= 6) out.h = 0;
    out.s = d / v;
    return out;
}

QColor FromHsv(const Hsv& c) {
    auto channel = [](double x) { return static_cast<int>(std::clamp(x, 0.0, 1.0) * 255.0); };
    if (c.s == 0) return QColor(channel(c.v), channel(c.v), channel(c.v));
    const int i = static_cast<int>(c.h);
    const double f = c.h - i, v = c.v, p = v * (1 - c.s), q = v * (1 - c.s * f), t = v * (1 - c.s * (1 - f));
    double r = v, g = t, b = p;
    switch (i) {
        case 1: r = q, g = v, b = p; break;
        case 2: r = p, g = v, b = t; break;
        case 3: r = p, g = q, b = v; break;
        case 4: r = t, g = p, b = v; break;
        case 5: r = v, g = p, b = q; break;
        default: break;
    }
    return QColor(channel(r), channel(g), channel(b));
}

}  // namespace

CActivePaneSplitter::CActivePaneSplitter(Qt::Orientation orientation, QWidget* parent)
    : QSplitter(orientation, parent) {
    setChildrenCollapsible(false);
    setHandleWidth(6);
}

std::pair<QColor, QColor> CActivePaneSplitter::ActivePaneColors(QColor highlight) {
    const QColor c(highlight.red(), highlight.green(), highlight.blue());
    if (c.red() == 0 && c.green() == 0 && c.blue() == 0) return {QColor(64, 64, 64), QColor(0, 0, 0)};
    Hsv other = ToHsv(c);
    // The darker colour goes first: blue 100 (value 0.39) is paired with blue 227, while blue 200
    // (0.78) becomes the second colour after blue 136.
    if (other.v < 0.5) {
        other.v += 0.5;
        return {c, FromHsv(other)};
    }
    if (other.v < 0.75) {
        other.v += 0.25;
        return {c, FromHsv(other)};
    }
    other.v -= 0.25;
    return {FromHsv(other), c};
}

void CActivePaneSplitter::UpdateActivePaneColors() {
    const auto colours = ActivePaneColors(QApplication::palette().color(QPalette::Highlight));
    s_topLeft = colours.first;
    s_bottomRight = colours.second;
    s_computed = true;
}

QColor CActivePaneSplitter::TopLeftColor() {
    if (!s_computed) UpdateActivePaneColors();
    return s_topLeft;
}

QColor CActivePaneSplitter::BottomRightColor() {
    if (!s_computed) UpdateActivePaneColors();
    return s_bottomRight;
}

QWidget* CActivePaneSplitter::ActivePane() const {
    QWidget* focus = QApplication::focusWidget();
    for (int i = 0; i < count(); ++i) {
        QWidget* pane = widget(i);
        if (focus && (pane == focus || pane->isAncestorOf(focus))) {
            // A nested splitter is never the answer itself; its own search gives the innermost
            // pane.
            if (auto* nested = dynamic_cast<CActivePaneSplitter*>(pane)) return nested->ActivePane();
            return pane;
        }
    }
    return nullptr;
}

void CActivePaneSplitter::RedrawSplitBars() {
    update();
    for (int i = 0; i < count(); ++i)
        if (QSplitterHandle* h = handle(i)) h->update();
    // The climb ends at the first parent that is not such a splitter.
    if (auto* outer = dynamic_cast<CActivePaneSplitter*>(parentWidget())) outer->RedrawSplitBars();
}

void CActivePaneSplitter::paintEvent(QPaintEvent* event) {
    QSplitter::paintEvent(event);
    // The border of the pane with the focus, in the handles' space around it.
    QWidget* pane = nullptr;
    QWidget* focus = QApplication::focusWidget();
    // Nested splitters are skipped, leaving the border to the innermost one.
    for (int i = 0; i < count(); ++i)
        if (focus && (widget(i) == focus || widget(i)->isAncestorOf(focus)) &&
            !dynamic_cast<CActivePaneSplitter*>(widget(i)))
            pane = widget(i);
    if (!pane) return;
    QPainter p(this);
    // A pane spanning x 106 to 205 gets its vertical lines at 104 and 206, just outside it.
    const QRect r = pane->geometry().adjusted(-2, -2, 1, 1);
    p.setPen(TopLeftColor());
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(BottomRightColor());
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
}
