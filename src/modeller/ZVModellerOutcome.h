#pragma once
// What a solid-modeller operation reports: success, or an error number with the name of the operation
// that failed and the modeller's message. Callers hand a failed outcome to the user-facing error report
// and give up with their own result code (29 in the wireframe entities); a value from the modeller is
// used only after a successful outcome.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/ZVAssert.h"

class ZVModellerShape;

class ZVModellerOutcome {
public:
    // Error numbers. 0 is success; the others say which border refused the work.
    static constexpr int kNone = 0;
    static constexpr int kKernelFailure = 1;  // the kernel threw (a Standard_Failure or out of memory)
    static constexpr int kNotDone = 2;        // the kernel's algorithm finished without a result
    static constexpr int kDegenerate = 3;     // coincident points, zero radius, parallel tangents ...
    static constexpr int kNotFinite = 4;      // an infinite or NaN number among the input
    static constexpr int kBadTransform = 5;   // a matrix the modeller cannot hold as a transform
    static constexpr int kWrongShape = 6;     // the shape is not of the kind the operation works on
    static constexpr int kBadSplineData = 7;  // degree, knots, weights and control count disagree
    static constexpr int kUnknownState = 8;   // no history state of that name
    static constexpr int kBadStream = 9;      // stored modeller data that cannot be read
    static constexpr int kOpenProfile = 10;   // a profile that does not close
    static constexpr int kNotPlanar = 11;     // a profile that does not lie in one plane
    static constexpr int kSelfCrossing = 12;  // a profile that crosses itself or another one
    static constexpr int kApartPlanes = 13;   // profiles in different planes
    static constexpr int kInPlane = 14;       // a direction that lies in the profile's plane
    static constexpr int kNoCurve = 15;       // a selection without a curve
    static constexpr int kInterrupted = 16;   // the user stopped the operation
    static constexpr int kNotShown = 99999;   // reported to no one (collected while errors are suppressed)

    ZVModellerOutcome() = default;  // success
    static ZVModellerOutcome Failed(int error, std::string operation, std::string message);

    bool ok() const { return error_ == kNone; }
    int ErrorNumber() const { return error_; }
    // Empty for success; otherwise the operation's name as the user sees it ("api_mk_ed_line", ...).
    const std::string& Operation() const { return operation_; }
    // The modeller's message for the error number, with the kernel's own detail where there is one.
    const std::string& Message() const { return message_; }
    // The text of the error report: the operation's name, a line break, the message. Empty for success.
    std::string ReportText() const;

    // The faces, edges or other entities that the modeller names as the cause of a failure (at most two:
    // the first and the second), which the error report highlights. Empty for success.
    const std::vector<ZVModellerShape>& Faulty() const;
    ZVModellerOutcome WithFaulty(std::vector<ZVModellerShape> faulty) const;

private:
    int error_ = kNone;
    std::string operation_;
    std::string message_;
    std::shared_ptr<const std::vector<ZVModellerShape>> faulty_;
};

// The names under which failed operations are reported to the user.
namespace ZVModellerOperation {
inline constexpr const char* kMakeLine = "api_mk_ed_line";
inline constexpr const char* kMakeEllipse = "api_mk_ed_ellipse";
inline constexpr const char* kMakeConic = "api_mk_ed_conic";
inline constexpr const char* kMakeEdgeFromCurve = "api_make_edge_from_curve";
inline constexpr const char* kMakeWire = "api_make_wire";
inline constexpr const char* kApplyTransform = "api_apply_transf";
inline constexpr const char* kCopyEntity = "copy_single_entity";
// Followed by the state's name.
inline constexpr const char* kRollToState = "api_part_roll_to_state, state name=";
}  // namespace ZVModellerOperation

// A modeller value (a shape, a transform) or the outcome that explains why there is none.
template <typename T>
class [[nodiscard]] ZVModellerResult {
public:
    ZVModellerResult(T value) : value_(std::move(value)) {}  // NOLINT: implicit on purpose
    ZVModellerResult(ZVModellerOutcome failure) : outcome_(std::move(failure)) {
        ZV_ASSERT(!outcome_.ok(), "a modeller result without a value needs a failed outcome");
    }

    bool ok() const { return outcome_.ok(); }
    explicit operator bool() const { return ok(); }
    const ZVModellerOutcome& outcome() const { return outcome_; }
    // The default value (a null shape) after a failure.
    const T& value() const& { return value_; }
    T&& value() && { return std::move(value_); }
    const T& operator*() const& { return value_; }
    const T* operator->() const { return &value_; }

private:
    T value_{};
    ZVModellerOutcome outcome_;
};
