#pragma once
// What the interpreter tests share: a part over headless services (tests/support) with no leftover
// global macro variables, a run over a text, and variable reads.
#include "display/ZVDisplayDB.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/variables/ZVMLVars.h"
#include "macro/ZVMLInterpreter.h"
#include "tests/support/ZVHeadlessFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

class ZVMLInterpreterFixture : public ZVHeadlessFixture {
protected:
    void SetUp() override {
        ZVDisplayDB::Reset();
        ZVMLVars::ClearAllVariables(nullptr);
    }
    void TearDown() override { ZVMLVars::ClearAllVariables(nullptr); }

    ZVStatus Run(const std::string& text, ZVMLInterpreter::Options options = {}) {
        interp = std::make_unique<ZVMLInterpreter>(doc, std::move(options));
        return interp->RunText(text, "test.zvm");
    }
    double Number(const std::string& name) {
        double v = -12345;
        EXPECT_EQ(ZVMLVars::GetValue(name, v, &doc, nullptr), 0) << name;
        return v;
    }
    std::string Text(const std::string& name) {
        std::string v;
        EXPECT_EQ(ZVMLVars::GetValue(name, v, &doc, nullptr), 0) << name;
        return v;
    }
    bool Exists(const std::string& name) { return ZVMLVars::VariableExists(name, &doc); }

    ZVPartDoc doc;
    std::unique_ptr<ZVMLInterpreter> interp;
};
