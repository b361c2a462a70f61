#pragma once
// The recording of the creation commands that have no statement of their own: each built entity's
// export statement (ZVMLExportStatement).
#include "macro/ZVMLExportStatement.h"

#include <string>

class ZVEntity;

namespace zv_create {

inline std::string ExportStatement(ZVEntity& entity) {
    return ZVMLExportStatement::Of(entity);
}

}  // namespace zv_create
