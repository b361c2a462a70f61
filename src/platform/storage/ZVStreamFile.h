#pragma once
// A file object over one stream of a storage: what the document layers read and write their
// records through. A stream is share-exclusive while written: a second open of a stream that is
// being written, or a write open of a stream being read, is refused.
#include "platform/storage/ZVFile.h"

#include <memory>
#include <string>
#include <string_view>

class ZVStorage;
class ZVStream;

class ZVStreamFile : public ZVFile {
public:
    enum class Mode { Read, ReadWrite };

    ZVStreamFile() = default;
    ~ZVStreamFile() override;
    ZVStreamFile(const ZVStreamFile&) = delete;
    ZVStreamFile& operator=(const ZVStreamFile&) = delete;

    // Opens an existing stream; kFileNotFound when there is none.
    [[nodiscard]] ZVStatus OpenStream(ZVStorage& storage, std::string_view name, Mode mode);
    // Creates the stream, replacing one of that name, and opens it for writing.
    [[nodiscard]] ZVStatus CreateStream(ZVStorage& storage, std::string_view name);
    bool IsOpen() const { return stream_ != nullptr; }
    bool IsWritable() const { return writable_; }

    ZVResult<size_t> Read(void* buffer, size_t n) override;
    ZVStatus Write(const void* data, size_t n) override;
    ZVResult<uint64_t> Seek(int64_t offset, ZVSeekFrom from) override;
    uint64_t GetPosition() const override { return position_; }
    uint64_t GetLength() const override;
    ZVStatus Close() override;
    std::string Name() const override { return name_; }
    // Makes room for a stream of `bytes` stored bytes, when a writer knows about how many it will
    // give: a large stream then grows in place, with no copies. A hint only; nothing else changes.
    void ReserveStored(std::size_t bytes);

private:
    ZVStatus Attach(std::shared_ptr<ZVStream> stream, std::string_view name, bool writable);

    std::shared_ptr<ZVStream> stream_;
    std::string name_;
    uint64_t position_ = 0;
    bool writable_ = false;
};
