/*
 * Wraps the machine's INT 21h handler, so that file changes the DOS hook notes during a call are
 * stored once that call has returned.
 */
#include "host/web/page_records.h"

#include <emscripten.h>

#include "dos/dos_machine.h"

EM_JS(void, page_store_records, (), { Asyncify.handleSleep(function(wakeUp) { Module.pageStoreRecords(wakeUp); }); });

namespace {

constexpr uint8_t kDosCalls = 0x21;

}  // namespace

PageRecords::PageRecords(pc98::DosMachine& machine) {
    machine.dos().set_change_hook([this](const char*) { changed_ = true; });
    const pc98::FarPtr dos = machine.vector(kDosCalls);
    machine.set_vector(kDosCalls, machine.register_code([this, &machine, dos](pc98::Regs& r) {
        machine.far_call(dos, r);
        if (!changed_) return;
        // Cleared before the store, which sleeps, so a change noted meanwhile still counts.
        changed_ = false;
        page_store_records();
    }));
}
