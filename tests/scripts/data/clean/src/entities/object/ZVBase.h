#pragma once
#include "core/ZVShape.h"
#include "entities/object/ZVDocumentContext.h"
