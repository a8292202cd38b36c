/*
 * Constructs the base machine first, because DOS and the EMS manager receive it.
 */
#include "dos_machine.h"

namespace pc98 {

DosMachine::DosMachine(const DosMachineConfig& config)
    : Machine(config),
      dos_(*this, config),
      ems_(config.ems_kb > 0 ? std::make_unique<EmsManager>(*this, config.ems_kb) : nullptr) {}

}  // namespace pc98
