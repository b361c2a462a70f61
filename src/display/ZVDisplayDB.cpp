/*
 * Keeps the shared graphics database in a function-local static pointer, which Get fills while it
 * is null and Reset replaces outright.
 */
#include "display/ZVDisplayDB.h"

#include <memory>

namespace {
std::unique_ptr<ZVGraphicsDB>& Instance()
{
    static std::unique_ptr<ZVGraphicsDB> db;
    return db;
}
}  // namespace

ZVGraphicsDB& ZVDisplayDB::Get()
{
    std::unique_ptr<ZVGraphicsDB>& db = Instance();
    if (!db) db = std::make_unique<ZVGraphicsDB>();
    return *db;
}

void ZVDisplayDB::Reset()
{
    Instance() = std::make_unique<ZVGraphicsDB>();
}
