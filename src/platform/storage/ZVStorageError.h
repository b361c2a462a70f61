#pragma once
// Error codes of the storage layer, carried in ZVError::code. They keep the numeric values of the
// compound-file errors the document layers switch on (file not found, access denied, name taken,
// ...), so that those layers map them to their messages without a translation table.
namespace zvstg {

constexpr int kInvalidFunction = static_cast<int>(0x80030001u);  // operation not served
constexpr int kFileNotFound = static_cast<int>(0x80030002u);     // file or element missing
constexpr int kPathNotFound = static_cast<int>(0x80030003u);
constexpr int kAccessDenied = static_cast<int>(0x80030005u);  // read-only, or open elsewhere in this file
constexpr int kInsufficientMemory = static_cast<int>(0x80030008u);  // memory ran out
constexpr int kWriteFault = static_cast<int>(0x8003001Du);
constexpr int kReadFault = static_cast<int>(0x8003001Eu);
constexpr int kShareViolation = static_cast<int>(0x80030020u);  // the file is held by another open
constexpr int kLockViolation = static_cast<int>(0x80030021u);
constexpr int kFileAlreadyExists = static_cast<int>(0x80030050u);
constexpr int kMediumFull = static_cast<int>(0x80030070u);
constexpr int kInvalidHeader = static_cast<int>(0x800300FBu);  // not a compound file at all
constexpr int kInvalidName = static_cast<int>(0x800300FCu);
constexpr int kInUse = static_cast<int>(0x80030100u);           // a stream is still open for writing
constexpr int kDocfileCorrupt = static_cast<int>(0x80030109u);  // a compound file, but damaged
constexpr int kDataError = static_cast<int>(0x8003010Au);       // a stream's own content is damaged
constexpr int kBadSchema = static_cast<int>(0x8003010Bu);       // a record of a version we do not read

}  // namespace zvstg
