/*
 * Turns the simulated device's replies into faulty line traffic, driven by a FaultConfig and one
 * generator. The link loop first calls Preempt on each intact request addressed to the device,
 * which may replace the device's answer with silence or an exception reply. It then calls Apply on
 * whatever reply there is. Apply either swaps the reply for noise, or falsifies its fields and
 * re-checksums it, then draws corrupt, drop and split in a fixed order. The result is zero, one or
 * two pieces, plus notes for the exchange log.
 */
#include "rx58sim/FaultInjector.h"

#include "protocol/Crc16.h"
#include "protocol/Modbus.h"
#include "rx58sim/SlaveDispatcher.h"

#include <algorithm>

namespace sim {

void FaultInjector::Configure(const FaultConfig& config) {
    Faults = config;
    // The seed is mixed into a fixed start state, so reconfiguring with the same seed restarts the
    // same sequence.
    State = 0x9E3779B97F4A7C15ULL ^ config.Seed;
}

// splitmix64: small, fast, and the same sequence on every platform.
std::uint64_t FaultInjector::Next() {
    State += 0x9E3779B97F4A7C15ULL;
    std::uint64_t z = State;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

bool FaultInjector::Draw(double share) {
    // A share of zero or less returns false without consuming a number from the generator.
    if (share <= 0)
        return false;
    // The top 53 bits of a draw, divided by 2^53, give a value in [0, 1), so a share of 0.25 is
    // hit by about a quarter of the draws.
    return static_cast<double>(Next() >> 11) / 9007199254740992.0 < share;
}

// Random bytes until `bytes` holds `size` of them.
void FaultInjector::AddNoise(std::vector<std::uint8_t>& bytes, std::size_t size) {
    bytes.reserve(size);
    // Each added byte is the top byte of a fresh draw; bytes already present are kept, so this
    // pads a reply as well as filling an empty one.
    while (bytes.size() < size)
        bytes.push_back(static_cast<std::uint8_t>(Next() >> 56));
}

bool FaultInjector::Preempt(const std::vector<std::uint8_t>& request,
                            std::vector<std::uint8_t>& reply) const {
    reply.clear();
    // Silence outranks the exception fault; a request shorter than two bytes falls through to the
    // device.
    if (Faults.Silent)
        return true;
    if (Faults.ExceptionCode >= 0 && request.size() >= 2) {
        // The request's function code goes in with its high bit cleared.
        reply = ExceptionReply(request[0], request[1] & 0x7F,
                               static_cast<std::uint8_t>(Faults.ExceptionCode));
        return true;
    }
    return false;
}

void FaultInjector::Falsify(const std::vector<std::uint8_t>& request,
                            std::vector<std::uint8_t>& reply, std::string& notes) const {
    // Replies shorter than five bytes, and exception replies (high bit set in the function byte),
    // are passed through unchanged.
    if (reply.size() < 5 || (reply[1] & 0x80))
        return;
    bool changed = false;
    switch (reply[1]) {
    case mfReportSlaveId:
        if (Faults.Signature && reply.size() >= 13) {
            // The four signature bytes overwrite reply bytes 3 to 6.
            std::copy(Faults.Signature->begin(), Faults.Signature->end(), reply.begin() + 3);
            notes += " [signature]";
            changed = true;
        }
        if (Faults.IdentVersion >= 0 && reply.size() >= 13) {
            reply[9] = static_cast<std::uint8_t>(Faults.IdentVersion);
            notes += " [version]";
            changed = true;
        }
        break;
    case mfReadHolding:
    case mfReadInput:
        if (Faults.ByteCountLie != 0) {
            // Byte arithmetic wraps: a count of 10 with a lie of -2 becomes 8, and with a lie of
            // 250 it becomes 4.
            reply[2] = static_cast<std::uint8_t>(reply[2] + Faults.ByteCountLie);
            notes += " [byte count]";
            changed = true;
        }
        break;
    case mfReadArchivePage:
        if (Faults.EmptyPages && reply.size() >= 9 && request.size() >= 6) {
            // The reply is cut to seven header bytes plus two for the CRC, keeps the request's
            // bytes 4 and 5, and claims zero records.
            reply.resize(7 + 2);
            reply[4] = request[4];
            reply[5] = request[5];
            reply[6] = 0;
            notes += " [empty page]";
            changed = true;
        }
        // This also runs after the empty-page cut, so the two faults combine: an empty page with a
        // lie of 3 claims 3 records.
        if (Faults.PageCountLie != 0 && reply.size() >= 9) {
            reply[6] = static_cast<std::uint8_t>(reply[6] + Faults.PageCountLie);
            notes += " [record count]";
            changed = true;
        }
        break;
    default:
        break;
    }
    // The length passed leaves out the final two bytes, which are the CRC's place, so a falsified
    // field goes out with a matching checksum.
    if (changed)
        Crc16Append(reply.data(), reply.size() - 2);
}

Transmission FaultInjector::Apply(const std::vector<std::uint8_t>& request,
                                  std::vector<std::uint8_t> reply) {
    Transmission out;
    // Noise replaces the whole reply and returns before any share is drawn.
    if (Faults.NoiseBytes > 0) {
        reply.clear();
        AddNoise(reply, static_cast<std::size_t>(Faults.NoiseBytes));
        out.Pieces.push_back(std::move(reply));
        out.Notes += " [noise]";
        return out;
    }
    Falsify(request, reply, out.Notes);
    // One draw for each enabled share on every reply, in a fixed order, so
    // the sequence depends only on the seed and the requests.
    const bool corrupt = Draw(Faults.CorruptShare);
    const bool drop = Draw(Faults.DropShare);
    const bool split = Draw(Faults.SplitShare);
    // Bits of the last byte are flipped; if run-on noise is added later, the damaged byte ends up
    // inside the frame rather than at its end.
    if (corrupt && reply.size() >= 2) {
        reply.back() ^= 0x5A;
        out.Notes += " [bad CRC]";
    }
    // A dropped reply has no pieces, and the caller counts it as ignored.
    if (drop) {
        out.Notes += " [dropped]";
        return out;
    }
    // Only shorter replies are padded; for example, ReplyBytes 20 turns a 9-byte reply into 20
    // bytes.
    if (Faults.ReplyBytes > 0 && reply.size() < static_cast<std::size_t>(Faults.ReplyBytes)) {
        AddNoise(reply, static_cast<std::size_t>(Faults.ReplyBytes));
        out.Notes += " [run on]";
    }
    if (split && reply.size() >= 2) {
        // A 9-byte reply splits into 4 and 5 bytes; a negative gap is sent as no gap at all.
        const auto half = static_cast<std::ptrdiff_t>(reply.size() / 2);
        out.Pieces.emplace_back(reply.begin(), reply.begin() + half);
        out.Pieces.emplace_back(reply.begin() + half, reply.end());
        out.GapMs = std::max(0, Faults.SplitGapMs);
        out.Notes += " [split]";
        return out;
    }
    out.Pieces.push_back(std::move(reply));
    return out;
}

} // namespace sim
