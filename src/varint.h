// The varint and zigzag codec of the Protocol Buffers wire format. No state,
// no allocation, no bounds checks: callers reserve or guarantee the room.
#pragma once

#include <cstdint>

// Writes v as a varint (1 to 5 bytes; room for 5 required); returns the count.
int _zelV_encode32(uint32_t v, uint8_t *out);
// Writes v as a varint (1 to 10 bytes; room for 10 required).
int _zelV_encode(uint64_t v, uint8_t *out);
// Zigzag-maps v on 32 bits and writes it (1 to 5 bytes).
int _zelV_zigzag32(int32_t v, uint8_t *out);
// Zigzag-maps v on 64 bits and writes it (1 to 10 bytes).
int _zelV_zigzag(int64_t v, uint8_t *out);
// Reads one varint from `p` (at least 10 bytes readable) into the pair
// *low/*hi; returns the bytes consumed, 1 to 10. An over-long varint (ten
// bytes all with the continuation bit) reads as 0 with result 10: callers that
// take input from outside must reject that case (see _zelV_overlong).
int _zelV_decode(const uint8_t *p, uint32_t *low, uint32_t *hi);
// True when the 10 bytes at p all carry the continuation bit.
bool _zelV_overlong(const uint8_t *p);
// Undoes the 64-bit zigzag mapping of the pair in place.
void _zelV_dezigzag64(uint32_t *low, uint32_t *hi);
// Undoes the 32-bit zigzag mapping of *low and sign-extends into *hi.
void _zelV_dezigzag32(uint32_t *low, uint32_t *hi);
