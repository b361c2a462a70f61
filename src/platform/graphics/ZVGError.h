#pragma once
// Errors of the graphics layer: every refused call (unknown key, closing with nothing open, an
// include cycle, a non-finite coordinate, an option text it cannot read) is reported through the
// database's error handler and never crashes. Categories and specifics are fixed numbers that the
// program's handler dispatches on.
#include <string>
#include <vector>

namespace zvg {

enum Severity { kInfo = 0, kWarning = 1, kError = 2, kFatal = 3 };

// Categories.
inline constexpr int kCatSegment = 1;     // unknown key or path, bad segment name
inline constexpr int kCatOpenStack = 2;   // close without an open segment, key of another kind
inline constexpr int kCatGeometry = 3;    // non-finite or degenerate input
inline constexpr int kCatOptions = 4;     // an option, colour or pattern text that cannot be read
inline constexpr int kCatCircle = 21;     // circle through three points
inline constexpr int kCatArc = 22;        // circular arc through three points
inline constexpr int kCatEllipse = 26;    // ellipse from centre and two axis points
inline constexpr int kCatEllipticArc = 27;
inline constexpr int kCatInclude = 64;    // includes and styles

// Specifics.
inline constexpr int kUnknownKey = 1;
inline constexpr int kUnknownPath = 2;
inline constexpr int kNothingOpen = 3;
inline constexpr int kWrongKind = 4;
inline constexpr int kNotFinite = 5;
inline constexpr int kBadOptions = 6;
inline constexpr int kKeyInUse = 7;
inline constexpr int kBadCount = 8;
inline constexpr int kUnknownCallback = 9;
inline constexpr int kColinearPoints = 89;  // three points that define no arc or ellipse
inline constexpr int kCircularInclude = 172;

}  // namespace zvg

struct ZVGErrorReport {
    int category = 0;
    int specific = 0;
    int severity = zvg::kError;
    std::string function;               // the layer call that refused, e.g. "OpenSegmentByKey"
    std::vector<std::string> messages;  // one line each, for the user
};
