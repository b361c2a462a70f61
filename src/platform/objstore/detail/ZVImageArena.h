#pragma once
// The bytes of the undo images of one step, addressed by offset as if they were one string.
// A step of a few changes keeps them in one buffer that grows as a string does; a step of
// millions (deleting a large part) would make that string copy itself over and over as it
// doubles, touching twice the memory it ends up with, so past kChunk bytes the images go on in
// further buffers of that size, each reserved once and never moved. An image never straddles two
// buffers: a buffer that is nearly full is closed before the next image starts.
#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zv::detail {

class ZVImageArena {
public:
    static constexpr std::size_t kChunk = std::size_t{1} << 20;

    std::size_t size() const { return chunks_.empty() ? 0 : starts_.back() + chunks_.back().size(); }
    bool empty() const { return size() == 0; }

    // The buffer that the next image is appended to (its bytes so far belong to earlier images).
    // A new buffer is made whole before either list grows, and both lists have room for it, so
    // that memory running out leaves them as they were: one start for every buffer.
    std::string& tail() {
        const bool first = chunks_.empty();
        if (!first && chunks_.back().size() < kChunk - kChunk / 8) return chunks_.back();
        std::string chunk;
        if (!first) chunk.reserve(kChunk);
        const std::size_t start = size();
        chunks_.reserve(chunks_.size() + 1);
        starts_.reserve(starts_.size() + 1);
        chunks_.push_back(std::move(chunk));  // neither can throw now
        starts_.push_back(start);
        return chunks_.back();
    }
    void append(std::string_view bytes) { tail().append(bytes); }

    // The bytes [offset, offset + length) of one image.
    std::string_view view(std::size_t offset, std::size_t length) const {
        const std::size_t i = ChunkOf(offset);
        return std::string_view(chunks_[i]).substr(offset - starts_[i], length);
    }

    // Drops every byte from `length` on (the images of a rejected transaction).
    void truncate(std::size_t length) {
        while (!chunks_.empty() && starts_.back() >= length && (length > 0 || chunks_.size() > 1)) {
            chunks_.pop_back();
            starts_.pop_back();
        }
        if (!chunks_.empty() && size() > length) chunks_.back().resize(length - starts_.back());
    }

private:
    std::size_t ChunkOf(std::size_t offset) const {
        if (chunks_.size() == 1) return 0;
        return static_cast<std::size_t>(std::upper_bound(starts_.begin(), starts_.end(), offset) - starts_.begin()) - 1;
    }

    std::vector<std::string> chunks_;
    std::vector<std::size_t> starts_;  // the offset of each buffer's first byte
};

}  // namespace zv::detail
