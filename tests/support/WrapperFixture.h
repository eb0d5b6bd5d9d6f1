#pragma once
// A wrapper on a private configuration in a temp folder, a FakeFm table,
// a fake clock (wall and monotonic alike) that only moves when the executor
// sleeps or a test moves it, and a launcher that records its runs and
// reports batch exit 1.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>

#include "config/Config.h"
#include "support/FakeFm.h"
#include "support/TempDir.h"
#include "wrapper/Wrapper.h"

namespace Zorv::Testing {

class WrapperFixture : public ::testing::Test {
protected:
    WrapperFixture() : config(tmp.path()) {
        config.load();
        WrapperEnvironment env;
        env.startPpekk = [this](const std::function<void(int)>& batchExited) {
            ++launches;
            if (onLaunch) onLaunch();
            batchExited(1);
        };
        env.now100ns = [this] { return clock; };
        env.sleepMs = [this](std::uint32_t ms) {
            sleeps.push_back(ms);
            clock += static_cast<std::int64_t>(ms) * 10000;
        };
        env.monotonicNs = [this] { return clock * 100; };
        wrapper = std::make_unique<Wrapper>(&config, fm.api(), env);
    }

    TempDir tmp;
    Config config;
    FakeFm fm;
    std::int64_t clock = 1'000'000'000;
    int launches = 0;
    std::function<void()> onLaunch;
    std::vector<std::uint32_t> sleeps;
    std::unique_ptr<Wrapper> wrapper;
};

}  // namespace Zorv::Testing
