#pragma once
// What every bench that logs the real main window in to korzgw starts with:
// noon in a time zone of its own (korzgw, started here, keeps it too), a
// program folder, korzgw on free loopback ports with its store there, the
// client's FIX ini written for it, and the stand-ins for ending the program
// and for message boxes.
#include "GatewayFixture.h"
#include "MainWindowDriving.h"
#include "NoonTimeZone.h"
#include "ProgramFolder.h"
#include "ScriptedMessageBoxes.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <string>

namespace korzbench
{

struct BenchGateway {
    korztest::NoonTimeZone noon;
    korztest::ProgramFolder program;
    korztest::Gateway gateway;
    korztest::TerminateCounter ends;
    korz::ScriptedMessageBoxes boxes;

    // prepare may change korzgw's copy of the sample data before it reads
    // it (its folder is given), as the tests' korzgw allows.
    explicit BenchGateway(const std::function<void(const std::string &)> &prepare = {})
        : gateway(prepare, program.root() + "korzgw/store")
    {
    }

    // False, with the bench skipped, when korzgw did not start.
    bool started(benchmark::State &state)
    {
        if (!gateway.ok()) {
            state.SkipWithError(("korzgw did not start: " + gateway.error()).c_str());
            return false;
        }
        korztest::writeGatewayFixIni(program, gateway);
        return true;
    }
};

} // namespace korzbench
