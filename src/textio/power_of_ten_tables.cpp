// The powers of ten of the scaling (power_of_ten.cpp), each the extended
// value nearest to the exact power (ties to even), written out as its bits.
// Written by tools/power_of_ten_tables.py; a test checks that this file is
// what the script writes, and another proves every entry with exact
// integers of its own.
#include "textio/power_of_ten.h"

namespace gauss {

// Supplies the constant factors that power-of-ten scaling multiplies or divides by, both when a
// real token is read and when a real is written as text. A scale's magnitude is split into one
// index per table: 1000 takes entry 8 here, entry 15 of the medium table and entry 1 of the large
// one, since 8 + 480 + 512 = 1000. The last entries together reach 31 + 480 + 4608 = 5119, the
// largest magnitude that is looked up at all. Nothing is computed at run time, and constinit has
// the arrays filled before any dynamic initializer could read them.
constinit const Extended smallPowersOfTen[SmallPowerCount] = {
    makeExtended(false, 0x3FFF, 0x8000000000000000ULL), // 10^0
    makeExtended(false, 0x4002, 0xA000000000000000ULL), // 10^1
    makeExtended(false, 0x4005, 0xC800000000000000ULL), // 10^2
    makeExtended(false, 0x4008, 0xFA00000000000000ULL), // 10^3
    makeExtended(false, 0x400C, 0x9C40000000000000ULL), // 10^4
    makeExtended(false, 0x400F, 0xC350000000000000ULL), // 10^5
    makeExtended(false, 0x4012, 0xF424000000000000ULL), // 10^6
    makeExtended(false, 0x4016, 0x9896800000000000ULL), // 10^7
    makeExtended(false, 0x4019, 0xBEBC200000000000ULL), // 10^8
    makeExtended(false, 0x401C, 0xEE6B280000000000ULL), // 10^9
    makeExtended(false, 0x4020, 0x9502F90000000000ULL), // 10^10
    makeExtended(false, 0x4023, 0xBA43B74000000000ULL), // 10^11
    makeExtended(false, 0x4026, 0xE8D4A51000000000ULL), // 10^12
    makeExtended(false, 0x402A, 0x9184E72A00000000ULL), // 10^13
    makeExtended(false, 0x402D, 0xB5E620F480000000ULL), // 10^14
    makeExtended(false, 0x4030, 0xE35FA931A0000000ULL), // 10^15
    makeExtended(false, 0x4034, 0x8E1BC9BF04000000ULL), // 10^16
    makeExtended(false, 0x4037, 0xB1A2BC2EC5000000ULL), // 10^17
    makeExtended(false, 0x403A, 0xDE0B6B3A76400000ULL), // 10^18
    makeExtended(false, 0x403E, 0x8AC7230489E80000ULL), // 10^19
    makeExtended(false, 0x4041, 0xAD78EBC5AC620000ULL), // 10^20
    makeExtended(false, 0x4044, 0xD8D726B7177A8000ULL), // 10^21
    makeExtended(false, 0x4048, 0x878678326EAC9000ULL), // 10^22
    makeExtended(false, 0x404B, 0xA968163F0A57B400ULL), // 10^23
    makeExtended(false, 0x404E, 0xD3C21BCECCEDA100ULL), // 10^24
    makeExtended(false, 0x4052, 0x84595161401484A0ULL), // 10^25
    makeExtended(false, 0x4055, 0xA56FA5B99019A5C8ULL), // 10^26
    makeExtended(false, 0x4058, 0xCECB8F27F4200F3AULL), // 10^27
    makeExtended(false, 0x405C, 0x813F3978F8940984ULL), // 10^28
    makeExtended(false, 0x405F, 0xA18F07D736B90BE5ULL), // 10^29
    makeExtended(false, 0x4062, 0xC9F2C9CD04674EDFULL), // 10^30
    makeExtended(false, 0x4065, 0xFC6F7C4045812296ULL), // 10^31
};

// Entry 0 is 1, so that the index is j of 10^(32j).
constinit const Extended mediumPowersOfTen[MediumPowerCount] = {
    makeExtended(false, 0x3FFF, 0x8000000000000000ULL), // 10^0
    makeExtended(false, 0x4069, 0x9DC5ADA82B70B59EULL), // 10^32
    makeExtended(false, 0x40D3, 0xC2781F49FFCFA6D5ULL), // 10^64
    makeExtended(false, 0x413D, 0xEFB3AB16C59B14A3ULL), // 10^96
    makeExtended(false, 0x41A8, 0x93BA47C980E98CE0ULL), // 10^128
    makeExtended(false, 0x4212, 0xB616A12B7FE617AAULL), // 10^160
    makeExtended(false, 0x427C, 0xE070F78D3927556BULL), // 10^192
    makeExtended(false, 0x42E7, 0x8A5296FFE33CC930ULL), // 10^224
    makeExtended(false, 0x4351, 0xAA7EEBFB9DF9DE8EULL), // 10^256
    makeExtended(false, 0x43BB, 0xD226FC195C6A2F8CULL), // 10^288
    makeExtended(false, 0x4426, 0x81842F29F2CCE376ULL), // 10^320
    makeExtended(false, 0x4490, 0x9FA42700DB900AD2ULL), // 10^352
    makeExtended(false, 0x44FA, 0xC4C5E310AEF8AA17ULL), // 10^384
    makeExtended(false, 0x4564, 0xF28A9C07E9B09C59ULL), // 10^416
    makeExtended(false, 0x45CF, 0x957A4AE1EBF7F3D4ULL), // 10^448
    makeExtended(false, 0x4639, 0xB83ED8DC0795A262ULL), // 10^480
};

// Entry 0 is 1, so that the index is j of 10^(512j).
constinit const Extended largePowersOfTen[LargePowerCount] = {
    makeExtended(false, 0x3FFF, 0x8000000000000000ULL), // 10^0
    makeExtended(false, 0x46A3, 0xE319A0AEA60E91C7ULL), // 10^512
    makeExtended(false, 0x4D48, 0xC976758681750C17ULL), // 10^1024
    makeExtended(false, 0x53ED, 0xB2B8353B3993A7E4ULL), // 10^1536
    makeExtended(false, 0x5A92, 0x9E8B3B5DC53D5DE5ULL), // 10^2048
    makeExtended(false, 0x6137, 0x8CA554C020A1F0A6ULL), // 10^2560
    makeExtended(false, 0x67DB, 0xF9895D25D88B5A8BULL), // 10^3072
    makeExtended(false, 0x6E80, 0xDD5DC8A2BF27F3F8ULL), // 10^3584
    makeExtended(false, 0x7525, 0xC46052028A20979BULL), // 10^4096
    makeExtended(false, 0x7BCA, 0xAE3511626ED559F0ULL), // 10^4608
};

} // namespace gauss
