#pragma once
// An indexed array of owned locations embedded in an annotation (a sub-atom): the start points of
// its leaders by leader index. An entry may be empty. Each element sits behind its own pointer so
// that growing or shrinking the array never reassigns (and so never forgets) another entry's target.
#include "entities/locations/ZVLocation.h"
#include "platform/objstore/GAtom.h"
#include "platform/objstore/g_ptr_base.h"
#include "platform/objstore/g_stream.h"
#include "platform/objstore/g_sub_atom.h"

#include <cstdint>
#include <memory>
#include <vector>

class ZVLocationSlots : public g_sub_atom {
public:
    ZVLocationSlots() = default;
    ZVLocationSlots(const ZVLocationSlots& other) : g_sub_atom(other) { CopyFrom(other); }
    ZVLocationSlots& operator=(const ZVLocationSlots& other) {
        if (this != &other) {
            Release();
            CopyFrom(other);
        }
        return *this;
    }
    ~ZVLocationSlots() { Release(); }

    std::size_t size() const { return items_.size(); }
    ZVLocation* at(std::size_t i) const { return i < items_.size() ? items_[i]->get() : nullptr; }
    // Grows with empty entries to hold `index`; the entry's old location is forgotten.
    void set(std::size_t index, ZVLocation* location) {
        if (index >= items_.size()) resize(index + 1);
        items_[index]->set(location);
    }
    void append(ZVLocation* location) {
        resize(items_.size() + 1);
        items_.back()->set(location);
    }
    // Entries past `n` go with their locations.
    void resize(std::size_t n) {
        while (items_.size() > n) {
            if (GAtom* a = items_.back()->get()) {
                items_.back()->behaviors(kPtrStandard);
                g_forget(a);
            }
            items_.pop_back();
        }
        while (items_.size() < n) {
            auto p = std::make_unique<g_ptr<ZVLocation>>(kPtrOwning);
            if (owner()) p->bind(owner());
            items_.push_back(std::move(p));
        }
    }
    // Removes the entry and forgets its location.
    void erase(std::size_t index) {
        if (index >= items_.size()) return;
        GAtom* a = items_[index]->get();
        items_[index]->behaviors(kPtrStandard);
        items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
        if (a) g_forget(a);
    }
    void clear() { resize(0); }

    void stream(g_stream& s) {
        std::uint8_t b = kPtrOwning;
        std::uint32_t count = static_cast<std::uint32_t>(items_.size());
        if (!s.begin_collection(b, count)) return;
        if (s.is_reading()) {
            std::vector<std::unique_ptr<g_ptr<ZVLocation>>> read;
            read.reserve(count);
            for (std::uint32_t i = 0; i < count && s.ok(); ++i) {
                auto p = std::make_unique<g_ptr<ZVLocation>>(kPtrOwning);
                s.collection_element(*p, &ZVLocation::Type);
                read.push_back(std::move(p));
            }
            // The image replaces the entries: their targets are not forgotten for it.
            Release();
            items_ = std::move(read);
            if (owner())
                for (auto& p : items_) p->bind(owner());
        } else {
            for (auto& p : items_) s.collection_element(*p);
        }
        s.end_collection();
    }

private:
    void Release() {
        for (auto& p : items_) p->behaviors(kPtrStandard);
        items_.clear();
    }
    void CopyFrom(const ZVLocationSlots& other) {
        for (const auto& p : other.items_) {
            auto q = std::make_unique<g_ptr<ZVLocation>>(*p);
            if (owner()) q->bind(owner());
            items_.push_back(std::move(q));
        }
    }

    std::vector<std::unique_ptr<g_ptr<ZVLocation>>> items_;
};
