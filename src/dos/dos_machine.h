#pragma once
#include <cstdint>
#include <memory>

#include "dos.h"
#include "ems_manager.h"
#include "machine/machine.h"

namespace pc98 {

struct DosMachineConfig : MachineConfig, DosConfig {
    uint32_t ems_kb = 0;  // expanded memory; 0: no expanded memory manager
};

// The machine the program runs on: the PC-98 with MS-DOS installed and,
// when the config gives expanded memory, an EMS manager.
class DosMachine : public Machine {
public:
    explicit DosMachine(const DosMachineConfig& config = {});

    Dos& dos() { return dos_; }
    const Dos& dos() const { return dos_; }
    EmsManager* ems() { return ems_.get(); }  // null when absent

private:
    Dos dos_;
    std::unique_ptr<EmsManager> ems_;
};

}  // namespace pc98
