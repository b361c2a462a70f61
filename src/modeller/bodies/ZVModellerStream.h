#pragma once
// The stored form of one solid's body: a header of ours (a magic, the format version, the product
// "ZOLVEN20" and the units as millimetres per document unit), the kernel's binary form of the body
// without triangles, and the body's attribute table; little-endian, each section length-prefixed.
// Reading checks every length and count before anything is built, and the body read before anyone uses
// it, so damaged data is refused whole.
// Data without our magic is another modeller's (SAT): it is told apart quietly and never read.
#include <string>
#include <string_view>

#include "modeller/bodies/ZVModellerAttribTable.h"
#include "modeller/ZVModellerOutcome.h"
#include "modeller/ZVModellerShape.h"

namespace ZVModellerOperation {
inline constexpr const char* kSaveEntityList = "api_save_entity_list_file";
inline constexpr const char* kRestoreEntityList = "api_restore_entity_list_file";
}  // namespace ZVModellerOperation

class ZVModellerStream {
public:
    static constexpr std::uint32_t kVersion = 1;

    struct Restored {
        ZVModellerShape body;
        ZVModellerAttribTable attributes;
        double mmPerUnit = 1.0;
    };

    // The stored form; kWrongShape for a null body. "api_save_entity_list_file".
    [[nodiscard]] static ZVModellerResult<std::string> Write(const ZVModellerShape& body,
                                                             const ZVModellerAttribTable& attributes,
                                                             double mmPerUnit);
    // Whether the bytes begin with our magic (else they are another modeller's data).
    static bool IsOurs(std::string_view bytes);
    // Reads our stored form. kBadStream for damage (an unknown version, a length or count past the end, a
    // key beyond the body's faces and edges, a kernel block that cannot be read, or one whose body the
    // kernel would fail on: links between its shapes no body can have, faces the kernel's checker finds
    // faulty, a check that crashes or lasts over 30 seconds, all found in a process of its own);
    // kWrongShape for a body that is a wire or has no faces, which is not kept. Bodies are never scaled
    // on reading.
    // "api_restore_entity_list_file".
    [[nodiscard]] static ZVModellerResult<Restored> Read(std::string_view bytes);
};
