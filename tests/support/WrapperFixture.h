#pragma once
// A wrapper on a private configuration in a temp folder, a FakeFm table
// and a FakeEnv: a clock that moves only when the executor sleeps or a test
// moves it, and a command interpreter that records its runs and reports
// batch exit 1 (the launcher itself is real, and writes the PPEKK folder
// and its batch into the temp folder).

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "config/Config.h"
#include "support/FakeEnv.h"
#include "support/FakeFm.h"
#include "support/TempDir.h"
#include "wrapper/Wrapper.h"

namespace Zorv::Testing {

class WrapperFixture : public ::testing::Test {
protected:
    WrapperFixture() : config(tmp.path()) {
        config.load();
        wrapper = std::make_unique<Wrapper>(&config, fm.api(), env);
    }
    int launches() const { return static_cast<int>(env.batches.size()); }

    TempDir tmp;
    Config config;
    FakeFm fm;
    FakeEnv env;
    std::unique_ptr<Wrapper> wrapper;
};

}  // namespace Zorv::Testing
