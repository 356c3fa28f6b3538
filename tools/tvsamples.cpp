// Writes sample data files of every family and kind into a folder: CSV files of each model the
// viewer accepts (with and without a channel tag), one CSV file of the old storage format, LOG
// files named by their start time, and DAT files of the two oldest models. The values come
// from simulated control loops: PV follows a programmed SP, MV is the controller's output.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "sampleformat.h"

namespace {

namespace fs = std::filesystem;
using namespace tvsamples;

// kRecords times kInterval covers 86400 seconds.
constexpr int kRecords = 8640;  // one day
constexpr int kInterval = 10;   // seconds
struct Start {
    int year, month, day, hour, minute, second;
} constexpr kStart{2024, 8, 5, 13, 45, 30};

// A set-point program: soak and ramp segments, repeated.
struct Segment {
    double seconds;
    double target;  // SP at the end of the segment
};
class Program {
  public:
    Program(double start, std::vector<Segment> segments)
        : start_(start), segments_(std::move(segments)) {}
    double At(double t) const {
        double total = 0;
        for (const Segment& s : segments_) total += s.seconds;
        // Programs repeat: time wraps at the sum of the segment lengths. The 80-degree temperature
        // program lasts 28800 s, so a day of records runs it three times.
        t = std::fmod(t, total);
        double from = start_;
        for (const Segment& s : segments_) {
            // Each segment ramps linearly from the previous segment's target, or from start_ for
            // the first; a segment whose target equals that value is a soak. For example, 2700 s
            // into the 80-degree ramp after the first soak, SP is 25 + 55 * 2700 / 5400 = 52.5.
            if (t < s.seconds) return from + (s.target - from) * t / s.seconds;
            t -= s.seconds;
            from = s.target;
        }
        return from;
    }

  private:
    double start_;
    std::vector<Segment> segments_;
};

// A first-order process under PI control. The output is 0..100 %, or -100..100 % for a loop
// that heats and cools.
class Loop {
  public:
    Loop(double ambient, double gain, double tau, double kp, double ki, bool heatCool,
         uint32_t seed)
        : pv_(ambient),
          ambient_(ambient),
          gain_(gain),
          tau_(tau),
          kp_(kp),
          ki_(ki),
          low_(heatCool ? -100 : 0),
          rng_(seed) {}

    // One sample interval: returns the output applied during it.
    double Step(double sp, double dt) {
        const double error = sp - pv_;
        // The integral is clamped to the output range, so a long error cannot wind it beyond what
        // the output can use.
        integral_ = std::clamp(integral_ + ki_ * error * dt, low_, 100.0);
        // low_ is -100 for a heat-cool loop, letting the output go negative to cool.
        const double mv = std::clamp(kp_ * error + integral_, low_, 100.0);
        // A new distribution each call is fine: the random state lives in rng_, so a given seed
        // always gives the same series.
        std::normal_distribution<double> noise(0.0, 0.05);
        // One Euler step of the first-order process toward ambient plus gain times output; with dt
        // 10 and tau 900 PV closes 1/90 of the gap per record.
        pv_ += dt / tau_ * (ambient_ + gain_ * mv - pv_) + noise(rng_);
        return mv;
    }
    double Pv() const { return pv_; }

  private:
    double pv_, integral_ = 0, ambient_, gain_, tau_, kp_, ki_, low_;
    std::mt19937 rng_;
};

// The controller shows and stores values at its display resolution.
double Tenth(double v) {
    // Rounds to one decimal, for example 52.46 to 52.5.
    return std::round(v * 10.0) / 10.0 + 0.0;
}  // + 0.0: no "-0"

// One channel's records: PV, SP and MV (MV1 and MV2 for a heat-cool loop).
struct ChannelKind {
    Program program;
    Loop loop;
};

ChannelKind Temperature(double top, uint32_t seed) {
    return {Program(25, {{3600, 25},
                         {5400, top},
                         {7200, top},
                         {3600, top * 0.6},
                         {5400, top * 0.6},
                         {3600, 25}}),
            Loop(25, 2.2 * top / 100.0 + 0.5, 900, 4, 0.004, false, seed)};
}
ChannelKind Humidity(uint32_t seed) {
    return {Program(50, {{4800, 50}, {3000, 85}, {9000, 85}, {3000, 60}, {6000, 60}}),
            Loop(40, 0.6, 600, 5, 0.006, false, seed)};
}
ChannelKind HeatCool(uint32_t seed) {
    return {Program(20, {{3600, 20}, {3600, 60}, {7200, 60}, {3600, -10}, {7200, -10}}),
            Loop(20, 1.0, 700, 5, 0.005, true, seed)};
}

// The values of every record of a file: `channels` loops, 3 values each (4 for heat-cool).
std::vector<std::vector<double>> Simulate(std::vector<ChannelKind> channels, bool heatCool) {
    // Channels are taken by value because each Step changes the loop's state.
    std::vector<std::vector<double>> records(kRecords);
    for (int r = 0; r < kRecords; ++r) {
        for (ChannelKind& c : channels) {
            // SP is rounded before the loop sees it, so the stored SP is the one the loop
            // controlled to.
            const double sp = Tenth(c.program.At(r * double(kInterval)));
            const double mv = c.loop.Step(sp, kInterval);
            records[r].push_back(Tenth(c.loop.Pv()));
            records[r].push_back(sp);
            if (heatCool) {
                // The signed output splits into a heating and a cooling value, both non-negative:
                // -30 gives 0 and 30.
                records[r].push_back(Tenth(std::max(mv, 0.0)));
                records[r].push_back(Tenth(std::max(-mv, 0.0)));
            } else {
                records[r].push_back(Tenth(mv));
            }
        }
    }
    return records;
}

std::vector<ChannelKind> ChannelsOf(const std::string& model, bool all, uint32_t seed) {
    // Consecutive seeds give each channel of a file its own noise.
    if (model == "QUL4300" || model == "QUL230") return {Temperature(80, seed), Humidity(seed + 1)};
    if (model == "QUL4400")
        return {Temperature(180, seed), Temperature(150, seed + 1), Temperature(120, seed + 2)};
    if (model == "QUL4100-R7") return {HeatCool(seed)};
    if (all && (model == "QUL4100" || model == "QUL4200" || model == "QUL220"))
        return {Temperature(120, seed), Temperature(90, seed + 1)};
    if (all && model == "QUL4500")
        return {Temperature(120, seed), Temperature(100, seed + 1), Temperature(80, seed + 2)};
    // Any other model, or a listed one written without all channels, gets one channel.
    return {Temperature(120, seed)};
}

std::string TimeText(int r) {
    // Calendar arithmetic for the sample day and the next: enough for one day of records.
    static const int days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Seconds since midnight of the start day; record 4000 gives 49530 + 40000 = 89530, which
    // passes midnight.
    long s = ((kStart.hour * 60L + kStart.minute) * 60 + kStart.second) + long(r) * kInterval;
    int day = kStart.day + int(s / 86400), month = kStart.month, year = kStart.year;
    // Continuing the example, one day is carried and 3130 s remain, which prints as 00:52:10.
    s %= 86400;
    while (day > days[month - 1]) day -= days[month++ - 1];
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02ld:%02ld:%02ld", year, month, day, s / 3600,
                  s / 60 % 60, s % 60);
    return buf;
}

std::string Number(double v) {
    char buf[32];
    // Fixed format with one decimal; to_chars ignores the locale, so the separator is always a
    // point.
    const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 1);
    return std::string(buf, res.ptr);
}

void Save(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Checked after the write, so a failed open or write both throw, ending main with status 1.
    if (!out) throw std::runtime_error("cannot write " + path.string());
    std::printf("%s\n", path.string().c_str());
}

void WriteCsv(const fs::path& folder, const std::string& name, const std::string& model,
              const std::string& tag, bool all, uint32_t seed) {
    std::string text;
    // The model line is left out for the old storage format, which is written with no model.
    if (!model.empty()) text += "; " + model + "\r\n";
    text += tag.empty() ? ";\r\n" : "; " + tag + "\r\n";
    // With no model the values are simulated as the first model in the list, one channel.
    const auto records = Simulate(ChannelsOf(model.empty() ? "QUL4100" : model, all, seed), false);
    for (int r = 0; r < kRecords; ++r) {
        text += TimeText(r);
        for (double v : records[r]) text += "," + Number(v);
        text += "\r\n";
    }
    Save(folder / name, text);
}

void WriteLog(const fs::path& folder, const std::string& model, const std::string& tag,
              uint32_t seed) {
    const bool all = tag.empty();
    // Only this model is written with heat-cool records, four values per channel.
    const auto records = Simulate(ChannelsOf(model, all, seed), model == "QUL4100-R7");
    std::string bytes = LogHeader(model, tag);
    for (int r = 0; r < kRecords; ++r)
        AppendLogRecord(bytes, r * kInterval, records[r].data(), int(records[r].size()));
    char stamp[16];
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02d%02d%02d%02d", kStart.year, kStart.month,
                  kStart.day, kStart.hour, kStart.minute, kStart.second);
    // Tagged files get the tag after the model in the name; files of all channels get none.
    Save(folder / (std::string(stamp) + "_" + model + (all ? "" : "_" + tag) + ".LOG"), bytes);
}

int16_t Raw(double value, const DatChannel& c) {
    const double units = value * std::pow(10.0, c.decimals);
    // Maps low..high in units of the last decimal onto 0..30000; for channel 0, 80.0 is 800 units
    // and gives (800 + 500) * 30000 / 2500 = 15600.
    return static_cast<int16_t>(std::lround((units - c.low) * 30000.0 / (c.high - c.low)));
}

void WriteDat(const fs::path& folder, const std::string& model, uint32_t seed) {
    // Only the two-channel model simulates and writes a second block; the other leaves block 1 all
    // zero.
    const bool two = model == "QUL220";
    DatSetup s;
    s.model = model;
    s.dateWord = DatDateWord(kStart.year, kStart.month, kStart.day);
    s.timeWord = DatTimeWord(kStart.hour, kStart.minute, kStart.second);
    s.interval = kInterval;
    s.channel[0] = {2000, -500, 1};  // -50.0 .. 200.0
    s.channel[1] = {1500, -500, 1};  // -50.0 .. 150.0
    const auto records = Simulate(ChannelsOf(model, two, seed), false);
    std::string bytes = DatHeader(s);
    for (int r = 0; r < kRecords; ++r) {
        DatBlock block[2];
        for (int c = 0; c < (two ? 2 : 1); ++c) {
            // Each channel occupies three values of the record: PV, SP, MV.
            const double* v = &records[r][3 * c];
            // The controller switches between its two set-point words; the other keeps the
            // value it last held.
            const bool first = (r / 1800) % 2 == 0;
            const int16_t sp = Raw(v[1], s.channel[c]);
            // The set-point words trade roles every 1800 records; the idle word holds Raw(25), and
            // select tells which word is live.
            block[c] = {Raw(v[0], s.channel[c]), first ? sp : Raw(25, s.channel[c]),
                        first ? Raw(25, s.channel[c]) : sp,
                        static_cast<int16_t>(std::lround(v[2] * 300.0)),
                        static_cast<uint8_t>(first ? 1 : 0)};
        }
        AppendDatRecord(bytes, block[0], block[1]);
    }
    Save(folder / (model + "_20240805.DAT"), bytes);
}

}  // namespace

int main(int argc, char** argv) {
    // Exactly one argument, the output folder, is accepted; anything else is a usage error with
    // status 2.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT-FOLDER\n", argv[0]);
        return 2;
    }
    try {
        const fs::path folder = argv[1];
        fs::create_directories(folder);
        // Seeds increase by one per file, so files differ from each other but each run writes the
        // same files.
        uint32_t seed = 1;
        for (const char* model :
             {"QUL4100", "QUL4200", "QUL4300", "QUL230", "QUL4400", "QUL4500"}) {
            const std::string m = model;
            // Each model's tagged file uses a fixed channel tag, CH1 unless the model's entry here
            // names CH2 or CH3.
            const std::string tag = m == "QUL4200" ? "CH2" : m == "QUL4500" ? "CH3" : "CH1";
            WriteCsv(folder, m + "_" + tag + ".csv", m, tag, false, seed++);
            WriteCsv(folder, m + "_ALL.csv", m, "", true, seed++);
        }
        WriteCsv(folder, "OLDFORMAT_CH1.csv", "", "CH1", false, seed++);
        const std::pair<const char*, const char*> logs[] = {
            {"QUL4100", "CH1"}, {"QUL4100", ""}, {"QUL4200", "CH2"},     {"QUL4200", ""},
            {"QUL4100-R7", ""}, {"QUL4300", ""}, {"QUL230", ""},         {"QUL4400", ""},
            {"QUL4500", "CH3"}, {"QUL4500", ""}, {"QUL4500-R11", "CH1"}, {"QUL4500-R12", "CH2"},
        };
        for (const auto& [model, tag] : logs) WriteLog(folder, model, tag, seed++);
        WriteDat(folder, "QUL210", seed++);
        WriteDat(folder, "QUL220", seed++);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tvsamples: %s\n", e.what());
        return 1;
    }
    return 0;
}
