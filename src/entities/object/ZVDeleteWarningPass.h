#pragma once
// One deletion of many entities: while a pass lives, the delete warning (ZVEntity::ShowDeleteWarning)
// asks at most once and its answer serves every entity of that deletion. Passes nest; the
// outermost one holds the answer.

class ZVDeleteWarningPass {
public:
    ZVDeleteWarningPass();
    ~ZVDeleteWarningPass();
    ZVDeleteWarningPass(const ZVDeleteWarningPass&) = delete;
    ZVDeleteWarningPass& operator=(const ZVDeleteWarningPass&) = delete;
};
