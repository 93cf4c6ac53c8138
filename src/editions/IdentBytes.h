#pragma once

// Identification reply of function 0x11: "RX58" in data bytes 0..3 (frame
// bytes 3..6), then four identification bytes (frame bytes 7..10), of which
// byte 2 is the protocol version.
inline constexpr char IdentSignature[4] = {'R', 'X', '5', '8'};
inline constexpr int IdentSignatureOffset = 3;
inline constexpr int IdentBytesOffset = 7;
inline constexpr int IdentBytesCount = 4;
inline constexpr int IdentVersionIndex = 2; // within the four identification bytes
