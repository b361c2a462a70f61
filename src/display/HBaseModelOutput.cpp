// The model object's picture files: scene and stream files, the HTML page, images and plots.
#include "display/HBaseModel.h"
#include "display/HBaseView.h"
#include "display/HUtilityImage.h"
#include "display/ZVDisplayDB.h"
#include "display/ZVOpenSegment.h"
#include "display/ZVUserIndex.h"
#include "platform/graphics/picture/ZVGPictureWriter.h"
#include "services/ZVReplacingFile.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <algorithm>
#include <map>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

namespace {

// Each OutputSegment opens this segment and then an unnamed child under it, so the temporary
// drivers are gathered in one place.
constexpr const char* kOutputRoot = "/driver/picture output";

// One row ties the text that starts a driver name to the picture type it stands for.
struct Driver {
    const char* root;
    int type;
};
// WriteHOOPS indexes this table with type - kHpgl, so the rows must stay in the order of the type
// constants. Write searches it by prefix instead, and the closing slash of each root keeps an
// hpgl2 text from matching the hpgl row.
constexpr Driver kDrivers[] = {
    {"?driver/hpgl/", HBaseModel::kHpgl},
    {"?driver/hpgl2/", HBaseModel::kHpgl2},
    {"?driver/cgm/", HBaseModel::kCgm},
};

// A key of 0, or one that is not a segment, gives no camera. Callers can therefore pass
// OutputSegment::Key() without a test of their own, even when that segment could not be made.
std::optional<ZVGCamera> CameraOf(long segment) {
    if (segment == 0 || ZVDisplayDB::Get().KindOf(segment) != ZVGKeyKind::Segment) return std::nullopt;
    // The nearest camera up the tree: no need to merge every other attribute on the way.
    return ZVDisplayDB::Get().NetCamera(segment);
}

// kPictureSize along the field's longer side, the other side in proportion (at least 1).
std::pair<int, int> PictureSize(const ZVGCamera& camera) {
    const double w = camera.fieldWidth, h = camera.fieldHeight;
    const int n = HBaseModel::kPictureSize;
    // The negated comparisons also catch NaN, so a field with no usable size gives a square
    // picture instead of a division by zero. For a sound field of 4 by 2 and n = 1000, the result
    // is 1000 by 500.
    if (!(w > 0) || !(h > 0) || !std::isfinite(w) || !std::isfinite(h)) return {n, n};
    if (w >= h) return {n, std::max(1, static_cast<int>(std::lround(n * h / w)))};
    return {std::max(1, static_cast<int>(std::lround(n * w / h))), n};
}

// The lowest byte goes first whatever the machine's own order is: 0x01020304 is written as 04 03
// 02 01.
void PutU32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void PutU64(std::string& out, uint64_t v) {
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void PutF32(std::string& out, float f) {
    uint32_t v;
    // Copying the bits keeps the float's exact pattern for PutU32 and avoids reading it through a
    // pointer of another type.
    std::memcpy(&v, &f, sizeof v);
    PutU32(out, v);
}

// After the magic come 68 bytes before the scene: version 4, three points 36, field 8, projection
// flag 1, name length 4, name 7 and scene length 8. Nothing pads or marks these fields, so a
// reader depends on this exact order and on these widths.
std::string StreamBytes(const ZVGCamera& camera, const std::string& scene) {
    std::string out(HBaseModel::kStreamMagic, sizeof HBaseModel::kStreamMagic);
    PutU32(out, HBaseModel::kStreamVersion);
    for (const ZVGPoint& p : {camera.position, camera.target, camera.up}) {
        PutF32(out, p.x);
        PutF32(out, p.y);
        PutF32(out, p.z);
    }
    PutF32(out, camera.fieldWidth);
    PutF32(out, camera.fieldHeight);
    out.push_back(camera.perspective ? 1 : 0);
    constexpr std::string_view kName = "default";
    PutU32(out, static_cast<uint32_t>(kName.size()));
    out.append(kName);
    PutU64(out, scene.size());
    out.append(scene);
    return out;
}

// The text is walked once and the result is never scanned again, so the ampersands added here are
// not escaped a second time. Both kinds of quote are replaced, which lets the result stand inside
// an attribute value too.
std::string HtmlEscaped(std::string_view text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// A temporary driver segment that draws a view as an output does: the view's render mode and
// camera, its scene included, marked as printing output. Deleted when it goes.
class OutputSegment {
public:
    OutputSegment(long model, const HBaseView& view) {
        ZVGraphicsDB& db = ZVDisplayDB::Get();
        {
            ZVOpenSegment root(kOutputRoot);
            // Leaving early keeps key_ at 0. The callers notice it when CameraOf finds no camera
            // for that key, and the destructor then has nothing to delete.
            if (root.Key() == kZVGFailed) return;
            ZVOpenSegment driver("");
            key_ = driver.Key() == kZVGFailed ? 0 : driver.Key();
            if (key_ == 0) return;
            db.SetWindowFrame("off");
            if (db.KindOf(model) == ZVGKeyKind::Segment) db.StyleSegmentByKey(model);
            db.IncludeSegmentByKey(view.GetSceneKey());
        }
        // The new segment serves as view and scene at once, so options, visibility and the view's
        // camera all land on it. This is the camera that CameraOf reads back later. No light is
        // turned, and the texts for a window without OpenGL are used.
        view.CopySettings(true, true, false, key_, key_, 0, false);
        std::optional<ZVGUserValue> dispView;
        if (view.GetViewKey() != 0) {
            // ShowUserIndex is asked while the view's own segment is open, so the value is fetched
            // here and kept until the driver segment is open.
            ZVOpenSegment own(view.GetViewKey());
            if (own.Key() != kZVGFailed) dispView = db.ShowUserIndex(ZVUserIndex::kViewDispView);
        }
        ZVOpenSegment driver(key_);
        db.SetDriverOptions("fixed colors = 8");
        if (view.GetRenderMode() != 2 && view.GetRenderMode() != 3) db.UnsetRenderingOptions("hsr algorithm");
        // CopySettings has just set a technology through its hidden-line text, so this has to come
        // after that call.
        db.UnsetRenderingOptions("technology");
        db.SetUserIndex(ZVUserIndex::kOutputKind, ZVGUserValue::Int(ZVUserIndex::kOutputPrint));
        if (dispView) db.SetUserIndex(ZVUserIndex::kViewDispView, *dispView);
    }
    ~OutputSegment() {
        ZVGraphicsDB& db = ZVDisplayDB::Get();
        // The kind is checked first because the key may no longer name a segment by now.
        if (key_ != 0 && db.KindOf(key_) == ZVGKeyKind::Segment) db.DeleteByKey(key_);
    }
    // A copy would hold the same key, and both destructors would try to delete the one segment.
    OutputSegment(const OutputSegment&) = delete;
    OutputSegment& operator=(const OutputSegment&) = delete;

    long Key() const { return key_; }

private:
    long key_ = 0;
};

}  // namespace

// Every failure leaves its reason in m_lastError and returns false. The view may be null for a
// scene file or an image; stream, page and plot refuse that themselves. The image key is used by
// the two image types alone.
bool HBaseModel::WriteHOOPS(const char* path, int type, HBaseView* view, long image) {
    m_lastError.clear();
    auto fail = [this](std::string why) {
        m_lastError = std::move(why);
        return false;
    };
    if (!path || !*path) return fail("No file name was given.");
    const std::string target = path;
    // This range check also protects the default branch below, which turns the type into an index
    // of kDrivers.
    if (type < kSceneFile || type > kCgm) return fail("Unknown picture type " + std::to_string(type) + ".");
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    // A view that shows a model of its own, such as a layout, has that one written in place of
    // this object's model.
    const long segment = view && view->GetModelKey() != 0 ? view->GetModelKey() : m_model;
    if (db.KindOf(segment) != ZVGKeyKind::Segment) return fail("The picture has no model to write.");

    // The triads are left out, and a layout takes the part's colours and the model's text font:
    // all of it is put back however the writing ends.
    struct Restore {
        // The guard is created after the argument checks, so a refused call does not touch the
        // triads. From here on every return runs its destructor.
        explicit Restore(HBaseModel& m) : model(m) {}
        Restore(const Restore&) = delete;
        Restore& operator=(const Restore&) = delete;
        HBaseModel& model;
        long segment = 0, style = 0;
        bool font = false;
        std::map<std::string, std::string> oldFont;
        ~Restore() {
            ZVGraphicsDB& db = ZVDisplayDB::Get();
            if (font) {
                ZVOpenSegment open(segment);
                if (open.Key() != kZVGFailed) {
                    if (style != 0 && db.KindOf(style) == ZVGKeyKind::Style) db.DeleteByKey(style);
                    // The font is cleared before the old options are set again; otherwise options
                    // added for the writing would remain beside them. An empty oldFont leaves the
                    // segment with no font options of its own, as before.
                    db.UnsetTextFont();
                    std::string text;
                    for (const auto& [name, value] : oldFont)
                        text += (text.empty() ? "" : ", ") + name + "=" + value;
                    if (!text.empty()) db.SetTextFont(text);
                }
            }
            model.IncludeAxes();
        }
    } restore(*this);
    // The guard must already exist here, as its destructor is what includes the triads again.
    FlushAxes();
    if (segment != m_model) {
        ZVOpenSegment open(segment);
        restore.segment = segment;
        // The old options are copied before SetTextFont below changes them.
        if (const ZVGAttributes* a = db.Attributes(segment)) restore.oldFont = a->textFont;
        restore.font = true;
        if (m_documentStyle != 0 && db.KindOf(m_documentStyle) == ZVGKeyKind::Segment)
            restore.style = db.StyleSegmentByKey(m_documentStyle);
        db.SetTextFont("size = 1.0 oru, transforms = on");
    }

    // Each step runs only if the one before it succeeded, so Commit is not reached after a failed
    // open or write, and the first error is the one reported.
    auto writeWhole = [&](const std::string& file, std::string_view bytes) {
        ZVReplacingFile out;
        ZVStatus done = out.Open(file);
        if (done) done = out.Write(bytes);
        if (done) done = out.Commit();
        if (!done) return fail(done.error().message);
        return true;
    };
    auto stream = [&](const std::string& file) {
        // The camera comes from the view's scene while the geometry comes from the chosen model
        // segment, so the two are looked up separately.
        const std::optional<ZVGCamera> camera = view ? CameraOf(view->GetSceneKey()) : std::nullopt;
        if (!camera) return fail("A stream file needs a view with a camera.");
        return writeWhole(file, StreamBytes(*camera, db.SaveScene(segment)));
    };

    switch (type) {
        case kSceneFile:
            return writeWhole(target, db.SaveScene(segment));
        case kStreamFile:
            return stream(target);
        case kHtmlPage: {
            if (!view) return fail("An HTML page needs a view.");
            // The scene file beside the page: its folder and name, the extension ".hsf".
            const size_t slash = target.rfind('/');
            // For "out/plan.v2.html" the folder is "out/", the name becomes "plan.v2" and the
            // scene file is "out/plan.v2.hsf". Without a slash the folder stays empty.
            const std::string folder =
                slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
            std::string name = target.substr(folder.size());
            // Only the last extension goes, and a dot in first place is kept, so a name such as
            // ".page" does not become empty.
            if (const size_t dot = name.rfind('.'); dot != std::string::npos && dot > 0) name.resize(dot);
            const std::string scene = folder + name + ".hsf";
            if (scene == target)
                return fail("The page and its scene file would have the same name: " + target);
            QByteArray svg;
            {
                // The inner block deletes the driver segment as soon as the drawing is in memory,
                // before either file is written.
                OutputSegment output(m_model, *view);
                const std::optional<ZVGCamera> camera = CameraOf(output.Key());
                if (camera) {
                    const auto [w, h] = PictureSize(*camera);
                    svg = ZVGPictureWriter::SvgBytes(db, output.Key(), *camera, w, h);
                }
            }
            // Whatever precedes the root element, such as an XML declaration, has no place in the
            // middle of an HTML page and is cut off. An empty drawing gives -1 here and ends the
            // call before a file is written.
            const qsizetype start = svg.indexOf("<svg");
            if (start < 0) return fail("The view could not be drawn.");
            const std::string title = HtmlEscaped(name);
            // The link is relative, since both files share a folder. Percent-encoding makes it a
            // valid URL, so a space becomes %20, and HtmlEscaped later makes it fit the attribute.
            const std::string href =
                QUrl::toPercentEncoding(QString::fromStdString(name + ".hsf"), "/").toStdString();
            std::string page;
            page += "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n";
            if (segment != m_model) page += "<meta name=\"scene-kind\" content=\"2dmodel\">\n";
            page += "<title>" + title + "</title>\n</head>\n";
            page += "<body style=\"background-color:#000033;color:#FFFFFF\">\n<h1>" + title + "</h1>\n";
            page += "<div style=\"text-align:center\">\n";
            page.append(svg.constData() + start, static_cast<size_t>(svg.size() - start));
            page += "\n<p>Download <a href=\"" + HtmlEscaped(href) + "\">" + HtmlEscaped(name + ".hsf") +
                    "</a></p>\n";
            page += "</div>\n</body>\n</html>\n";
            // The scene file is written even when the page could not be, as a picture of its own.
            const bool pageWritten = writeWhole(target, page);
            // A failing stream call overwrites m_lastError, so the page's message is kept and wins
            // when both files fail.
            const std::string pageError = m_lastError;
            const bool sceneWritten = stream(scene);
            if (!pageWritten) m_lastError = pageError;
            return pageWritten && sceneWritten;
        }
        case kTiffImage:
        case kBmpImage: {
            const bool ok = type == kTiffImage ? HUtilityImage::ImageToTiff(image, path)
                                               : HUtilityImage::ImageToBmp(image, path);
            return ok || fail("The image could not be written to " + target + ".");
        }
        default: {
            const Driver& d = kDrivers[type - kHpgl];
            // Write takes the path in single quotes after the driver root and strips them again.
            // The guard above lives until Write has returned, so the plot is drawn while the
            // triads are still out.
            return Write((std::string(d.root) + "'" + target + "'").c_str(), view);
        }
    }
}

// Splits the driver text into a driver and a quoted path, then draws the view through a temporary
// segment. It does not take the triads out itself; WriteHOOPS does that before calling it.
bool HBaseModel::Write(const char* driver, HBaseView* view) {
    m_lastError.clear();
    auto fail = [this](std::string why) {
        m_lastError = std::move(why);
        return false;
    };
    const std::string_view text = driver ? driver : "";
    const Driver* found = nullptr;
    for (const Driver& d : kDrivers)
        if (text.starts_with(d.root)) found = &d;
    // A null or unknown text ends up with no driver found. Three characters are the least that can
    // hold two quotes and a path, so an empty path is refused as well.
    std::string_view quoted = found ? text.substr(std::strlen(found->root)) : std::string_view();
    if (!found || quoted.size() < 3 || quoted.front() != '\'' || quoted.back() != '\'')
        return fail("Unknown output driver " + std::string(text) + ".");
    const QString path = QString::fromStdString(std::string(quoted.substr(1, quoted.size() - 2)));
    if (!view || view->GetSceneKey() == 0) return fail("A plot needs a view.");

    ZVGraphicsDB& db = ZVDisplayDB::Get();
    // This object must outlive the writer calls below, which read the segment by its key.
    OutputSegment output(m_model, *view);
    const std::optional<ZVGCamera> camera = CameraOf(output.Key());
    if (!camera) return fail("The view could not be drawn.");
    const auto [w, h] = PictureSize(*camera);
    const bool ok = found->type == kCgm ? ZVGPictureWriter::WriteCgm(db, output.Key(), *camera, w, h, path)
                                        : ZVGPictureWriter::WriteHpgl(db, output.Key(), *camera, w, h, path,
                                                                      found->type == kHpgl2);
    return ok || fail("The plot could not be written to " + path.toStdString() + ".");
}
