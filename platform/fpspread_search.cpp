/*
 * Finds the first row of a column, in a range, whose text equals or starts with a given text,
 * ignoring the case of ASCII letters. Texts are compared as bytes in the encoding the column
 * keeps: UTF-8 for date-times, the system code page otherwise. A cell set by text is checked in
 * place of its source element.
 */
#include <QByteArray>
#include <algorithm>
#include <string_view>

#include "codepage.h"
#include "fpspread.h"
#include "fpspread_parts.h"

namespace tv {
namespace {

// Only a-z are folded to upper case; other bytes, including non-ASCII ones, must match exactly.
bool HasPrefix(std::string_view text, const QByteArray& prefix) {
    if (text.size() < static_cast<size_t>(prefix.size())) return false;
    for (int i = 0; i < prefix.size(); ++i) {
        char a = text[static_cast<size_t>(i)], b = prefix[i];
        if (a >= 'a' && a <= 'z') a = static_cast<char>(a - 32);
        if (b >= 'a' && b <= 'z') b = static_cast<char>(b - 32);
        if (a != b) return false;
    }
    return true;
}

// Option 2 asks for a prefix; any other value asks for the whole text.
bool Matches(std::string_view text, const QByteArray& wanted, int option) {
    if (option == 2) return HasPrefix(text, wanted);
    return text.size() == static_cast<size_t>(wanted.size()) && HasPrefix(text, wanted);
}

}  // namespace

int64_t fpSpread::SearchCol(int col, int64_t firstRow, int64_t lastRow, const QString& text,
                            int option) {
    firstRow = std::max<int64_t>(firstRow, 1);
    lastRow = std::min(lastRow, model_->maxRows);
    auto src = model_->sources.find(col);
    const bool hasSource = src != model_->sources.end();
    const bool isTime = hasSource && src->second.time;
    // The wanted text is encoded once, as each cell's bytes are, so no cell has to be decoded.
    const QByteArray wanted = isTime ? text.toUtf8() : ToSystemBytes(text);
    const bool overrides = hasSource && src->second.overrides > 0;
    char buf[80];
    for (int64_t r = firstRow; r <= lastRow; ++r) {
        if (overrides) {
            auto c = model_->cells.find(CellKey(col, r));
            if (c != model_->cells.end()) {
                const QByteArray b = isTime ? c->second.toUtf8() : ToSystemBytes(c->second);
                if (Matches(std::string_view(b.constData(), static_cast<size_t>(b.size())), wanted,
                            option))
                    return r;
                // A set cell that does not match hides its source element, which is not tried.
                continue;
            }
        }
        std::string_view bytes;
        // A row without source data compares as empty text, so an empty wanted text matches it.
        if (!hasSource || !model_->SourceBytes(src->second, r, bytes, buf)) bytes = {};
        if (Matches(bytes, wanted, option)) return r;
    }
    return -1;
}

}  // namespace tv
