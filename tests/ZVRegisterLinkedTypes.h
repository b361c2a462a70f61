#pragma once
// ZVRegisterLinkedTypes(): the registration of the stored types of the highest library a test or
// benchmark program links, chosen by its build (ZV_REGISTERS_<library>_TYPES, see
// cmake/ZolvenLibrary.cmake).
#if defined(ZV_REGISTERS_ENTITY_TYPES)
#include "entities/document/database/ZVRegisterEntityTypes.h"
inline void ZVRegisterLinkedTypes() { ZVRegisterEntityTypes(); }
#elif defined(ZV_REGISTERS_CORE_TYPES)
#include "core/ZVRegisterCoreTypes.h"
inline void ZVRegisterLinkedTypes() { ZVRegisterCoreTypes(); }
#elif defined(ZV_REGISTERS_OBJSTORE_TYPES)
#include "platform/objstore/ZVRegisterObjStoreTypes.h"
inline void ZVRegisterLinkedTypes() { ZVRegisterObjStoreTypes(); }
#elif defined(ZV_REGISTERS_NO_TYPES)
inline void ZVRegisterLinkedTypes() {}
#else
#error "the build names no library whose stored types the program registers"
#endif
