#pragma once
// The header lines: the leading lines that begin with ";", ten at most. They begin every piece.
#include <cstdint>
#include <string>
#include <vector>

#include "file_io.h"
#include "text_form.h"

namespace ostrand {

constexpr int kMostHeaderLines = 10;

struct HeaderLines {
    std::vector<std::string> lines;  // their text as encoded bytes, without the line end
    std::string prefix;              // the signature, then each line with CR LF
    uint64_t data_start = 0;         // offset of the first line after them
};

HeaderLines read_header_lines(const InputFile& input, const TextEncoding& encoding);

}  // namespace ostrand
