/*
 * Supplies the destructor and a default Flush that only reports success.
 */
#include "platform/storage/ZVFile.h"

ZVFile::~ZVFile() = default;

ZVStatus ZVFile::Flush() {
    return {};
}
