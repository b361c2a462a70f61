#pragma once
// Registers the store's own stored types (the root and the pointer containers' atoms) in this
// program; the libraries above call it from their own registration (g_type.h). Idempotent.
void ZVRegisterObjStoreTypes();
