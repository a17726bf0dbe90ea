// The whole program against Debian's real fldigi (see real_fldigi.h): skips
// when fldigi cannot run here, and ticks the program's virtual clock while
// fldigi works on the wall clock.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "real_fldigi.h"
#include "support/app_fixture.h"

namespace fldigi_test {

class RealFldigiAppFixture : public test_support::AppFixture {
protected:
    void SetUp() override {
        if (std::string why = fl.Start(); !why.empty())
            GTEST_SKIP() << "real fldigi cannot run here: " << why;
    }
    // The setting that sends the program's calls to this fldigi's port.
    std::string PortSetting() const {
        return "<Fldigi_Port Value=\"" + std::to_string(fl.Port()) + "\"/>";
    }
    bool TickUntil(const std::function<bool()>& done, int seconds) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (!done() && std::chrono::steady_clock::now() < until) {
            ui.Advance(500);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return done();
    }
    RealFldigi fl;
};

}  // namespace fldigi_test
