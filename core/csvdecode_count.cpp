// The count of a file's records, with the first record and the value bytes sampled.
#include "csvdecode.h"
#include "csvdecode_impl.h"

namespace tv {
namespace {

// The positions of the next commas in [p, e), at most `most` of them; returns how many.
int FindCommas(const char* p, const char* e, const char** out, int most) {
    int n = 0;
#if defined(__SSE2__)
    const __m128i comma = _mm_set1_epi8(',');
    for (; p + 16 <= e; p += 16) {
        unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(
            _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), comma)));
        while (mask) {
            out[n++] = p + __builtin_ctz(mask);
            if (n == most) return n;
            mask &= mask - 1;
        }
    }
#endif
    for (; p < e; ++p)
        if (*p == ',') {
            out[n++] = p;
            if (n == most) return n;
        }
    return n;
}

}  // namespace

using namespace csvdetail;

CsvCount CountCsvFile(const QString& path, const std::function<void()>& yield) {
    RangeFile file(path);
    CsvCount count;
    auto work = [&file](Slot& slot, int64_t i, Arena& arena) {
        slot.records = 0;
        slot.sampled = 0;
        slot.first.clear();
        slot.bytes = {};
        slot.failure.clear();
        try {
            // A task counts a few ranges one after the other in one buffer.
            const int64_t end = std::min(file.Ranges(), (i + 1) * kCountRanges);
            for (int64_t r = i * kCountRanges; r < end; ++r) {
                file.Lines(r, arena, slot.text, slot.begin, slot.size);
                const char* lines = slot.text.p + slot.begin;
                ForEachLine(lines, lines + slot.size, [&](std::string_view line) {
                    if (line.empty() || line[0] == ';') return true;
                    const char* e = line.data() + line.size();
                    const char* comma =
                        static_cast<const char*>(std::memchr(line.data(), ',', line.size()));
                    if (!IsTimeFieldLength(TrimBlanks(std::string_view(
                            line.data(), static_cast<size_t>((comma ? comma : e) - line.data())))))
                        return true;
                    if (slot.records++ == 0) slot.first.assign(line.substr(0, kFirstRecordBytes));
                    // The value bytes of every eighth record are enough to size the texts.
                    if ((slot.records & 7) != 1 || !comma) return true;
                    ++slot.sampled;
                    const char* more[9];
                    const int found = FindCommas(comma + 1, e, more, 9);
                    for (int j = 0; j <= found && j < 9; ++j) {
                        const char* from = (j == 0 ? comma : more[j - 1]) + 1;
                        slot.bytes[static_cast<size_t>(j)] += (j < found ? more[j] : e) - from;
                    }
                    return true;
                });
            }
        } catch (const std::exception& e) {
            slot.failure = e.what();
        }
        slot.text.GiveBack(arena);
    };
    std::string failure;
    int64_t sampled = 0;
    std::array<int64_t, 9> bytes{};
    auto done = [&](Slot& slot) {
        if (!slot.failure.empty()) {
            failure = slot.failure;
            return false;
        }
        if (slot.records > 0 && !count.found) {
            count.found = true;
            count.firstRecord = slot.first;
        }
        count.records += slot.records;
        sampled += slot.sampled;
        for (size_t j = 0; j < 9; ++j) bytes[j] += slot.bytes[j];
        return true;
    };
    // The parse that follows reads with the count's memory.
    RunRanges((file.Ranges() + kCountRanges - 1) / kCountRanges, work, done, yield, true);
    if (!failure.empty()) Fail(failure);
    // Scaled from the sampled records, with a margin for what the samples missed.
    for (size_t j = 0; j < 9 && sampled > 0; ++j)
        count.valueBytes[j] =
            static_cast<int64_t>(static_cast<double>(bytes[j]) / static_cast<double>(sampled) *
                                 static_cast<double>(count.records) * 1.015) +
            64;
    return count;
}

}  // namespace tv
