// The machine's own cost per frame and per transfer: a retrace with its
// interrupt, a software interrupt, a 32 KB DOS read into far memory, and a
// screen plane moved into expanded memory and back.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "dos/dos_machine.h"
#include "machine/machine.h"

namespace {

// Installs a retrace handler that counts and re-arms itself. It holds references to the machine
// and the counter, so both must outlive its use.
void unmask_retrace(pc98::Machine& m, int& count) {
    m.set_vector(0x0A, m.register_code([&m, &count](pc98::Regs&) {
        ++count;
        // Ends the interrupt at the controller; without it the next one at this level would be
        // held back.
        m.out(0x00, 0x20);
        // The retrace interrupt fires once per request, so each handler run asks for the next.
        m.out(0x64, 0);
    }));
    // Clears only mask bit 2, the retrace's level, and keeps the others. The vector is already
    // set, so the first interrupt finds its handler.
    m.out(0x02, uint8_t(m.in(0x02) & ~0x04));
    m.out(0x64, 0);
}

void BM_RetraceFrame(benchmark::State& state) {
    pc98::DosMachine m;
    int count = 0;
    unmask_retrace(m, count);
    for (auto _ : state) {
        m.idle();  // retrace start: interrupt
        m.idle();  // retrace end
    }
    benchmark::DoNotOptimize(count);
}
BENCHMARK(BM_RetraceFrame);

// A software interrupt to code that only counts, beside the same code
// called straight as the machine holds it: what the dispatch adds.
void BM_SoftwareInterrupt(benchmark::State& state) {
    pc98::Machine m;
    int count = 0;
    m.set_vector(0x60, m.register_code([&count](pc98::Regs&) { ++count; }));
    pc98::Regs r;
    for (auto _ : state) m.int86(0x60, r);
    benchmark::DoNotOptimize(count);
}
BENCHMARK(BM_SoftwareInterrupt);

void BM_SoftwareInterruptReference_CodeCalledStraight(benchmark::State& state) {
    int count = 0;
    const pc98::HostCode code = [&count](pc98::Regs&) { ++count; };
    const pc98::HostCode* held = &code;
    pc98::Regs r;
    for (auto _ : state) {
        // Hiding the pointer from the optimiser forces a real indirect call each time.
        benchmark::DoNotOptimize(held);
        (*held)(r);
    }
    benchmark::DoNotOptimize(count);
}
BENCHMARK(BM_SoftwareInterruptReference_CodeCalledStraight);

void BM_DosRead32K(benchmark::State& state) {
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("zoltrax_bench_read_" + std::to_string(::getpid()));
    // The temporary stream closes at the end of this statement, so all 32768 bytes are in the file
    // before DOS opens it.
    std::ofstream(path, std::ios::binary) << std::string(32768, 'x');
    pc98::DosMachine m;
    const std::string name = path.string();
    // The loop runs one past the last character to write the closing zero that the DOS open needs.
    for (size_t i = 0; i <= name.size(); ++i)
        m.memory().write8(0x5000, uint16_t(i), i < name.size() ? uint8_t(name[i]) : 0);
    pc98::Regs open;
    open.ax = 0x3D00;
    open.ds = 0x5000;
    m.int86(0x21, open);
    for (auto _ : state) {
        // Rewinds to the start, with CX:DX left at 0; otherwise every read after the first would
        // meet the end of the file and return 0 bytes.
        pc98::Regs seek;
        seek.ax = 0x4200;
        seek.bx = open.ax;
        m.int86(0x21, seek);
        pc98::Regs read;
        read.ax = 0x3F00;
        read.bx = open.ax;
        read.cx = 32768;
        // Segment 0x6000 keeps the data clear of the name at 0x5000.
        read.ds = 0x6000;
        m.int86(0x21, read);
        benchmark::DoNotOptimize(read.ax);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * 32768);
    std::filesystem::remove(path);
}
BENCHMARK(BM_DosRead32K);

void BM_EmsPlaneRoundTrip(benchmark::State& state) {
    pc98::DosMachineConfig cfg;
    cfg.ems_kb = 128;
    pc98::DosMachine m(cfg);
    pc98::Regs alloc;
    alloc.ax = 0x4300;
    // Two pages of 16 KB hold 32768 bytes, enough for a plane of 32000. The handle comes back in
    // DX.
    alloc.bx = 2;
    m.int86(0x67, alloc);
    // Writes one move record: a 32-bit length, 0x7D00 or 32000, then type, handle, offset and
    // segment or page for source and destination. Type 1 is expanded memory and takes the handle,
    // whose low byte alone is stored, so the allocation must come first. A record with an expanded
    // source goes to offset 32, the other to 0, and 18 bytes each leave them apart.
    auto put_record = [&](uint8_t st, uint16_t ss, uint8_t dt, uint16_t ds) {
        const uint8_t rec[18] = {0x00,
                                 0x7D,
                                 0,
                                 0,
                                 st,
                                 uint8_t(st ? alloc.dx : 0),
                                 0,
                                 0,
                                 0,
                                 uint8_t(ss),
                                 uint8_t(ss >> 8),
                                 dt,
                                 uint8_t(dt ? alloc.dx : 0),
                                 0,
                                 0,
                                 0,
                                 uint8_t(ds),
                                 uint8_t(ds >> 8)};
        for (uint16_t i = 0; i < 18; ++i) m.memory().write8(0x5000, uint16_t((st ? 32 : 0) + i), rec[i]);
    };
    put_record(0, 0xA800, 1, 0);  // plane 0 (32000 bytes) to expanded memory
    put_record(1, 0, 0, 0xA800);  // and back
    for (auto _ : state) {
        // The record at 0 moves the plane out and the one at 32 brings it back, so the plane's
        // contents are the same after every iteration.
        for (uint16_t at : {uint16_t(0), uint16_t(32)}) {
            pc98::Regs move;
            move.ax = 0x5700;
            move.ds = 0x5000;
            move.si = at;
            m.int86(0x67, move);
            benchmark::DoNotOptimize(move.ax);
        }
    }
    // Both directions count: twice 32000 bytes.
    state.SetBytesProcessed(int64_t(state.iterations()) * 64000);
}
BENCHMARK(BM_EmsPlaneRoundTrip);

}  // namespace
