/*
 * Turns plain values into control rectangles, file names, filter entries and folders, and keeps no
 * state between calls. Resize measures from the client area's edges, with the list's corner and
 * the label and edit columns given by the caller. ParseFilter splits a filter text into entries,
 * which QtNameFilter then rewrites one by one and whose patterns have the form TypeChangeName
 * takes. PlaceFolder alone looks at the machine. Where there is no answer the result is empty
 * rather than an error.
 */
#include "dialog/framework/ZVFileDialogLayout.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <algorithm>

namespace ZVFileDialogLayout {

Geometry Resize(const Metrics& m) {
    Geometry g;
    const int h = m.okHeight, w = m.okWidth, gap = m.gap;
    // The working area: the client area less the gap on every side (right and bottom exclusive).
    const int L = gap, T = gap, R = m.client.width() - gap, B = m.client.height() - gap;

    // With a client width of 600, gap 10 and a bar of 90, R is 590 and the list gets 590 - 10 - 10
    // - 90 = 480, or 320 beside a preview. This assumes the list's corner lies one gap right of
    // the bar.
    int listWidth = R - gap - L - m.placesWidth;
    if (m.preview) listWidth -= gap + kPreviewWidth;
    const int listBottom = B - 3 * h - 3 * gap;
    g.list = QRect(m.listTopLeft.x(), m.listTopLeft.y(), std::max(listWidth, 0),
                   std::max(listBottom - m.listTopLeft.y(), 0));
    const int topHeight = std::max(m.listTopLeft.y() - gap - T, 0);
    g.lookInLabel = QRect(m.labelX, T + (topHeight - m.labelHeight) / 2, m.labelWidth, m.labelHeight);
    g.top = QRect(m.editX, T, std::max(R - m.editX, 0), topHeight);
    if (m.preview) {
        const int left = g.list.x() + g.list.width() + gap;
        g.preview = QRect(left, g.list.y(), std::max(R - left, 0), g.list.height());
    }

    // Rows are counted up from the bottom. For B = 390, h = 25 and a gap of 10 they start at 295,
    // 330 and 365, and the list ends at 285, one gap above the first.
    const int row1 = B - 3 * h - 2 * gap, row2 = B - 2 * h - gap, row3 = B - h;
    const int labelDy = (h - m.labelHeight) / 2;
    const int editWidth = std::max(R - w - 2 * gap - m.editX, 0);
    g.nameLabel = QRect(m.labelX, row1 + labelDy, m.labelWidth, m.labelHeight);
    g.nameEdit = QRect(m.editX, row1, editWidth, h);
    g.ok = QRect(R - w, row1, w, h);
    g.typeLabel = QRect(m.labelX, row2 + labelDy, m.labelWidth, m.labelHeight);
    g.typeCombo = QRect(m.editX, row2, editWidth, h);
    g.cancel = QRect(R - w, row2, w, h);
    // Without Help its rectangle stays empty, and the two controls to its left keep their places.
    if (m.help) g.help = QRect(R - w, row3, w, h);
    g.previewCheck = QRect(R - 2 * w - gap, row3, w, h);
    g.options = QRect(R - 3 * w - 2 * gap, row3, w, h);

    const int barHeight = std::max(B - T, 0);
    g.places = QRect(L, T, m.placesWidth, barHeight);
    for (std::size_t i = 0; i < g.placeButtons.size(); ++i) {
        // Multiplying before dividing spreads the rounding: a bar 383 high gives tops 0, 76, 153,
        // 229 and 306, where steps of a rounded 76 would drift to 304.
        const int top = int(i) * barHeight / 5;
        g.placeButtons[i] = QRect(0, top, m.placesWidth, barHeight / 5);
    }
    return g;
}

std::optional<std::string> TypeChangeName(const std::string& name, const std::string& pattern) {
    // The name without its extension: only a dot after the last folder separator starts one.
    std::string base = name;
    const std::size_t slash = base.find_last_of("/\\");
    const std::size_t dot = base.find_last_of('.');
    // In "plans.v2/part" the last dot comes before the slash and belongs to the folder, so nothing
    // is cut.
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) base.erase(dot);
    if (base.empty()) return std::nullopt;
    std::string extension = pattern;
    // Dropping the star and then everything from the first semicolon turns "*.dim;*.txt" into
    // ".dim".
    if (!extension.empty() && extension.front() == '*') extension.erase(0, 1);
    if (const std::size_t semicolon = extension.find(';'); semicolon != std::string::npos)
        extension.erase(semicolon);
    std::string result = base + extension;
    // Catches a wildcard from either side: "*.*" leaves ".*" as extension, and a typed "*.zvd"
    // leaves "*" as base.
    if (result.find('*') != std::string::npos) return std::nullopt;
    return result;
}

std::vector<FilterEntry> ParseFilter(const std::string& filter) {
    const QStringList parts = QString::fromStdString(filter).split('|');
    std::vector<FilterEntry> entries;
    // Parts are taken in pairs, and a last part without a partner is dropped.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString description = parts[i].trimmed();
        const QString pattern = parts[i + 1].trimmed();
        if (description.isEmpty() || pattern.isEmpty()) break;  // "||" ends the list
        entries.push_back({description.toStdString(), pattern.toStdString()});
    }
    return entries;
}

std::string QtNameFilter(const FilterEntry& entry) {
    // Qt takes the patterns from the last brackets of the name filter and splits them at blanks only,
    // so "(*.zvd;*.zvt)" would be one pattern that matches nothing. The description keeps its own
    // words; brackets of its own that hold patterns are replaced by the entry's, separated by blanks.
    QString description = QString::fromStdString(entry.description).trimmed();
    if (description.endsWith(')')) {
        const qsizetype open = description.lastIndexOf('(');
        const QString inside = open < 0 ? QString() : description.mid(open + 1, description.size() - open - 2);
        // Brackets without a wildcard are ordinary words and stay: "Parts (mm)" with "*.zvd"
        // becomes "Parts (mm) (*.zvd)".
        if (open >= 0 && (inside.contains('*') || inside.contains('?')))
            description = description.left(open).trimmed();
    }
    QStringList patterns;
    for (const QString& piece : QString::fromStdString(entry.pattern).split(QRegularExpression("[;\\s]+")))
        if (!piece.isEmpty()) patterns << piece;
    // An entry that names no pattern lists every file rather than none.
    if (patterns.isEmpty()) patterns << QStringLiteral("*");
    if (description.isEmpty()) description = patterns.join(' ');
    return (description + " (" + patterns.join(' ') + ")").toStdString();
}

QRect PreviewPlacement(QSize image, const QRect& pane) {
    const QRect target = pane.adjusted(2, 2, -2, -2);
    if (image.isEmpty() || target.isEmpty()) return {};
    const int tw = target.width(), th = target.height();
    const int iw = image.width(), ih = image.height();
    if (iw <= tw && ih <= th) return QRect(target.x() + (tw - iw) / 2, target.y() + (th - ih) / 2, iw, ih);
    // Compares the overshoot in pixels, not the ratio. In a target of 146 x 196 a 200 x 400
    // picture is over by 54 and 204, so it takes the full height and a width of 200 * 196 / 400 =
    // 98.
    if (iw - tw < ih - th) {
        // The product is formed in 64 bits so that big pictures cannot overflow it, and a very
        // thin picture keeps at least one pixel.
        const int width = std::max(int(qint64(iw) * th / ih), 1);
        return QRect(target.x() + (tw - width) / 2, target.y(), width, th);
    }
    const int height = std::max(int(qint64(ih) * tw / iw), 1);
    return QRect(target.x(), target.y() + (th - height) / 2, tw, height);
}

std::string PlaceFolder(unsigned placeId) {
    QString folder;
    switch (placeId) {
        case 878:
            folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
            break;
        case 879:
            folder = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
            break;
        case 881: {
            const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
            // With the variable unset the path would be relative, and a "gvfs" in the current
            // directory could be taken for the network folder.
            if (!runtime.isEmpty()) folder = QDir(runtime).filePath(QStringLiteral("gvfs"));
            break;
        }
        default:
            break;
    }
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) return {};
    return QDir::cleanPath(folder).toStdString();
}

}  // namespace ZVFileDialogLayout
