/*
 * Maps wire addresses to register numbers and register numbers to byte offsets inside the bank.
 * Read and Write do no bounds check of their own, so a range must pass Covers first.
 */
#include "rx58sim/RegisterBank.h"

#include "protocol/Modbus.h"

#include <cstring>

namespace sim {

RegisterBank::RegisterBank(std::uint16_t firstRegister, int registers)
    : First(firstRegister), Contents(2 * static_cast<std::size_t>(registers), 0) {}

std::uint16_t RegisterBank::RegisterOf(std::uint16_t address) const {
    // Adds the gap between the first register's number and its wire address, so the wire address
    // of First maps back to First.
    return static_cast<std::uint16_t>(First - ModbusWireAddress(First) + address);
}

bool RegisterBank::Covers(std::uint16_t address, std::uint16_t count) const {
    // Computed in int, so an address below the bank gives a negative start and start + count
    // cannot wrap; a count of zero covers nothing.
    const int start = static_cast<int>(address) - ModbusWireAddress(First);
    return count > 0 && start >= 0 && start + count <= Registers();
}

void RegisterBank::Read(std::uint16_t address, std::uint16_t count, std::uint8_t* out) const {
    std::memcpy(out, Contents.data() + OffsetOf(RegisterOf(address)), 2u * count);
}

void RegisterBank::Write(std::uint16_t address, std::uint16_t count, const std::uint8_t* data) {
    std::memcpy(Contents.data() + OffsetOf(RegisterOf(address)), data, 2u * count);
}

} // namespace sim
