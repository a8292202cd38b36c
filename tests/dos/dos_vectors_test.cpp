#include <gtest/gtest.h>

#include "dos/dos_machine.h"
#include "dos_helpers.h"
#include "machine/bus.h"

namespace {

using namespace dos_test;

FarPtr get_vector(uint8_t n) {
    Regs r;
    r.ax = uint16_t(0x3500 | n);
    int86(0x21, r);
    return FarPtr{r.es, r.bx};
}

void set_vector(uint8_t n, FarPtr p) {
    Regs r;
    r.ax = uint16_t(0x2500 | n);
    r.ds = p.seg;
    r.dx = p.off;
    int86(0x21, r);
}

TEST(Vectors, HookChainsToThePreviousHandlerAndUnhooks) {
    pc98::DosMachine m;
    const FarPtr dos_entry = get_vector(0x21);
    EXPECT_EQ(dos_entry, m.vector(0x21));
    int hook_calls = 0;
    FarPtr previous{};
    const FarPtr hook = register_code([&](Regs& r) {
        ++hook_calls;
        const uint8_t fn = r.ah();
        far_call(previous, r);  // pass on, then change the answer
        if (fn == 0x30) r.bx = 0xBEEF;
    });
    previous = get_vector(0x21);
    set_vector(0x21, hook);
    EXPECT_EQ(get_vector(0x21), hook);

    Regs v = dos(m, 0x3000);
    EXPECT_EQ(v.al(), 5);  // answered by DOS behind the hook
    EXPECT_EQ(v.bx, 0xBEEF);
    const int calls_so_far = hook_calls;
    EXPECT_GE(calls_so_far, 2);  // the 35h above and the 30h

    set_vector(0x21, previous);
    EXPECT_EQ(m.vector(0x21), dos_entry);
    Regs after = dos(m, 0x3000);
    EXPECT_EQ(after.bx, 0);
    EXPECT_EQ(hook_calls, calls_so_far + 1);  // only the 25h that unhooked
}

TEST(Vectors, SystemVectorsPointAtTheirHandlers) {
    pc98::DosMachine m;
    for (uint8_t n : {uint8_t(0x18), uint8_t(0x21), uint8_t(0x23), uint8_t(0x29), uint8_t(0xDC)})
        EXPECT_NE(m.vector(n), m.vector(0x0A)) << int(n);  // 0Ah is still the bare IRET
}

// The chips alone answer no DOS call; a DOS installed on them points its
// vectors at itself and answers, and an EMS manager comes only with
// expanded memory.
TEST(Vectors, TheDosIsInstalledOnTheMachine) {
    pc98::Machine bare;
    const FarPtr iret = bare.vector(0x0A);
    for (uint8_t n : {uint8_t(0x21), uint8_t(0x23), uint8_t(0x29), uint8_t(0xDC), uint8_t(0x67)})
        EXPECT_EQ(bare.vector(n), iret) << int(n);
    pc98::Dos dos_on_it(bare, pc98::DosConfig{});
    EXPECT_EQ(bare.vector(0x21), pc98::Dos::kInt21Entry);
    EXPECT_EQ(dos(bare, 0x3000).al(), 5);
    EXPECT_EQ(bare.vector(0x67), iret);

    pc98::DosMachineConfig with_ems;
    with_ems.ems_kb = 64;
    pc98::DosMachine m(with_ems);
    ASSERT_NE(m.ems(), nullptr);
    EXPECT_EQ(m.vector(0x67), pc98::EmsManager::kEntry);
}

TEST(DosExitCall, TerminateThrowsTheReturnCode) {
    pc98::DosMachine m;
    for (uint8_t code : {uint8_t(0x00), uint8_t(0xFE), uint8_t(0xF8)}) {
        try {
            dos(m, uint16_t(0x4C00 | code));
            ADD_FAILURE() << "4Ch returned";
        } catch (const pc98::DosExit& e) {
            EXPECT_EQ(e.code, code);
        }
    }
    // Without a handler of the program's own, Ctrl-C ends it too.
    EXPECT_THROW(call(m, 0x23, Regs{}), pc98::DosExit);
    EXPECT_TRUE(m.interrupts_enabled());  // the unwound INT gave IF back
}

}  // namespace
