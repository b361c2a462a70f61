#pragma once
// Registers the stored types of the core (the entity-pointer containers' trees, maps and nodes)
// and those of the store below it in this program (g_type.h). Idempotent.
void ZVRegisterCoreTypes();
