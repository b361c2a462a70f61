#include "platform/storage/ZVCompoundFile.h"

#include "base/ZVHugePages.h"
#include "platform/storage/ZVStorageError.h"
#include "services/ZVRegularFile.h"
#include "services/ZVReplacingFile.h"

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-impl.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-input.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-output.h>
#include <gsf/gsf-utils.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr uint8_t kCompoundMagic[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
// Real files nest a few levels (part, solids, embedded objects); anything deeper is a damaged or
// hostile directory that would otherwise recurse without bound.
constexpr int kMaxDepth = 64;

struct GObjectUnref {
    void operator()(void* p) const {
        if (p) g_object_unref(p);
    }
};
template <typename T>
using GPtr = std::unique_ptr<T, GObjectUnref>;

// libgsf reports a damaged directory entry only through its log and then leaves the entry out:
// a file read that way would lose the element on the next save. Its complaints are therefore
// caught here, kept per thread, and turn the read into a refusal.
thread_local std::string t_gsfComplaint;

void CatchGsfLog(const gchar*, GLogLevelFlags, const gchar* message, gpointer) {
    if (t_gsfComplaint.empty()) t_gsfComplaint = message && *message ? message : "complaint";
}

void EnsureGsf() {
    static const bool initialised = [] {
        gsf_init();
        const auto levels = static_cast<GLogLevelFlags>(G_LOG_LEVEL_WARNING | G_LOG_LEVEL_CRITICAL);
        for (const char* domain : {"libgsf", "libgsf:msole"}) {
            g_log_set_handler(domain, levels, CatchGsfLog, nullptr);
        }
        return true;
    }();
    (void)initialised;
}

// The open file as libgsf's input: the directory, the allocation tables and every stream are read
// straight from the file where libgsf asks for them, so that a large stream goes from the file into
// its own buffer in one read, with no image of the whole file in memory first. Reads are positioned
// (ZVFileLockBytes::ReadAt), so the copies libgsf makes for every element share one handle safely.
struct ZVFileInputState {
    ZVFileLockBytes* file = nullptr;
    std::optional<ZVError> fault;  // the first read that failed or came short
};

struct ZVFileInput {
    GsfInput base;
    ZVFileInputState* state;
    guint8* scratch;  // libgsf's own reads (no buffer given) land here
    size_t scratchSize;
};

struct ZVFileInputClass {
    GsfInputClass base;
};

G_DEFINE_TYPE(ZVFileInput, zv_file_input, GSF_INPUT_TYPE)

GsfInput* NewFileInput(ZVFileInputState* state, gsf_off_t size) {
    auto* input = static_cast<ZVFileInput*>(g_object_new(zv_file_input_get_type(), nullptr));
    input->state = state;
    gsf_input_set_size(GSF_INPUT(input), size);
    return GSF_INPUT(input);
}

GsfInput* FileInputDup(GsfInput* src, GError**) {
    return NewFileInput(reinterpret_cast<ZVFileInput*>(src)->state, gsf_input_size(src));
}

const guint8* FileInputRead(GsfInput* gsfInput, size_t n, guint8* buffer) {
    auto* input = reinterpret_cast<ZVFileInput*>(gsfInput);
    ZVFileInputState& state = *input->state;
    if (!buffer) {
        if (input->scratchSize < n) {
            guint8* grown = static_cast<guint8*>(g_try_malloc(n));
            if (!grown) return nullptr;
            g_free(input->scratch);
            input->scratch = grown;
            input->scratchSize = n;
        }
        buffer = input->scratch;
    }
    auto got = state.file->ReadAt(static_cast<uint64_t>(gsfInput->cur_offset), buffer, n);
    if (!got || got.value() != n) {
        if (!state.fault) {
            state.fault = got ? ZVError{zvstg::kReadFault, "\"" + state.file->Path() + "\" changed while being read"}
                              : got.error();
        }
        return nullptr;
    }
    return buffer;
}

// Positions are kept by GsfInput itself; every read says where it reads.
gboolean FileInputSeek(GsfInput*, gsf_off_t, GSeekType) { return FALSE; }

void FileInputFinalize(GObject* object) {
    auto* input = reinterpret_cast<ZVFileInput*>(object);
    g_free(input->scratch);
    input->scratch = nullptr;
    G_OBJECT_CLASS(zv_file_input_parent_class)->finalize(object);
}

void zv_file_input_init(ZVFileInput*) {}

void zv_file_input_class_init(ZVFileInputClass* klass) {
    G_OBJECT_CLASS(klass)->finalize = FileInputFinalize;
    GsfInputClass* input = GSF_INPUT_CLASS(klass);
    input->Dup = FileInputDup;
    input->Read = FileInputRead;
    input->Seek = FileInputSeek;
}

ZVError Damaged(const std::string& file, const std::string& what) {
    return {zvstg::kDocfileCorrupt, "\"" + file + "\" is damaged: " + what};
}

// Builds the whole tree before anything is handed out, so that a refused file leaves nothing.
ZVResult<std::shared_ptr<ZVStorage>> ReadStorage(GsfInfile* in, uint64_t fileSize, int depth,
                                                 const std::string& file, const std::string& where) {
    if (depth > kMaxDepth) return Damaged(file, "storages nested too deep");
    auto storage = std::make_shared<ZVStorage>();
    int count = gsf_infile_num_children(in);
    for (int i = 0; i < count; ++i) {
        const char* rawName = gsf_infile_name_by_index(in, i);
        GPtr<GsfInput> child(gsf_infile_child_by_index(in, i));
        if (!rawName || !child) return Damaged(file, "unreadable element in \"" + where + "\"");
        std::string name(rawName);
        std::string path = where.empty() ? name : where + "/" + name;
        bool isStorage = GSF_IS_INFILE(child.get()) && gsf_infile_num_children(GSF_INFILE(child.get())) >= 0;
        ZVStatus added;
        if (isStorage) {
            auto sub = ReadStorage(GSF_INFILE(child.get()), fileSize, depth + 1, file, path);
            if (!sub) return sub.error();
            ZVStorage::ClassId id{};
            if (GSF_IS_INFILE_MSOLE(child.get()) &&
                gsf_infile_msole_get_class_id(GSF_INFILE_MSOLE(child.get()), id.data())) {
                sub.value()->SetClassId(id);
            }
            added = storage->AddStorage(name, sub.value());
        } else {
            gsf_off_t size = gsf_input_size(child.get());
            if (size < 0 || static_cast<uint64_t>(size) > fileSize) {
                return Damaged(file, "stream \"" + path + "\" claims more bytes than the file holds");
            }
            auto stream = std::make_shared<ZVStream>();
            stream->bytes.reserve(static_cast<size_t>(size));
            zv::PreferHugePages(stream->bytes.data(), stream->bytes.capacity());
            stream->bytes.resize(static_cast<size_t>(size));
            if (size > 0 && !gsf_input_read(child.get(), static_cast<size_t>(size), stream->bytes.data())) {
                return Damaged(file, "stream \"" + path + "\" ends early");
            }
            added = storage->AddStream(name, stream);
        }
        if (!added) return Damaged(file, added.error().message + " in \"" + where + "\"");
    }
    return storage;
}

bool WriteStorage(GsfOutfile* out, const ZVStorage& storage) {
    for (const ZVStorage::Entry& e : storage.Children()) {
        GPtr<GsfOutput> child(gsf_outfile_new_child(out, e.name.c_str(), e.isStorage));
        if (!child) return false;
        bool ok = true;
        if (e.isStorage) {
            auto sub = storage.FindStorage(e.name);
            const ZVStorage::ClassId& id = sub->GetClassId();
            if (std::any_of(id.begin(), id.end(), [](uint8_t b) { return b != 0; })) {
                gsf_outfile_msole_set_class_id(GSF_OUTFILE_MSOLE(child.get()), id.data());
            }
            ok = WriteStorage(GSF_OUTFILE(child.get()), *sub);
        } else {
            const std::vector<uint8_t>& bytes = storage.FindStream(e.name)->bytes;
            // libgsf takes sizes as size_t but buffers its own chunks; large writes in pieces
            // keep its temporary copies small.
            constexpr size_t kChunk = size_t{1} << 20;
            for (size_t at = 0; ok && at < bytes.size(); at += kChunk) {
                ok = gsf_output_write(child.get(), std::min(kChunk, bytes.size() - at), bytes.data() + at);
            }
        }
        ok = gsf_output_close(child.get()) && ok;
        if (!ok) return false;
    }
    return true;
}

// Writes the compound file of the root storage `root` into `sink` and closes it; false on a
// write fault.
bool WriteImage(GsfOutput* sink, const ZVStorage& root) {
    GPtr<GsfOutfile> out(gsf_outfile_msole_new(sink));
    if (!out) return false;
    const ZVStorage::ClassId& id = root.GetClassId();
    if (std::any_of(id.begin(), id.end(), [](uint8_t b) { return b != 0; })) {
        gsf_outfile_msole_set_class_id(GSF_OUTFILE_MSOLE(out.get()), id.data());
    }
    bool ok = WriteStorage(out.get(), root);
    ok = gsf_output_close(GSF_OUTPUT(out.get())) && ok;
    // Closing the compound file closes its sink as well.
    if (!gsf_output_is_closed(sink)) ok = gsf_output_close(sink) && ok;
    return ok;
}

std::string ParentFolder(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string BaseName(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

ZVError OsError(int err, const std::string& what) {
    int code = zvstg::kWriteFault;
    if (err == ENOENT) code = zvstg::kPathNotFound;
    if (err == EACCES || err == EPERM || err == EROFS) code = zvstg::kAccessDenied;
    if (err == ENOSPC || err == EDQUOT || err == EFBIG) code = zvstg::kMediumFull;
    return {code, what + ": " + std::strerror(err)};
}

}  // namespace

ZVCompoundFile::ZVCompoundFile() : root_(std::make_shared<ZVStorage>()) {}
ZVCompoundFile::~ZVCompoundFile() = default;

ZVCompoundFile::Kind ZVCompoundFile::SniffBytes(std::span<const uint8_t> head) {
    if (head.size() >= 8 && std::equal(head.begin(), head.begin() + 8, kCompoundMagic)) return Kind::Compound;
    if (head.size() < 4) return Kind::Unknown;
    uint32_t v =
        uint32_t(head[0]) | uint32_t(head[1]) << 8 | uint32_t(head[2]) << 16 | uint32_t(head[3]) << 24;
    if (v == 0x12488421u) return Kind::OlderPartA;
    if (v == 0x5AF00FA5u) return Kind::OlderPartB;
    return Kind::Unknown;
}

ZVCompoundFile::Kind ZVCompoundFile::Sniff(const std::string& path) {
    uint8_t head[8] = {};
    auto opened = ZVRegularFile::OpenForReading(path);
    if (!opened.ok()) return Kind::Unknown;
    const int fd = *opened;
    ssize_t got = ::read(fd, head, sizeof head);
    ::close(fd);
    return got > 0 ? SniffBytes({head, static_cast<size_t>(got)}) : Kind::Unknown;
}

namespace {

// Reads the whole tree of the compound file behind `input` (of `size` bytes), and its class id.
ZVResult<std::shared_ptr<ZVStorage>> ReadCompound(GsfInput* input, uint64_t size, const std::string& displayName) {
    t_gsfComplaint.clear();
    GError* err = nullptr;
    GPtr<GsfInfile> infile(gsf_infile_msole_new(input, &err));
    if (!infile) {
        std::string why = err && err->message ? err->message : "unreadable directory";
        if (err) g_error_free(err);
        return Damaged(displayName, why);
    }
    auto root = ReadStorage(infile.get(), size, 0, displayName, "");
    if (!root) return root.error();
    if (!t_gsfComplaint.empty()) return Damaged(displayName, "an element's directory entry is invalid");
    ZVStorage::ClassId id{};
    if (gsf_infile_msole_get_class_id(GSF_INFILE_MSOLE(infile.get()), id.data())) root.value()->SetClassId(id);
    return root;
}

ZVError NotCompound(const std::string& displayName) {
    return {zvstg::kInvalidHeader, "\"" + displayName + "\" is not a compound file"};
}

}  // namespace

ZVResult<std::unique_ptr<ZVCompoundFile>> ZVCompoundFile::FromBytes(std::span<const uint8_t> bytes,
                                                                    const std::string& displayName) {
    EnsureGsf();
    if (SniffBytes(bytes) != Kind::Compound) return NotCompound(displayName);
    GPtr<GsfInput> input(gsf_input_memory_new(bytes.data(), static_cast<gsf_off_t>(bytes.size()), FALSE));
    auto root = ReadCompound(input.get(), bytes.size(), displayName);
    if (!root) return root.error();
    std::unique_ptr<ZVCompoundFile> file(new ZVCompoundFile());
    file->root_ = root.value();
    return file;
}

ZVResult<std::unique_ptr<ZVCompoundFile>> ZVCompoundFile::Open(const std::string& path, bool writable) {
    auto lock = std::make_unique<ZVFileLockBytes>();
    if (ZVStatus opened = lock->Open(path, writable); !opened) return opened.error();
    auto stat = lock->GetStat();
    if (!stat) return stat.error();
    if (stat->size > static_cast<uint64_t>(SIZE_MAX / 2) || stat->size > uint64_t{INT64_MAX}) {
        return ZVError{zvstg::kDocfileCorrupt, "\"" + path + "\" is too large"};
    }
    EnsureGsf();
    uint8_t head[8] = {};
    auto got = lock->ReadAt(0, head, sizeof head);
    if (!got) return got.error();
    if (SniffBytes({head, got.value()}) != Kind::Compound) return NotCompound(path);
    std::unique_ptr<ZVCompoundFile> file(new ZVCompoundFile());
    try {
        ZVFileInputState state{lock.get(), std::nullopt};
        GPtr<GsfInput> input(NewFileInput(&state, static_cast<gsf_off_t>(stat->size)));
        auto root = ReadCompound(input.get(), stat->size, path);
        // A failed or short read is reported as such, not as the damage libgsf takes it for.
        if (state.fault) return *state.fault;
        if (!root) return root.error();
        file->root_ = root.value();
    } catch (const std::bad_alloc&) {
        return ZVError{zvstg::kInsufficientMemory, "not enough memory to open \"" + path + "\""};
    }
    file->file_ = std::move(lock);
    file->path_ = path;
    file->writable_ = writable;
    if (writable) (void)ZVReplacingFile::RemoveStaleTemporaries(path);
    return file;
}

ZVResult<std::unique_ptr<ZVCompoundFile>> ZVCompoundFile::Create(const std::string& path) {
    std::unique_ptr<ZVCompoundFile> file(new ZVCompoundFile());
    if (ZVStatus saved = file->SaveAs(path); !saved) return saved.error();
    return file;
}

std::unique_ptr<ZVCompoundFile> ZVCompoundFile::CreateTemporary() {
    return std::unique_ptr<ZVCompoundFile>(new ZVCompoundFile());
}

ZVResult<std::vector<uint8_t>> ZVCompoundFile::ToBytes() const {
    EnsureGsf();
    std::string where;
    if (root_->HasOpenWriter(&where)) {
        return ZVError{zvstg::kInUse, "stream \"" + where + "\" is still open for writing"};
    }
    GPtr<GsfOutput> sink(gsf_output_memory_new());
    if (!WriteImage(sink.get(), *root_))
        return ZVError{zvstg::kWriteFault, "cannot write the compound file image"};
    const guint8* bytes = gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(sink.get()));
    gsf_off_t size = gsf_output_size(sink.get());
    if (!bytes || size < 0) return ZVError{zvstg::kWriteFault, "cannot write the compound file image"};
    return std::vector<uint8_t>(bytes, bytes + size);
}

ZVStatus ZVCompoundFile::WriteFile(const std::string& path, std::unique_ptr<ZVFileLockBytes>* lock) const {
    if (path.empty()) return ZVError{zvstg::kPathNotFound, "no file name to save to"};
    EnsureGsf();
    if (std::string where; root_->HasOpenWriter(&where)) {
        return ZVError{zvstg::kInUse,
                       "cannot save \"" + path + "\": stream \"" + where + "\" is still open for writing"};
    }

    // Replace the file a link points to, not the link.
    std::string target = path;
    if (char* real = ::realpath(path.c_str(), nullptr)) {
        target = real;
        std::free(real);
    }
    struct stat old {};
    bool exists = ::stat(target.c_str(), &old) == 0;
    if (exists && !S_ISREG(old.st_mode))
        return ZVError{zvstg::kAccessDenied, "\"" + path + "\" is not a regular file"};
    struct stat own {};
    bool isOwn = exists && file_ && ::stat(file_->Path().c_str(), &own) == 0 && own.st_ino == old.st_ino &&
                 own.st_dev == old.st_dev;
    if (exists && !isOwn) {
        // Another open of the target (ours or another program's) holds its lock: do not pull the
        // file away from under it.
        ZVFileLockBytes probe;
        if (ZVStatus held = probe.Open(target, false); !held && held.error().code == zvstg::kShareViolation) {
            return ZVError{zvstg::kShareViolation, "\"" + path + "\" is open elsewhere"};
        }
    }

    // The new image is written under a temporary name of the form ZVReplacingFile uses, so that
    // the ones a killed save left are known for what they are and removed here.
    (void)ZVReplacingFile::RemoveStaleTemporaries(target);
    std::string temp = ParentFolder(target) + "/." + BaseName(target) + ".XXXXXX";
    std::vector<char> name(temp.begin(), temp.end());
    name.push_back('\0');
    int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return OsError(errno, "cannot save \"" + path + "\"");
    temp = name.data();
    auto out = std::make_unique<ZVFileLockBytes>();
    // The lock is known by the name it will have, so that later saves recognise it as this file's own.
    ZVStatus step = out->Adopt(fd, target);
    mode_t mode = 0;
    if (exists) {
        mode = old.st_mode & 07777;
    } else {
        mode_t mask = ::umask(022);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (step && ::fchmod(fd, mode) != 0) step = OsError(errno, "cannot save \"" + path + "\"");
    // The image goes straight into the new file, with no copy of it in memory first.
    if (step) {
        const int own = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
        std::FILE* stream = own >= 0 ? ::fdopen(own, "wb") : nullptr;
        if (!stream) {
            step = OsError(errno, "cannot save \"" + path + "\"");
            if (own >= 0) ::close(own);
        } else {
            // The output owns the stream from here and closes it (and reports a failed flush).
            GPtr<GsfOutput> sink(gsf_output_stdio_new_FILE(temp.c_str(), stream, FALSE));
            if (!sink) {
                std::fclose(stream);
                step = ZVError{zvstg::kWriteFault,
                               "cannot save \"" + path + "\": cannot write the compound file image"};
            } else {
                errno = 0;
                if (!WriteImage(sink.get(), *root_)) {
                    const int err = errno;
                    step = err != 0
                               ? OsError(err, "cannot save \"" + path + "\"")
                               : ZVError{zvstg::kWriteFault, "cannot save \"" + path +
                                                                 "\": cannot write the compound file image"};
                }
            }
        }
    }
    if (step) step = out->Flush();
    if (step && ::rename(temp.c_str(), target.c_str()) != 0)
        step = OsError(errno, "cannot save \"" + path + "\"");
    if (!step) {
        ::unlink(temp.c_str());
        ZVError e = step.error();
        if (e.message.find(path) == std::string::npos)
            e.message = "cannot save \"" + path + "\": " + e.message;
        return e;
    }
    // Make the rename itself durable, not only the bytes.
    int dir = ::open(ParentFolder(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    if (lock) *lock = std::move(out);
    return {};
}

ZVStatus ZVCompoundFile::Save() {
    if (path_.empty()) return ZVError{zvstg::kPathNotFound, "an untitled file needs a name to be saved"};
    if (!writable_) return ZVError{zvstg::kAccessDenied, "\"" + path_ + "\" is open read-only"};
    std::unique_ptr<ZVFileLockBytes> lock;
    if (ZVStatus written = WriteFile(path_, &lock); !written) return written;
    file_ = std::move(lock);
    return {};
}

ZVStatus ZVCompoundFile::SaveAs(const std::string& path) {
    std::unique_ptr<ZVFileLockBytes> lock;
    if (ZVStatus written = WriteFile(path, &lock); !written) return written;
    file_ = std::move(lock);
    path_ = path;
    writable_ = true;
    return {};
}

ZVStatus ZVCompoundFile::SaveCopy(const std::string& path) const {
    return WriteFile(path, nullptr);
}
