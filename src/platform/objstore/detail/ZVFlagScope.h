#pragma once
// Sets one of the store's state flags for a scope and puts back the value it found, however the
// scope ends: an exception out of a restore or a read never leaves the store thinking it is still
// restoring or reading (which would stop it recording changes for good).
namespace zv::detail {

class ZVFlagScope {
public:
    explicit ZVFlagScope(bool& flag, bool value = true) : flag_(flag), previous_(flag) { flag_ = value; }
    ~ZVFlagScope() { flag_ = previous_; }
    ZVFlagScope(const ZVFlagScope&) = delete;
    ZVFlagScope& operator=(const ZVFlagScope&) = delete;

private:
    bool& flag_;
    bool previous_;
};

}  // namespace zv::detail
