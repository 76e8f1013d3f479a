// The fatal-fault handler: on an access violation, illegal instruction, arithmetic fault, bus
// error or abort it writes the stack of every thread into the crash log, then lets the process die.
#pragma once

namespace velmora {

// fd: the crash log, open for appending for the rest of the process. Once per process.
void install_fatal_fault_handler(int fd);

}  // namespace velmora
