#pragma once
// Byte layouts of the controllers' binary data files, for writing them: the sample generator
// and the readers' tests build files with these. Little-endian throughout.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

namespace tvsamples {

inline void PutU8(std::string& out, uint8_t v) {
    out.push_back(static_cast<char>(v));
}
inline void PutI16(std::string& out, int16_t v) {
    const auto u = static_cast<uint16_t>(v);
    PutU8(out, static_cast<uint8_t>(u & 0xFF));
    PutU8(out, static_cast<uint8_t>(u >> 8));
}
inline void PutI32(std::string& out, int32_t v) {
    const auto u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) PutU8(out, static_cast<uint8_t>(u >> (8 * i)));
}
inline void PutF64(std::string& out, double v) {
    uint64_t u;
    std::memcpy(&u, &v, sizeof u);
    for (int i = 0; i < 8; ++i) PutU8(out, static_cast<uint8_t>(u >> (8 * i)));
}
inline std::string Padded(std::string text, size_t size) {
    text.resize(size, ' ');
    return text;
}

// LOG file: "[model]" and the channel tag, each blank-padded to 40 bytes, then the records.
inline std::string LogHeader(const std::string& model, const std::string& tag) {
    return Padded("[" + model + "]", 40) + Padded(tag, 40);
}
// One record: seconds after the base time in the file name, then the values.
inline void AppendLogRecord(std::string& out, int32_t seconds, const double* values, int count) {
    PutI32(out, seconds);
    for (int j = 0; j < count; ++j) PutF64(out, values[j]);
}

// DAT file: a 512-byte header and 32-byte records of two 16-byte channel blocks.
struct DatChannel {
    int16_t high = 0;  // units of the last decimal at raw count 30000
    int16_t low = 0;   // at raw count 0
    int16_t decimals = 0;
};
struct DatSetup {
    std::string model;  // six characters
    uint16_t dateWord = 0;
    uint32_t timeWord = 0;
    int16_t interval = 0;
    DatChannel channel[2];
};
inline uint16_t DatDateWord(int year, int month, int day) {
    return static_cast<uint16_t>(((year - 2000) << 9) | (month << 5) | day);
}
inline uint32_t DatTimeWord(int hour, int minute, int second) {
    return static_cast<uint32_t>((hour << 12) | (minute << 6) | second);
}
inline std::string DatHeader(const DatSetup& s) {
    std::string h(512, '\0');
    s.model.copy(h.data(), std::min<size_t>(6, s.model.size()));
    h[64] = static_cast<char>(s.dateWord & 0xFF);
    h[65] = static_cast<char>(s.dateWord >> 8);
    h[68] = static_cast<char>(s.timeWord & 0xFF);
    h[69] = static_cast<char>((s.timeWord >> 8) & 0xFF);
    h[70] = static_cast<char>((s.timeWord >> 16) & 0xFF);
    auto put16 = [&](size_t at, int16_t v) {
        h[at] = static_cast<char>(static_cast<uint16_t>(v) & 0xFF);
        h[at + 1] = static_cast<char>(static_cast<uint16_t>(v) >> 8);
    };
    put16(72, s.interval);
    for (int c = 0; c < 2; ++c) {
        put16(128 + 32 * c, s.channel[c].high);
        put16(130 + 32 * c, s.channel[c].low);
        put16(132 + 32 * c, s.channel[c].decimals);
    }
    return h;
}
struct DatBlock {
    int16_t pv = 0;
    int16_t spA = 0;  // the set point taken when select is not 0
    int16_t spB = 0;  // taken when select is 0
    int16_t mv = 0;   // 30000 = 100 %
    uint8_t select = 0;
};
inline void AppendDatBlock(std::string& out, const DatBlock& b) {
    PutI16(out, b.pv);
    PutI16(out, b.spA);
    PutI16(out, b.spB);
    PutI16(out, b.mv);
    out.append(4, '\0');
    PutU8(out, b.select);
    out.append(3, '\0');
}
inline void AppendDatRecord(std::string& out, const DatBlock& ch1, const DatBlock& ch2) {
    AppendDatBlock(out, ch1);
    AppendDatBlock(out, ch2);
}

}  // namespace tvsamples
