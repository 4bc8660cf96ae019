/*
 * Implements the landmark matcher and the reading frame that page readers walk with. A Landmark
 * holds one 256-entry row per position, each entry a bit set of the alternatives that accept that
 * byte there, so Skip and Expect test every spelling in one pass by intersecting bit sets. Skip,
 * Next and Expect share the frame's position and pump schedule: KeepReading is called when the
 * position reaches the next multiple of kPumpInterval, and a false answer sets the stopped flag
 * that makes every later call return at once.
 */
#include "engines/web/WebReadersFrame.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace qm::readers {

namespace {
bool IsLineChar(unsigned char c) { return c == '\t' || c == '\r' || c == '\n'; }
}  // namespace

// Sets the alternative's bit for c, and for the other case of an ASCII letter (c - 32 turns
// 'a'..'z' into 'A'..'Z'); other bytes, non-ASCII included, match only themselves.
void Landmark::AcceptAt(size_t i, unsigned char c, uint8_t bit) {
    table_[i][c] |= bit;
    if (c >= 'a' && c <= 'z') table_[i][c - 32] |= bit;
    if (c >= 'A' && c <= 'Z') table_[i][c + 32] |= bit;
}

// The first alternative fixes length_, and each later one must have that length: {"<b>", "<i>"} is
// accepted, {"<b>", "<em>"} throws. Resizing to the same length keeps the rows already filled, so
// earlier alternatives' bits survive.
void Landmark::AddAlternative(size_t alt, std::string_view text) {
    if (text.empty() || text.size() > kMaxLength || alt >= kMaxAlternatives)
        throw std::logic_error("bad landmark");
    if (alt > 0 && text.size() != length_) throw std::logic_error("landmark alternatives differ in length");
    length_ = text.size();
    table_.resize(length_);
    uint8_t bit = uint8_t(1u << alt);
    all_ |= bit;
    for (size_t i = 0; i < text.size(); ++i) AcceptAt(i, (unsigned char)text[i], bit);
}

Landmark::Landmark(std::string_view text) {
    AddAlternative(0, text);
    FindSingleFirstByte();
}

// Alternatives get bits in list order: 1, 2, 4 and so on.
Landmark::Landmark(std::initializer_list<std::string_view> alternatives) {
    size_t alt = 0;
    for (auto a : alternatives) AddAlternative(alt++, a);
    FindSingleFirstByte();
}

// "<a" yields '<', which lets Skip jump with memchr; "href" yields -1, because both 'h' and 'H'
// can start it.
void Landmark::FindSingleFirstByte() {
    single_ = -1;
    for (int c = 0; c < 256; ++c) {
        if (!table_[0][size_t(c)]) continue;
        if (single_ >= 0) {
            single_ = -1;
            return;
        }
        single_ = c;
    }
}

// Classes({"0123456789", "."}) matches a digit followed by a dot. An empty class accepts nothing
// at its position, so that landmark never matches.
Landmark Landmark::Classes(std::initializer_list<std::string_view> classes) {
    Landmark l;
    if (classes.size() == 0 || classes.size() > kMaxLength) throw std::logic_error("bad landmark");
    l.length_ = classes.size();
    l.table_.resize(l.length_);
    l.all_ = 1;
    size_t i = 0;
    for (auto cls : classes) {
        for (char c : cls) l.AcceptAt(i, (unsigned char)c, 1);
        ++i;
    }
    l.FindSingleFirstByte();
    return l;
}

Frame::Frame(std::string_view page, ReaderSink &sink, bool skipLineChars)
    : page_(page), sink_(sink), skipLines_(skipLineChars) {}

int Frame::Next() {
    while (!stopped_ && pos_ < page_.size()) {
        if (pos_ >= nextPump_) {
            // Rounds up to the next block boundary: position 512 gives 1024, and position 700 also
            // gives 1024, so each block pumps once even when positions are jumped over.
            nextPump_ = (pos_ / kPumpInterval + 1) * kPumpInterval;
            if (!sink_.KeepReading()) {
                stopped_ = true;
                break;
            }
        }
        unsigned char c = (unsigned char)page_[pos_++];
        if (skipLines_ && IsLineChar(c)) continue;
        return c;
    }
    return -1;
}

// k counts matched positions, and alive holds the alternatives still consistent with them. With
// {"<b>", "<i>"}, after '<' both bits are live and an 'i' leaves only bit 2. Because the
// mismatching byte is not retried, "ab" is missed in "aab".
bool Frame::Skip(const Landmark &landmark) {
    const size_t n = landmark.size();
    const uint8_t all = landmark.AllAlternatives();
    const int single = landmark.SingleFirstByte();
    const unsigned char *data = reinterpret_cast<const unsigned char *>(page_.data());
    const size_t size = page_.size();
    size_t k = 0;
    uint8_t alive = all;
    while (!stopped_ && pos_ < size) {
        if (pos_ >= nextPump_) {
            nextPump_ = (pos_ / kPumpInterval + 1) * kPumpInterval;
            if (!sink_.KeepReading()) {
                stopped_ = true;
                break;
            }
        }
        // Each inner pass stops at the pump boundary, so memchr never runs past a point where
        // KeepReading is due.
        const size_t end = std::min(size, nextPump_);
        while (pos_ < end) {
            // Only between matches: during a partial match the very next byte must be compared.
            if (k == 0 && single >= 0) {
                // Nothing but that byte can start the landmark: jump to it.
                const void *hit = std::memchr(data + pos_, single, end - pos_);
                if (!hit) {
                    pos_ = end;
                    break;
                }
                pos_ = size_t(static_cast<const unsigned char *>(hit) - data);
            }
            const unsigned char c = data[pos_++];
            // Line characters neither advance nor reset a partial match.
            if (skipLines_ && IsLineChar(c)) continue;
            const uint8_t m = landmark.Accepts(k, c) & alive;
            if (m) {
                matchPos_[k] = pos_ - 1;
                alive = m;
                if (++k == n) return true;
            } else if (k) {
                // Start again with the next character; this one is not retried.
                k = 0;
                alive = all;
            }
        }
    }
    return false;
}

// The byte that no live alternative accepts stays consumed, so a caller that wants to look at it
// again must Rewind.
bool Frame::Expect(const Landmark &landmark) {
    uint8_t alive = landmark.AllAlternatives();
    for (size_t k = 0; k < landmark.size(); ++k) {
        int c = Next();
        if (c < 0) return false;
        alive &= landmark.Accepts(k, (unsigned char)c);
        if (!alive) return false;
        matchPos_[k] = pos_ - 1;
    }
    return true;
}

bool Frame::Capture(const Landmark &end, std::string &field) { return CaptureFrom(pos_, end, field); }

bool Frame::CaptureFrom(size_t start, const Landmark &end, std::string &field, size_t limit) {
    if (!Skip(end)) return false;
    // The field ends before matchPos_[0], the end landmark's first matched byte, and not at Pos().
    field = Field(start, matchPos_[0], limit);
    return true;
}

// From 100 and to 900 with limit 511, the field holds bytes 100 to 610; a start at or past the end
// gives an empty field.
std::string Frame::Field(size_t from, size_t to, size_t limit) const {
    if (to > page_.size()) to = page_.size();
    if (from >= to) return {};
    if (to - from > limit) to = from + limit;
    std::string out(page_.substr(from, to - from));
    if (skipLines_)
        for (char &c : out)
            if (IsLineChar((unsigned char)c)) c = ' ';
    return out;
}

// Tab, CR and LF count as control bytes; bytes of 128 and above pass.
bool HasControlBytes(std::string_view text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) < 32 || c == 127) return true;
    return false;
}

// A dropped row returns true, so the reader goes on to its next result; only the sink's refusal
// stops the frame.
bool Frame::Add(std::vector<std::string> subItems) {
    for (const auto &text : subItems)
        if (text.find("://") != std::string::npos && HasControlBytes(text)) return true;
    ResultRow row;
    row.subItems = std::move(subItems);
    if (sink_.AddResult(std::move(row))) return true;
    Stop();
    return false;
}

}  // namespace qm::readers
