#pragma once
// Registers every stored type of the model (entities, their references, levels, groups, planes,
// locations, solids, the database) and those of the libraries below it in this program
// (g_type.h), and installs the model's answers to the entity pointers of the core
// (ZVEntRef::Resolver). Every program that links the model calls it at start-up, before it opens
// or makes a part. Idempotent.
void ZVRegisterEntityTypes();
