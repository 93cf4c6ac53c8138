/*
 * Tests that the device codecs turn 16-bit registers and byte images into record fields and back,
 * for both editions. The register helpers place a word at a field's map offset with SetReg, run
 * DecodeCurrentParams or DecodeSetupParams, read the field through FieldValue, then encode into a
 * fresh zero image and read the register again. Other tests cover rounding to x100 and x1000
 * registers, the split counter layout, the clock and season registers that are taken only when
 * valid, the byte-order swap, and the ring descriptors stored in the current image. The swap
 * functions are applied twice to get back to host order before decoding.
 */
#include "device/Rx58datatypes.h"
#include "device/Sysutil.h"
#include "support/DeviceImages.h"

#include <cmath>
#include <gtest/gtest.h>
#include <random>
#include <span>

using namespace devtest;

namespace {

// Encodes a calendar date to the double form held by the records' Date fields; a failed encode is
// recorded as a failure in the calling test, and whatever TryEncodeDate left in v is returned.
double Date(int y, int m, int d) {
    double v = -1;
    EXPECT_TRUE(device::TryEncodeDate(y, m, d, v));
    return v;
}
// Same for a time of day with zero milliseconds; the results are compared exactly against decoded
// Time fields, so they must come from the same encoder.
double Time(int h, int n, int s) {
    double v = -1;
    EXPECT_TRUE(device::TryEncodeTime(h, n, s, 0, v));
    return v;
}

// Round100 scales by 100 and Round1000 by 1000, rounds halves away from zero and keeps the low 16
// bits of the result, while NaN, infinity and 1e300 give 0. Example: -1.0 x100 is -100, whose low
// 16 bits are 0xFF9C; 655.36 x100 is 65536 and wraps to 0.
TEST(Round, HalvesAwayFromZeroLow16Bits) {
    struct Case {
        double value;
        bool thousandths;
        std::uint16_t reg;
    };
    // Half-way inputs: 0.005 x100 is 0.5 and rounds to 1, -0.005 rounds to -1 (0xFFFF), and 0.0045
    // x1000 is 4.5 and rounds to 5. -327.68 x100 is -32768, the signed minimum 0x8000.
    const Case cases[] = {
        {-1.0, false, 0xFF9C},   {-5.0, false, 0xFE0C},    {12.345, true, 12345},
        {0.005, false, 1},       {-0.005, false, 0xFFFF},  {0.0045, true, 5},
        {-0.0045, true, 0xFFFB}, {655.36, false, 0},       {655.37, false, 1},
        {65.535, true, 0xFFFF},  {-327.68, false, 0x8000}, {0.0, false, 0},
        {NAN, false, 0},         {INFINITY, true, 0},      {1e300, false, 0},
    };
    // Each failure message names the input and which scale was used.
    for (const auto& c : cases)
        EXPECT_EQ(c.thousandths ? Round1000(c.value) : Round100(c.value), c.reg)
            << c.value << (c.thousandths ? " x1000" : " x100");
}

// One register case: the word placed at a field's map offset, the value FieldValue must then
// report, and the register expected after encoding that record back.
struct RegisterCase {
    const char* field;
    std::uint16_t reg;
    double value;
    std::uint16_t back; // register written from the decoded value
};

// Each case starts from a fresh zero image so only the field under test is non-zero, and encodes
// into a second zero image so the checked register can only come from the encoder. The ASSERT on a
// missing field returns from this function and skips the remaining cases.
template <class Record, class Decode, class Encode>
void CheckRegisterCases(const Edition& e, editions::RegisterMap map, const ImageSpec& spec,
                        std::span<const RegisterCase> cases, Decode decode, Encode encode) {
    for (const auto& c : cases) {
        const auto* f = FindField(map, c.field);
        ASSERT_NE(f, nullptr) << c.field;
        auto image = ZeroImage(spec);
        SetReg(image, f->ImageOffset, c.reg);
        Record p{};
        decode(e, image.data(), p);
        // The 1e-9 tolerance absorbs rounding in scaled fields such as t1, where 0xFF9C reads as
        // -1.0.
        EXPECT_NEAR(device::FieldValue(*f, &p), c.value, 1e-9) << e.Name << " " << c.field;
        auto out = ZeroImage(spec);
        encode(e, p, out.data());
        EXPECT_EQ(Reg(out, f->ImageOffset), c.back) << e.Name << " " << c.field;
    }
}

// Decoding of the single-register encodings of both editions, through the
// real maps: the register at a field's place becomes the field's value and
// encodes back to the same register (or to its canonical form).
TEST(RegisterEncodings, DecodeAndEncodeBack) {
    // t1 and t4 read as signed hundredths, P1 as unsigned thousandths (0xFFFF gives 65.535), and
    // dt2 as hundredths (0x0064 gives 1.0). NS5 and the two ADC codes are raw words, AdcCode_P1
    // signed (0xFFFE gives -2) and AdcCode_t2 unsigned (65534). Each of them encodes back
    // unchanged.
    const RegisterCase current[] = {
        {"t1", 0xFF9C, -1.0, 0xFF9C},          {"t4", 0x8000, -327.68, 0x8000},
        {"P1", 0xFFFF, 65.535, 0xFFFF},        {"dt2", 0x0064, 1.0, 0x0064},
        {"NS5", 0x1801, 0x1801, 0x1801},       {"AdcCode_P1", 0xFFFE, -2, 0xFFFE},
        {"AdcCode_t2", 0xFFFE, 65534, 0xFFFE},
    };
    // Setup fields whose written register is a canonical form. RtcCorrection keeps the
    // sign-extended low byte (0x01FB gives 0xFB, i.e. -5, written as 0xFFFB). ThermoSheme1 and
    // NetAddress keep only the low byte (0x0105 gives 5, 0xAB07 gives 7), while ThermoSheme2 keeps
    // the whole word. ChanelV5Enable reads 0x0200 as 1 and writes 1. Kprev is in thousandths and
    // tColdWaterWinter in unsigned hundredths.
    const RegisterCase setup[] = {
        {"RtcCorrection", 0x01FB, -5, 0xFFFB},
        {"RtcCorrection", 0x001E, 30, 0x001E},
        {"ThermoSheme2", 0x0105, 261, 0x0105},
        {"ThermoSheme1", 0x0105, 5, 0x0005},
        {"NetAddress", 0xAB07, 7, 0x0007},
        {"ChanelV5Enable", 0x0200, 1, 0x0001},
        {"ArchiveResetPending", 0, 0, 0},
        {"Kprev", 1500, 1.5, 1500},
        {"tColdWaterWinter", 0xFFFF, 655.35, 0xFFFF},
        {"Delta_t1_Low", 0xFE0C, -5.0, 0xFE0C},
        {"SerialNum", 42, 42, 42},
    };
    // Field names are looked up per edition, so the same cases check each edition's own offsets.
    for (const Edition* e : BothEditions) {
        CheckRegisterCases<RX58CurrentParams>(*e, e->CurrentMap, e->Current, current,
                                              DecodeCurrentParams, EncodeCurrentParams);
        CheckRegisterCases<RX58SetupParams>(*e, e->SetupMap, e->Setup, setup, DecodeSetupParams,
                                            EncodeSetupParams);
    }
}

// Encoding RtcCorrection writes the register at byte 14 of the setup image in both editions. The
// value's low eight bits are sign-extended to 16: 0x1FB has low byte 0xFB, i.e. -5, giving 0xFFFB,
// and 256 has low byte 0, giving 0.
TEST(RegisterEncodings, RtcCorrectionKeepsTheLowEightBitsSignExtended) {
    const std::pair<std::int32_t, std::uint16_t> cases[] = {
        {-5, 0xFFFB}, {5, 0x0005}, {-128, 0xFF80}, {127, 0x007F}, {0x1FB, 0xFFFB}, {256, 0}};
    for (const Edition* e : BothEditions)
        for (auto [value, reg] : cases) {
            // Only RtcCorrection is set, so the rest of the record stays zero.
            RX58SetupParams p{};
            p.RtcCorrection = value;
            auto out = ZeroImage(e->Setup);
            EncodeSetupParams(*e, p, out.data());
            EXPECT_EQ(Reg(out, 14), reg) << value;
        }
}

// Q1 takes eight bytes: a 32-bit integer part truncated toward zero at the field's offset, and a
// float holding the remainder four bytes later. -2.5 gives -2 and -0.5, -0.5 gives 0 and -0.5, and
// 1e12 saturates the integer at INT32_MAX with the excess in the float.
TEST(CounterEncoding, IntegerPartTowardZeroPlusFraction) {
    struct Case {
        double value;
        std::int32_t whole;
        float fraction;
    };
    const Case cases[] = {
        {123.25, 123, 0.25f},
        {-2.5, -2, -0.5f},
        {-0.5, 0, -0.5f},
        {0.0, 0, 0.0f},
        {1e12, INT32_MAX, static_cast<float>(1e12 - INT32_MAX)},
    };
    for (const Edition* e : BothEditions) {
        const auto* f = FindField(e->CurrentMap, "Q1");
        for (const auto& c : cases) {
            RX58CurrentParams p{};
            p.Q1 = c.value;
            auto image = ZeroImage(e->Current);
            EncodeCurrentParams(*e, p, image.data());
            std::int32_t whole;
            float fraction;
            // Both halves are copied out in host order, since no swap is applied to this image.
            std::memcpy(&whole, image.data() + f->ImageOffset, 4);
            std::memcpy(&fraction, image.data() + f->ImageOffset + 4, 4);
            EXPECT_EQ(whole, c.whole) << c.value;
            EXPECT_EQ(fraction, c.fraction) << c.value;
            RX58CurrentParams back{};
            DecodeCurrentParams(*e, image.data(), back);
            // The tolerance scales with the value because the remainder passes through a float;
            // for 0.0 it is zero, so zero must decode exactly.
            EXPECT_NEAR(back.Q1, c.value, std::fabs(c.value) * 1e-7) << c.value;
        }
    }
}

// One clock case: the six registers year (two digits), month, day, hour, minute and second, and
// whether the decoder should take the date and the time from them.
struct ClockCase {
    const char* name;
    std::uint16_t regs[6];
    bool dateTaken, timeTaken;
};

// The clock: an invalid date keeps date and time, a valid date with an
// invalid time keeps the time; the other fields are decoded either way.
TEST(ClockEncoding, PartialUpdates) {
    // The year register is added to 2000, so 24 with 2 and 29 is a valid leap day. Zero month and
    // day, month 13 and 30 February are invalid dates, while hour 24, minute 60 and second 60 are
    // invalid times on a valid date.
    const ClockCase cases[] = {
        {"valid", {24, 3, 5, 13, 45, 7}, true, true},
        {"all zero", {0, 0, 0, 0, 0, 0}, false, false},
        {"month 13", {24, 13, 1, 0, 0, 0}, false, false},
        {"30 February", {24, 2, 30, 1, 1, 1}, false, false},
        {"29 February 2024", {24, 2, 29, 23, 59, 59}, true, true},
        {"hour 24", {24, 3, 5, 24, 0, 0}, true, false},
        {"minute 60", {24, 3, 5, 1, 60, 0}, true, false},
        {"second 60", {24, 3, 5, 1, 1, 60}, true, false},
    };
    // The record fields start at these sentinel values; a field still equal to its sentinel after
    // decoding was not taken.
    const double oldDate = 1000.0, oldTime = 0.25;
    for (const Edition* e : BothEditions)
        for (const auto& c : cases) {
            auto current = ZeroImage(e->Current);
            auto setup = ZeroImage(e->Setup);
            // The clock sits in the first six registers (bytes 0 to 10) of both the current and
            // setup images.
            for (int i = 0; i < 6; ++i) {
                SetReg(current, 2 * i, c.regs[i]);
                SetReg(setup, 2 * i, c.regs[i]);
            }
            // t1 = 100 (1.0) and a serial number of 77 show that the rest of each image is decoded
            // whether or not the clock was taken.
            const auto* t1 = FindField(e->CurrentMap, "t1");
            SetReg(current, t1->ImageOffset, 100);
            SetReg(setup, 16, 77); // SerialNum

            RX58CurrentParams cp{};
            cp.Date = oldDate;
            cp.Time = oldTime;
            DecodeCurrentParams(*e, current.data(), cp);
            RX58SetupParams sp{};
            sp.CurrentDate = oldDate;
            sp.CurrentTime = oldTime;
            DecodeSetupParams(*e, setup.data(), sp);

            // The expected values reuse Date and Time so the comparisons can be exact.
            const double date =
                c.dateTaken ? Date(2000 + c.regs[0], c.regs[1], c.regs[2]) : oldDate;
            const double time = c.timeTaken ? Time(c.regs[3], c.regs[4], c.regs[5]) : oldTime;
            EXPECT_EQ(cp.Date, date) << c.name;
            EXPECT_EQ(cp.Time, time) << c.name;
            EXPECT_EQ(sp.CurrentDate, date) << c.name;
            EXPECT_EQ(sp.CurrentTime, time) << c.name;
            EXPECT_DOUBLE_EQ(cp.t1, 1.0) << c.name;
            EXPECT_EQ(sp.SerialNum, 77) << c.name;
        }
}

// Encoding writes the year register as the year modulo 100 and the hour, minute and second at
// bytes 6, 8 and 10. Decoding adds 2000 to the year, so 2100 comes back as 2000 and the
// cleared-clock year 1899 comes back as 2099.
TEST(ClockEncoding, YearIsKeptModuloHundred) {
    struct Case {
        double date;
        std::uint16_t year;
        double decoded;
    };
    const Case cases[] = {
        {Date(2024, 3, 5), 24, Date(2024, 3, 5)},
        {Date(2100, 3, 5), 0, Date(2000, 3, 5)},
        {0.0, 99, Date(2099, 12, 30)}, // a cleared clock is 30 December 1899
    };
    for (const Edition* e : BothEditions)
        for (const auto& c : cases) {
            RX58CurrentParams p{};
            p.Date = c.date;
            p.Time = Time(13, 45, 7) + 0.4 / 86400; // milliseconds are dropped
            auto image = ZeroImage(e->Current);
            EncodeCurrentParams(*e, p, image.data());
            EXPECT_EQ(Reg(image, 0), c.year);
            EXPECT_EQ(Reg(image, 6), 13);
            EXPECT_EQ(Reg(image, 8), 45);
            EXPECT_EQ(Reg(image, 10), 7);
            RX58CurrentParams back{};
            DecodeCurrentParams(*e, image.data(), back);
            EXPECT_EQ(back.Date, c.decoded) << c.date;
            // Decoding yields whole seconds, so the 0.4 s added before encoding is gone after the
            // round trip.
            EXPECT_EQ(back.Time, Time(13, 45, 7));
        }
}

// Summer start is read from the month and day at setup bytes 24 and 26, and winter start from
// bytes 28 and 30, both in the year 2000, which makes 29 February valid. An invalid summer leaves
// both seasons unchanged, while an invalid winter leaves only the winter unchanged.
TEST(SeasonEncoding, SummerFirstThenWinter) {
    struct Case {
        const char* name;
        std::uint16_t summer[2], winter[2];
        bool summerTaken, winterTaken;
    };
    const Case cases[] = {
        {"both valid", {4, 15}, {10, 1}, true, true},
        {"29 February (leap year 2000)", {2, 29}, {10, 1}, true, true},
        {"30 February summer", {2, 30}, {10, 1}, false, false},
        {"month 0 winter", {4, 15}, {0, 1}, true, false},
        {"day 0 winter", {4, 15}, {10, 0}, true, false},
    };
    // Sentinels, as in the clock test.
    const double oldSummer = 5.0, oldWinter = 6.0;
    for (const Edition* e : BothEditions)
        for (const auto& c : cases) {
            auto image = ZeroImage(e->Setup);
            SetReg(image, 24, c.summer[0]);
            SetReg(image, 26, c.summer[1]);
            SetReg(image, 28, c.winter[0]);
            SetReg(image, 30, c.winter[1]);
            RX58SetupParams p{};
            p.SummerStart = oldSummer;
            p.WinterStart = oldWinter;
            DecodeSetupParams(*e, image.data(), p);
            EXPECT_EQ(p.SummerStart,
                      c.summerTaken ? Date(2000, c.summer[0], c.summer[1]) : oldSummer)
                << c.name;
            EXPECT_EQ(p.WinterStart,
                      c.winterTaken ? Date(2000, c.winter[0], c.winter[1]) : oldWinter)
                << c.name;
        }
    // The year of a season is dropped on writing.
    RX58SetupParams p{};
    // Only EditionV3 is encoded here; the month and day land at bytes 24 and 26, and 2023 appears
    // nowhere.
    p.SummerStart = Date(2023, 4, 15);
    auto image = ZeroImage(EditionV3.Setup);
    EncodeSetupParams(EditionV3, p, image.data());
    EXPECT_EQ(Reg(image, 24), 4);
    EXPECT_EQ(Reg(image, 26), 15);
}

// A device image with a value in every register (valid clock and seasons)
// decodes, encodes into a zero buffer and decodes again to the same record;
// through the byte-order swap too.
TEST(ImageRoundTrip, FullyPopulatedImagesRestoreEveryField) {
    // A fixed seed keeps the random images the same on every run.
    std::mt19937 rng(20240305);
    for (const Edition* e : BothEditions) {
        for (int round = 0; round < 20; ++round) {
            auto current = ZeroImage(e->Current);
            auto setup = ZeroImage(e->Setup);
            // Every 16-bit register first gets a random word; later steps overwrite the places
            // that need valid content.
            for (auto* image : {&current, &setup})
                for (std::size_t i = 0; i < image->size(); i += 2) {
                    SetReg(*image, static_cast<int>(i), static_cast<std::uint16_t>(rng()));
                }
            // Floats: finite values (NaN never equals itself).
            for (auto [map, image] : {std::pair{e->CurrentMap, &current}, {e->SetupMap, &setup}})
                for (const auto& f : map)
                    if (f.Enc == editions::Encoding::F32 || f.Enc == editions::Encoding::Counter) {
                        // Counter fields keep their float half four bytes after the field offset,
                        // the layout checked in CounterEncoding; plain F32 fields sit at the
                        // offset itself.
                        const int at =
                            f.ImageOffset + (f.Enc == editions::Encoding::Counter ? 4 : 0);
                        // An integer below 2^24 in magnitude divided by 64 is exactly
                        // representable, e.g. -1000000 / 64 = -15625.0, so these floats survive
                        // the round trip without rounding.
                        Put(*image, at,
                            static_cast<float>(static_cast<int>(rng() % 2000000) - 1000000) /
                                64.0f);
                    }
            // A valid clock and seasons of 29 February and 1 October, so every date field is taken
            // instead of kept.
            const std::uint16_t clock[6] = {24, 3, 5, 13, 45, 7};
            for (int i = 0; i < 6; ++i) {
                SetReg(current, 2 * i, clock[i]);
                SetReg(setup, 2 * i, clock[i]);
            }
            SetReg(setup, 24, 2);
            SetReg(setup, 26, 29);
            SetReg(setup, 28, 10);
            SetReg(setup, 30, 1);

            // As the device sends them, then into host order.
            SwapCurrentImage(*e, current.data());
            SwapSetupImage(*e, setup.data());
            SwapCurrentImage(*e, current.data());
            SwapSetupImage(*e, setup.data());

            RX58CurrentParams cp{};
            RX58SetupParams sp{};
            DecodeCurrentParams(*e, current.data(), cp);
            DecodeSetupParams(*e, setup.data(), sp);

            // The records are compared, not the images: encoding writes canonical forms, so random
            // bits such as ThermoSheme1's high byte need not survive, but a second decode must
            // give the same record.
            auto current2 = ZeroImage(e->Current);
            auto setup2 = ZeroImage(e->Setup);
            EncodeCurrentParams(*e, cp, current2.data());
            EncodeSetupParams(*e, sp, setup2.data());
            SwapCurrentImage(*e, current2.data());
            SwapSetupImage(*e, setup2.data());
            SwapCurrentImage(*e, current2.data());
            SwapSetupImage(*e, setup2.data());

            RX58CurrentParams cp2{};
            RX58SetupParams sp2{};
            DecodeCurrentParams(*e, current2.data(), cp2);
            DecodeSetupParams(*e, setup2.data(), sp2);
            // ASSERT stops the test at the first differing round so later rounds don't pile up
            // failures.
            ASSERT_EQ(cp2, cp) << e->Name << " round " << round;
            ASSERT_EQ(sp2, sp) << e->Name << " round " << round;
        }
    }
}

// The byte pattern i*13+5 makes neighbouring bytes differ, so any swap shows. One swap exchanges
// the two bytes of the register at offset 0 and reverses the four bytes of the 32-bit value at
// offset 124 in EditionV3 or 84 in the other edition; a second swap restores the image.
TEST(SwapImages, TwiceRestoresAndLongsComeOutReversed) {
    for (const Edition* e : BothEditions) {
        auto image = ZeroImage(e->Current);
        for (std::size_t i = 0; i < image.size(); ++i)
            image[i] = static_cast<std::uint8_t>(i * 13 + 5);
        const auto original = image;
        SwapCurrentImage(*e, image.data());
        const int longs = e == &EditionV3 ? 124 : 84;
        for (int b = 0; b < 4; ++b)
            EXPECT_EQ(image[static_cast<std::size_t>(longs + b)],
                      original[static_cast<std::size_t>(longs + 3 - b)]);
        EXPECT_EQ(image[0], original[1]);
        SwapCurrentImage(*e, image.data());
        EXPECT_EQ(image, original) << e->Name;
    }
}

// A RingDescriptor is built as {Last, First, Next}, and Capacity is Last + 1. Every case agrees
// with Count = (Next - First) modulo Capacity and Newest = Before(Next): {99, 30, 10} counts 10 -
// 30 + 100 = 80 with newest 9, and equal First and Next count 0. A Last of 0xFFFF gives a capacity
// of 65536, beyond 16 bits, and still counts 0xFFFF.
TEST(RingDescriptor, CountNewestAndWrap) {
    struct Case {
        device::RingDescriptor ring;
        std::uint16_t count, newest;
    };
    const Case cases[] = {
        {{99, 0, 0}, 0, 99},   {{99, 30, 10}, 80, 9}, {{99, 5, 0}, 95, 99},
        {{99, 0, 50}, 50, 49}, {{99, 10, 10}, 0, 9},  {{0xFFFF, 1, 0}, 0xFFFF, 0xFFFF},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.ring.Count(), c.count)
            << c.ring.Last << "/" << c.ring.First << "/" << c.ring.Next;
        EXPECT_EQ(c.ring.Newest(), c.newest);
    }
    // After and Before step one slot and wrap at the ends: After(99) is 0 and Before(0) is 99.
    const device::RingDescriptor r{99, 0, 0};
    EXPECT_EQ(r.Capacity(), 100u);
    EXPECT_EQ(r.After(99), 0);
    EXPECT_EQ(r.After(5), 6);
    EXPECT_EQ(r.Before(0), 99);
    EXPECT_EQ(r.Before(5), 4);
}

// WriteRing stores the descriptor of each type at byte 12 + 6 * type as Last, First, Next. Type
// 0's Last is at byte 12, type 1's at byte 18, and type 3's Next at 30 + 4 = 34, holding 3 + 7 =
// 10.
TEST(RingDescriptor, ReadWriteAtRegisters30007To30018) {
    for (const Edition* e : BothEditions) {
        auto image = ZeroImage(e->Current);
        for (int type = 0; type < 4; ++type)
            device::WriteRing(image.data(), type,
                              {static_cast<std::uint16_t>(100 * (type + 1)),
                               static_cast<std::uint16_t>(type + 1),
                               static_cast<std::uint16_t>(type + 7)});
        EXPECT_EQ(Reg(image, 12), 100);
        EXPECT_EQ(Reg(image, 18), 200);
        EXPECT_EQ(Reg(image, 34), 10); // journal Next
        for (int type = 0; type < 4; ++type)
            EXPECT_EQ(device::ReadRing(image.data(), type).Last, 100 * (type + 1));
        // The ring descriptors survive encoding the record.
        EncodeCurrentParams(*e, RX58CurrentParams{}, image.data());
        EXPECT_EQ(device::ReadRing(image.data(), 2).Next, 9);
        EXPECT_EQ(device::ReadRing(image.data(), 7), device::RingDescriptor{});
    }
}

} // namespace
