#pragma once
// Registers every stored type of the model (entities, their references, levels, groups, planes,
// locations, solids, the database) and those of the libraries below it in this program
// (g_type.h). Every program that links the model calls it once at start-up, before it opens or
// makes a part. Idempotent.
void ZVRegisterEntityTypes();
