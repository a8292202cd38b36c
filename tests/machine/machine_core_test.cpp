#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <stdexcept>

#include "machine/bios.h"
#include "machine/machine.h"

namespace {

TEST(MachineCore, CurrentIsTheLatestMachineStillAlive) {
    auto a = std::make_unique<pc98::Machine>();
    auto b = std::make_unique<pc98::Machine>();
    EXPECT_EQ(&pc98::Machine::current(), b.get());
    a.reset();  // out of order: b stays current
    EXPECT_EQ(&pc98::Machine::current(), b.get());
    auto c = std::make_unique<pc98::Machine>();
    b.reset();
    EXPECT_EQ(&pc98::Machine::current(), c.get());
}

TEST(MachineCore, ProgramCodeNeverTakesTheSystemsEntryPoints) {
    pc98::Machine m;
    const pc98::FarPtr bios = m.vector(0x18);
    std::set<uint32_t> seen;
    int calls = 0;
    // Enough registrations to run through the whole program code segment.
    for (;;) {
        pc98::FarPtr p;
        try {
            p = m.register_code([&](pc98::Regs&) { ++calls; });
        } catch (const std::length_error&) {
            break;
        }
        EXPECT_TRUE(seen.insert(p.linear()).second);
        EXPECT_GE(p.linear(), 0xF8000u);  // never wrapped into low memory
    }
    EXPECT_GT(seen.size(), 2000u);
    // The CRT BIOS still answers at its own address.
    pc98::Regs r;
    r.ax = 0x4000;
    m.far_call(bios, r);
    EXPECT_EQ(calls, 0);
}

TEST(MachineCore, CodeThatReplacesItselfWhileItRunsKeepsWhatItHoldsToItsEnd) {
    pc98::Machine m;
    auto held = std::make_shared<int>(7);
    const std::weak_ptr<int> watch = held;
    pc98::FarPtr at{};
    int seen_after = 0, replacement_calls = 0;
    at = m.register_code([&, held](pc98::Regs&) {
        m.register_code_at(at, [&](pc98::Regs&) { ++replacement_calls; });
        seen_after = watch.expired() ? -1 : *held;
    });
    held.reset();
    pc98::Regs r;
    m.far_call(at, r);
    EXPECT_EQ(seen_after, 7);
    EXPECT_TRUE(watch.expired());  // released once the call is over
    m.far_call(at, r);
    EXPECT_EQ(replacement_calls, 1);
}

TEST(MachineCore, CodeThatRegistersNewCodeAtItsOwnAddressCallsTheNewCode) {
    pc98::Machine m;
    auto held = std::make_shared<int>(7);
    const std::weak_ptr<int> watch = held;
    pc98::FarPtr at{};
    int replacement_calls = 0, seen_after = 0;
    at = m.register_code([&, held](pc98::Regs& r) {
        m.register_code_at(at, [&](pc98::Regs&) { ++replacement_calls; });
        m.far_call(at, r);
        seen_after = watch.expired() ? -1 : *held;  // still held after the nested call
    });
    held.reset();
    pc98::Regs r;
    m.far_call(at, r);
    EXPECT_EQ(replacement_calls, 1);
    EXPECT_EQ(seen_after, 7);
    EXPECT_TRUE(watch.expired());
}

TEST(MachineCore, CodeReplacedInACallThatThrowsIsFreedWhenTheCallUnwinds) {
    pc98::Machine m;
    auto held = std::make_shared<int>(7);
    const std::weak_ptr<int> watch = held;
    pc98::FarPtr outer{}, inner{};
    outer = m.register_code([&, held](pc98::Regs& r) { m.far_call(inner, r); });
    inner = m.register_code([&](pc98::Regs&) {
        m.register_code_at(outer, [](pc98::Regs&) {});
        throw std::runtime_error("stop");
    });
    held.reset();
    pc98::Regs r;
    EXPECT_THROW(m.far_call(outer, r), std::runtime_error);
    EXPECT_TRUE(watch.expired());
    // No call is left running: code replaced now is freed at once.
    auto again = std::make_shared<int>(8);
    const std::weak_ptr<int> watch_again = again;
    m.register_code_at(outer, [again](pc98::Regs&) {});
    again.reset();
    m.register_code_at(outer, [](pc98::Regs&) {});
    EXPECT_TRUE(watch_again.expired());
}

TEST(MachineCore, ACallAfterTheRegistryChangesFindsTheNewCode) {
    pc98::Machine m;
    int first_calls = 0, second_calls = 0;
    const pc98::FarPtr at = m.register_code([&](pc98::Regs&) { ++first_calls; });
    pc98::Regs r;
    m.far_call(at, r);
    m.register_code_at(at, [&](pc98::Regs&) { ++second_calls; });
    m.far_call(at, r);
    EXPECT_EQ(first_calls, 1);
    EXPECT_EQ(second_calls, 1);
    // An address never registered still fails, also after others were called.
    EXPECT_THROW(m.far_call(pc98::FarPtr{0x1234, 0x0010}, r), std::logic_error);
}

// Each way a vector can change after it was taken, and the code an
// interrupt through it must reach then: the code that a far call to the
// vector's address as memory holds it reaches.
TEST(MachineCore, AnInterruptReachesTheCodeItsVectorInMemoryNamesNow) {
    pc98::Machine m;
    constexpr uint8_t kVector = 0x61;
    int reached = 0;
    auto code = [&](int id) { return [&reached, id](pc98::Regs&) { reached = id; }; };
    const pc98::FarPtr a = m.register_code(code(1));
    const pc98::FarPtr b = m.register_code(code(2));
    const pc98::FarPtr c = m.register_code(code(3));
    ASSERT_EQ(b.seg, c.seg);
    pc98::Memory& mem = m.memory();
    auto write_vector = [&](pc98::FarPtr p) {
        mem.write16(0, kVector * 4, p.off);
        mem.write16(0, kVector * 4 + 2, p.seg);
    };
    struct Step {
        const char* change;
        std::function<void()> make;
        int expected;  // 0: no code there
    };
    const Step steps[] = {
        {"set", [&] { m.set_vector(kVector, a); }, 1},
        {"written into memory", [&] { write_vector(b); }, 2},
        {"offset byte alone", [&] { mem.write8(0, kVector * 4, uint8_t(c.off)); }, 3},
        {"same address, other segment",
         [&] {
             write_vector({uint16_t(c.seg - 1), uint16_t(c.off + 16)});
         },
         3},
        {"code there replaced", [&] { m.register_code_at(c, code(4)); }, 4},
        {"nothing there",
         [&] {
             write_vector({0x1234, 0x0010});
         },
         0},
        {"set again", [&] { m.set_vector(kVector, a); }, 1},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.change);
        step.make();
        pc98::Regs r;
        if (step.expected == 0) {
            EXPECT_THROW(m.far_call(m.vector(kVector), r), std::logic_error);
            EXPECT_THROW(m.int86(kVector, r), std::logic_error);
            EXPECT_TRUE(m.interrupts_enabled());  // the failed INT gave IF back
            continue;
        }
        reached = 0;
        m.far_call(m.vector(kVector), r);
        const int by_far_call = reached;
        reached = 0;
        m.int86(kVector, r);
        EXPECT_EQ(reached, by_far_call);
        EXPECT_EQ(reached, step.expected);
        m.int86(kVector, r);  // taken again: the same
        EXPECT_EQ(reached, step.expected);
    }
}

}  // namespace
