/*
 * Turns a body with its attribute table and unit scale into one string of bytes, and turns such
 * bytes back into a body. The string is a mark, a version number and three length-prefixed
 * sections: header, kernel block and attributes. Reading goes from the cheap checks to the costly
 * ones: first the framing and units, then a trial read of the kernel block in a child process, and
 * only then the read that yields the body. The attributes come last, because they are read against
 * the finished body. The first failing step ends the read with an outcome, so no half-restored
 * result comes back.
 */
#include "modeller/bodies/ZVModellerStream.h"

#include <BRepCheck_Analyzer.hxx>
#include <BinTools.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_Shape.hxx>
#include <TopoDS_TShape.hxx>

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstring>
#include <istream>
#include <optional>
#include <ostream>
#include <streambuf>
#include <sstream>
#include <unordered_map>
#include <utility>
#include <vector>

#include "modeller/bodies/ZVBinaryFile.h"
#include "modeller/bodies/ZVModellerBodyKeys.h"
#include "modeller/detail/ZVModellerGuard.h"
#include "modeller/detail/ZVModellerProgress.h"
#include "modeller/detail/ZVModellerShapeAccess.h"

namespace {

// A read-only stream buffer over bytes held elsewhere.
class ViewBuffer : public std::streambuf {
public:
    explicit ViewBuffer(std::string_view bytes) {
        char* data = const_cast<char*>(bytes.data());  // never written through
        // The whole range is the get area from the start and nothing refills it, so the stream
        // meets end of file right after the last byte.
        setg(data, data, data + bytes.size());
    }

protected:
    // The standard base class fails every seek, so tellg and seekg on the stream work only through
    // this override. In a view of 100 bytes read up to 40, moving by 10 from the current place
    // gives 50, while moving by -50 is refused and leaves the position as it was. The end itself,
    // 100, is a valid target.
    pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode which) override {
        if (!(which & std::ios_base::in)) return pos_type(off_type(-1));
        char* target = (dir == std::ios_base::beg   ? eback()
                        : dir == std::ios_base::end ? egptr()
                                                    : gptr()) +
                       off;
        if (target < eback() || target > egptr()) return pos_type(off_type(-1));
        setg(eback(), target, egptr());
        return pos_type(target - eback());
    }
    pos_type seekpos(pos_type pos, std::ios_base::openmode which) override {
        return seekoff(off_type(pos), std::ios_base::beg, which);
    }
};

constexpr char kMagic[8] = {'Z', 'V', 'B', 'O', 'D', 'Y', '\r', '\n'};
constexpr std::string_view kProduct = "ZOLVEN20";

// Low byte first whatever the machine's own order: 0x01020304 is stored as 04 03 02 01.
// Reader::U32 puts it together the same way.
void PutU32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void PutU64(std::string& out, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
// The length always takes 8 bytes, so an empty section is still written, as eight zero bytes.
void PutSection(std::string& out, std::string_view bytes) {
    PutU64(out, bytes.size());
    out.append(bytes);
}

// Walks the bytes front to back. pos_ never passes the size, so the subtraction in each bounds
// check cannot wrap; a test on pos_ plus a length could. After a failed call the callers give up,
// since the position may already stand behind a length whose section is missing.
class Reader {
public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}
    bool Skip(std::size_t n) {
        if (bytes_.size() - pos_ < n) return false;
        pos_ += n;
        return true;
    }
    bool U32(std::uint32_t& v) {
        if (bytes_.size() - pos_ < 4) return false;
        v = 0;
        for (int i = 0; i < 4; ++i)
            v |= std::uint32_t{static_cast<std::uint8_t>(bytes_[pos_ + i])} << (8 * i);
        pos_ += 4;
        return true;
    }
    bool U64(std::uint64_t& v) {
        if (bytes_.size() - pos_ < 8) return false;
        v = 0;
        for (int i = 0; i < 8; ++i)
            v |= std::uint64_t{static_cast<std::uint8_t>(bytes_[pos_ + i])} << (8 * i);
        pos_ += 8;
        return true;
    }
    bool Section(std::string_view& v) {
        std::uint64_t length = 0;
        // The comparison is made before the length is narrowed or added to pos_, so a huge damaged
        // length is refused here instead of wrapping around.
        if (!U64(length) || bytes_.size() - pos_ < length) return false;
        // A view into the caller's bytes, not a copy: it holds only as long as they do.
        v = bytes_.substr(pos_, static_cast<std::size_t>(length));
        pos_ += static_cast<std::size_t>(length);
        return true;
    }
    bool AtEnd() const { return pos_ == bytes_.size(); }

private:
    std::string_view bytes_;
    std::size_t pos_ = 0;
};

ZVModellerOutcome Damaged(const std::string& what) {
    return ZVModellerOutcome::Failed(ZVModellerOutcome::kBadStream, ZVModellerOperation::kRestoreEntityList,
                                     "the stored body " + what);
}

// Whether every link between the read shapes is one the kernel's walks can follow: a known orientation,
// a part of a lower kind than its owner (compounds may hold compounds), and no shape among its own
// parts. The walks trust all three; one flipped bit breaks them without a word. Walked once per kernel
// shape, with a stack of our own, so that no data can make the walk deep.
bool SoundLinks(const TopoDS_Shape& root) {
    const auto known = [](TopAbs_Orientation o) { return o >= TopAbs_FORWARD && o <= TopAbs_EXTERNAL; };
    if (root.IsNull() || !known(root.Orientation())) return false;
    enum class Seen : std::uint8_t { kOpen, kDone };
    std::unordered_map<const TopoDS_TShape*, Seen> seen;
    struct Visit {
        TopoDS_Shape shape;
        TopoDS_Iterator parts;
    };
    std::vector<Visit> stack;
    const auto enter = [&](const TopoDS_Shape& shape) {
        // Keyed by the underlying kernel shape, not by the placed and oriented reference to it. An
        // edge shared by two faces is walked under the first; under the second it is found done,
        // and only that link is checked.
        seen[shape.TShape().get()] = Seen::kOpen;
        // The two false flags hand out each part with its own stored orientation and location, not
        // combined with the owner's, so the orientation tested is the one that was read.
        stack.push_back({shape, TopoDS_Iterator(shape, false, false)});
    };
    enter(root);
    while (!stack.empty()) {
        Visit& top = stack.back();
        if (!top.parts.More()) {
            seen[top.shape.TShape().get()] = Seen::kDone;
            stack.pop_back();
            continue;
        }
        // Part and owner kind are copied out and the iterator is advanced before enter() runs: its
        // push_back may move the stack's storage, after which `top` refers to nothing.
        const TopoDS_Shape part = top.parts.Value();
        const TopAbs_ShapeEnum owner = top.shape.ShapeType();
        top.parts.Next();
        if (part.IsNull() || !known(part.Orientation())) return false;
        const TopAbs_ShapeEnum kind = part.ShapeType();
        // The kernel numbers kinds from compound (0) to vertex (7), so a lower kind has a higher
        // number. A face (4) holding a wire (5) passes; a wire holding a face, or a face holding a
        // face, does not.
        if (kind < owner || (kind == owner && owner != TopAbs_COMPOUND) || kind > TopAbs_VERTEX) return false;
        const auto it = seen.find(part.TShape().get());
        if (it == seen.end()) enter(part);
        else if (it->second == Seen::kOpen) return false;  // a shape among its own parts
    }
    return true;
}

// Whether the kernel's checker finds every face of the body sound: each face with its wires, edges and
// vertices, alone (the faces' own faults are what break meshing and drawing).
bool SoundFaces(const TopoDS_Shape& shape) {
    // A shape without faces passes; Read refuses it later by counting them.
    for (TopExp_Explorer x(shape, TopAbs_FACE); x.More(); x.Next())
        if (!BRepCheck_Analyzer(x.Current(), true).IsValid()) return false;
    return true;
}

constexpr const char* kBadLinksText = "its faces and edges are linked in a way no body can be";
// How the checking process ends.
constexpr int kSound = 0, kFaultyFaces = 1, kBadLinks = 2;

// How long the check of one stored body may take.
constexpr unsigned kCheckSeconds = 30;

// Reads the kernel block and checks what it holds, in a process of its own: damaged data can make the
// kernel's reader hand out shapes whose geometry lies anywhere in memory, which no check in this
// process could touch safely, and the check of such data can run on and on. Empty when the body is
// sound, else what is wrong with it.
std::optional<std::string> CheckApart(std::string_view kernel) {
    // The child starts with a copy of this process's memory, so it can read the kernel bytes
    // directly, and only its exit status comes back.
    const pid_t child = ::fork();
    if (child < 0) return std::nullopt;  // no process to spare: the reading below still checks the links
    if (child == 0) {
        // A forked child inherits the signal mask and handlers. With SIGALRM blocked or handled
        // the alarm would not end it, so both are reset before the alarm is set.
        sigset_t alarmOnly;
        sigemptyset(&alarmOnly);
        sigaddset(&alarmOnly, SIGALRM);
        (void)::sigprocmask(SIG_UNBLOCK, &alarmOnly, nullptr);
        (void)std::signal(SIGALRM, SIG_DFL);
        ::alarm(kCheckSeconds);
        // The verdict if the kernel throws: the catch below leaves it as it is. The child then
        // leaves through _exit, which runs none of the exit handlers and flushes none of the
        // stream buffers it shares by copy with the parent.
        int verdict = kFaultyFaces;
        try {
            ViewBuffer view(kernel);
            std::istream stream(&view);
            TopoDS_Shape shape;
            BinTools::Read(shape, stream);
            // Links come first, because the face check walks the shape through them.
            verdict = !SoundLinks(shape) ? kBadLinks : SoundFaces(shape) ? kSound : kFaultyFaces;
        } catch (...) {
        }
        ::_exit(verdict);
    }
    int status = 0;
    // A signal arriving in this process can break off the wait; it is then taken up again.
    while (::waitpid(child, &status, 0) < 0)
        if (errno != EINTR) return std::nullopt;
    if (WIFEXITED(status) && WEXITSTATUS(status) == kSound) return std::nullopt;
    if (WIFEXITED(status) && WEXITSTATUS(status) == kBadLinks) return std::string(kBadLinksText);
    if (WIFEXITED(status)) return std::string("the modeller's check finds faults in its faces");
    // Ended by its own alarm, as opposed to any other signal, such as a segmentation fault, which
    // falls through to the last line.
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM)
        return "the modeller's check of it did not end within " + std::to_string(kCheckSeconds) + " seconds";
    return std::string("the modeller fails on it");
}

}  // namespace

bool ZVModellerStream::IsOurs(std::string_view bytes) {
    return bytes.size() >= sizeof kMagic && std::memcmp(bytes.data(), kMagic, sizeof kMagic) == 0;
}

ZVModellerResult<std::string> ZVModellerStream::Write(const ZVModellerShape& body,
                                                      const ZVModellerAttribTable& attributes,
                                                      double mmPerUnit) {
    const char* operation = ZVModellerOperation::kSaveEntityList;
    const TopoDS_Shape& shape = ZVModellerShapeAccess::Shape(body);
    if (shape.IsNull())
        return ZVModellerOutcome::Failed(ZVModellerOutcome::kWrongShape, operation, "there is no body");
    return ZVModellerGuarded(operation, [&]() -> ZVModellerResult<std::string> {
        std::string kernel;
        {
            // The file passes what it is given on to `kernel`. The block destroys stream and file
            // before `kernel` is put into a section.
            ZVBinaryFile file([&kernel](const char* bytes, std::size_t size) { kernel.append(bytes, size); },
                              true);
            std::ostream out(&file);
            const Handle(ZVModellerProgress) progress = new ZVModellerProgress(operation);
            // Triangles and normals are left out (the two false flags), so a restored body has to
            // be meshed anew.
            BinTools::Write(shape, out, false, false, BinTools_FormatVersion_CURRENT, progress->Start());
            // Asked before the stream's state, so that a stopped save is reported as interrupted
            // and not as a failed write.
            if (progress->Stopped()) return progress->Interrupted();
            if (!out) return ZVModellerNotDone(operation);
        }
        std::string header(kProduct);
        std::uint64_t bits = 0;
        static_assert(sizeof bits == sizeof mmPerUnit);
        // The scale is kept as the exact bits of the double, with no rounding through text: 1.0 is
        // 0x3FF0000000000000, stored as six zero bytes, then F0 3F.
        std::memcpy(&bits, &mmPerUnit, sizeof bits);
        PutU64(header, bits);
        // The mark has no terminating zero, so its length must be given.
        std::string out(kMagic, sizeof kMagic);
        // Mark, version, header, kernel, attributes: Read takes them in this same order. With 8 +
        // 4 bytes in front and a header section of 8 + 16, the kernel block's own bytes start at
        // offset 44.
        PutU32(out, kVersion);
        PutSection(out, header);
        PutSection(out, kernel);
        PutSection(out, attributes.Write());
        return out;
    });
}

ZVModellerResult<ZVModellerStream::Restored> ZVModellerStream::Read(std::string_view bytes) {
    const char* operation = ZVModellerOperation::kRestoreEntityList;
    if (!IsOurs(bytes)) return Damaged("is not of this program");
    Reader in(bytes);
    std::uint32_t version = 0;
    std::string_view header, kernel, table;
    if (!in.Skip(sizeof kMagic) || !in.U32(version)) return Damaged("ends in its header");
    if (version == 0 || version > kVersion)
        return Damaged("is of format version " + std::to_string(version) +
                       ", which this program does not know");
    if (!in.Section(header) || !in.Section(kernel) || !in.Section(table))
        return Damaged("ends inside a section");
    if (!in.AtEnd()) return Damaged("has bytes after its last section");
    // The header is exactly 16 bytes, 8 of product name and 8 of scale, which also keeps the loop
    // below within its bounds.
    if (header.size() != kProduct.size() + 8 || header.substr(0, kProduct.size()) != kProduct)
        return Damaged("has a header this program does not know");
    Restored restored;
    std::uint64_t bits = 0;
    for (int i = 0; i < 8; ++i)
        bits |= std::uint64_t{static_cast<std::uint8_t>(header[kProduct.size() + i])} << (8 * i);
    std::memcpy(&restored.mmPerUnit, &bits, sizeof bits);
    // Written as a negated comparison so that a NaN, for which every comparison is false, is
    // refused along with zero and negative values.
    if (!(restored.mmPerUnit > 0) || !std::isfinite(restored.mmPerUnit)) return Damaged("names no units");

    // Must come before the block is read in this process: data that crashes or stalls the kernel
    // then does so in the child.
    if (const std::optional<std::string> fault = CheckApart(kernel)) return Damaged("cannot be read: " + *fault);
    ZVModellerResult<ZVModellerShape> body =
        ZVModellerGuarded(operation, [&]() -> ZVModellerResult<ZVModellerShape> {
            // Read in place: the bytes are not copied.
            ViewBuffer view(kernel);
            std::istream stream(&view);
            TopoDS_Shape shape;
            const Handle(ZVModellerProgress) progress = new ZVModellerProgress(operation);
            // The block is read a second time, since the shape the child built ended with it.
            BinTools::Read(shape, stream, progress->Start());
            // A stopped read may leave the shape incomplete, so this is asked before its links are
            // judged.
            if (progress->Stopped()) return progress->Interrupted();
            if (!SoundLinks(shape))
                return ZVModellerOutcome::Failed(ZVModellerOutcome::kBadStream, operation, kBadLinksText);
            return ZVModellerShapeAccess::Wrap(shape);
        });
    // An interruption is passed on as it is; wrapped by Damaged it would tell the user that a good
    // body is broken.
    if (!body.ok() && body.outcome().ErrorNumber() == ZVModellerOutcome::kInterrupted) return body.outcome();
    if (!body.ok()) return Damaged("cannot be read: " + body.outcome().Message());
    if (body->IsNull() || ZVModellerBodyKeys::Count(*body, ZVSubShapeKind::kFace) == 0)
        return ZVModellerOutcome::Failed(ZVModellerOutcome::kWrongShape, operation,
                                         "the stored body has no faces");
    // Needs the body in place, so it runs before the body is moved into the result.
    auto attributes = ZVModellerAttribTable::Read(table, *body);
    if (!attributes.ok()) return attributes.outcome();
    restored.body = std::move(body).value();
    restored.attributes = std::move(attributes).value();
    return restored;
}
