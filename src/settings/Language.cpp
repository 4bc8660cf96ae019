/*
 * Loads the translated interface texts from ".language" files into LanguageTexts. A file is read
 * whole, its $CHARSET line is found in the raw bytes, and the bytes are converted to UTF-8 through
 * iconv before being split into lines. ApplyLanguageFile resets everything to the English
 * defaults, then copies key lines into the text array (indexed like kKeys), refreshes the three
 * bar fonts and fills the messages whose key starts with '$'. ApplyLanguageBlocksFile fills the
 * '<' block messages and the panel help lists, falling back to the English file compiled into the
 * program. Because ApplyLanguageFile resets messages and help lists, it must run before the block
 * pass, not after it.
 */
#include "settings/Language.h"

#include <iconv.h>

#include <cerrno>
#include <map>

#include "settings/DataRoot.h"
#include "settings/KeyValue.h"
#include "settings/Opt.h"
#include "toolkit/AtomicFile.h"
#include "toolkit/DisplayText.h"
#include "toolkit/Misc.h"

namespace qm {

namespace {

// One entry per translatable key; an entry's position is its index into LanguageTexts::texts_,
// which Reset fills with each entry's English text in this order.
const LanguageKey kKeys[] = {
#include "settings/LanguageKeys.inc"
};

// Returned by reference from Text for a key outside kKeys; a namespace-scope object keeps that
// reference valid.
const std::string kEmpty;

// Key index by upper-cased key.
const std::map<std::string, size_t> &KeyIndex() {
    // Built once on first use. Keys are upper-cased so lookups ignore ASCII case; if two keys
    // differ only in case, emplace keeps the first one's index.
    static const std::map<std::string, size_t> index = [] {
        std::map<std::string, size_t> m;
        for (size_t i = 0; i < std::size(kKeys); ++i) {
            std::string k = kKeys[i].key;
            for (char &c : k) c = char(std::toupper(static_cast<unsigned char>(c)));
            m.emplace(k, i);
        }
        return m;
    }();
    return index;
}

// Upper-cases the same way as KeyIndex, so "$bt_smart" and "$BT_SMART" find the same index;
// nullopt for a key not in kKeys.
std::optional<size_t> IndexOf(std::string_view key) {
    std::string k(key);
    for (char &c : k) c = char(std::toupper(static_cast<unsigned char>(c)));
    auto it = KeyIndex().find(k);
    if (it == KeyIndex().end()) return std::nullopt;
    return it->second;
}

// Side-bar positions and their keys; separators have none.
constexpr const char *kSideBarKeys[16] = {
    "$BT_SMART",      "", "$BT_FIND_WEB",   "$BT_FIND_NEWS", "$BT_FIND_WARE",   "$MNU_EXTRA_FORUM",
    "$MNU_EXTRA_MP3", "", "$BT_EXTRA_DNC",  "$BT_UNITS",     "$BT_CURRENCY",    "$MNU_EXTRA_ROAD",
    "",               "$BT_FIND_CNET",      "$BT_EXTRA_NETKIT", "$BT_EXTRA_WHOIS"};

bool ReadLanguageLines(const std::string &path, std::vector<std::string> &lines, int &charset) {
    std::string bytes;
    // Fails when the file is missing or ReadWholeFile fails under the kBundledFileLimit cap; lines
    // and charset are then left as they were.
    if (!TMisc::FileExists(path) || !ReadWholeFile(path, bytes, kBundledFileLimit)) return false;
    const std::vector<std::string> raw = kv::Lines(bytes);
    // The character set is read from the bytes as they are (the key and number are ASCII).
    charset = 1;
    std::string value;
    for (const auto &line : raw)
        if (KeyValue(line, "$CHARSET", value)) charset = kv::ToInt(value);
    // A zero charset, like a file with no $CHARSET line, becomes 1, which CodePageOfCharset maps
    // to no code page.
    if (charset == 0) charset = 1;
    // The bytes are split twice: raw to find the charset, then after decoding, so the returned
    // lines are UTF-8.
    lines = kv::Lines(DecodeLanguageBytes(bytes, charset));
    return true;
}

// found tells an absent block from an empty one, which ApplyLanguageBlocksFile needs to choose its
// fallback.
std::vector<std::string> BlockLines(const std::vector<std::string> &lines, std::string_view key, bool &found) {
    StringList out;
    found = TMisc::ReadBlockLines(lines, key, out);
    return std::vector<std::string>(out.begin(), out.end());
}

}  // namespace

const std::vector<LanguageKey> &LanguageKeyList() {
    // A copy of kKeys in the same order, so an index here matches the index of a LanguageTexts
    // text.
    static const std::vector<LanguageKey> list(std::begin(kKeys), std::end(kKeys));
    return list;
}

const std::array<const char *, kHelpListCount> &HelpListKeys() {
    static const std::array<const char *, kHelpListCount> keys = {
        "<#AUTOHELP_PANEL_WEB>", "<#AUTOHELP_PANEL_NEWS>", "<#AUTOHELP_PANEL_PRG>",  "<#AUTOHELP_PANEL_CNET>",
        "<#AUTOHELP_PANEL_DNS>", "<#AUTOHELP_PANEL_WHO>",  "<#AUTOHELP_PANEL_DNC>",  "<#AUTOHELP_PANEL_UNIT>",
        "<#AUTOHELP_PANEL_SMART>", "<#AUTOHELP_PANEL_MP3>"};
    return keys;
}

const std::vector<std::string> &BuiltInHelpList(std::string_view key) {
    // The help texts of the English file compiled into the program.
    static const std::array<std::vector<std::string>, kHelpListCount> lists = [] {
        // Only the bundled English file is used; if it is not bundled, every list stays empty.
        // found is ignored here, so an absent block also gives an empty list.
        std::array<std::vector<std::string>, kHelpListCount> out;
        for (const auto &f : BundledResources()) {
            if (f.relativePath != "Language/English.language") continue;
            const auto lines = kv::Lines(DecodeLanguageBytes(f.bytes, 1));
            bool found = false;
            for (int i = 0; i < kHelpListCount; ++i) out[size_t(i)] = BlockLines(lines, HelpListKeys()[size_t(i)], found);
        }
        return out;
    }();
    static const std::vector<std::string> none;
    // Case-insensitive match against the help keys; any other key gets the shared empty list.
    for (int i = 0; i < kHelpListCount; ++i)
        if (SameTextNoCase(HelpListKeys()[size_t(i)], key)) return lists[size_t(i)];
    return none;
}

int CodePageOfCharset(int charset) {
    // Any value not listed gives 0, which DecodeLanguageBytes takes as no code page.
    switch (charset) {
    case 161: return 1253;  // Greek
    case 162: return 1254;  // Turkish
    case 177: return 1255;  // Hebrew
    case 178: return 1256;  // Arabic
    case 186: return 1257;  // Baltic
    case 204: return 1251;  // Cyrillic
    case 238: return 1250;  // Central European
    case 222: return 874;   // Thai
    default: return 0;
    }
}

std::string DecodeLanguageBytes(std::string_view bytes, int charset) {
    const int page = CodePageOfCharset(charset);
    // Without a code page, or when iconv cannot open it below, the bytes go through DisplayText
    // and TypedText instead.
    if (page == 0) return TypedText(DisplayText(bytes));
    const std::string name = "CP" + std::to_string(page);
    iconv_t cd = iconv_open("UTF-8", name.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) return TypedText(DisplayText(bytes));
    std::string out;
    // Room for 4 output bytes per input byte plus 16, e.g. 56 bytes for 10 input bytes; each
    // U+FFFD written below takes 3.
    out.resize(bytes.size() * 4 + 16);
    char *in = const_cast<char *>(bytes.data());
    size_t inLeft = bytes.size();
    char *dst = out.data();
    size_t outLeft = out.size();
    while (inLeft > 0) {
        // A call that does not fail has consumed all the input, so the loop ends; a failing call
        // leaves in and inLeft at the byte it stopped on.
        if (iconv(cd, &in, &inLeft, &dst, &outLeft) != static_cast<size_t>(-1)) break;
        if (errno == EILSEQ || errno == EINVAL) {  // a byte the page leaves undefined
            // With fewer than 3 bytes of room the replacement cannot be written, and the rest of
            // the input is dropped.
            if (outLeft < 3) break;
            *dst++ = char(0xEF), *dst++ = char(0xBF), *dst++ = char(0xBD);  // U+FFFD
            outLeft -= 3;
            ++in, --inLeft;
        } else {
            // Any other error, such as E2BIG, stops conversion and keeps what was written so far.
            break;
        }
    }
    iconv_close(cd);
    // Shrinks the string to the bytes actually written: its size less the room left.
    out.resize(out.size() - outLeft);
    return out;
}

LanguageCountries CountriesForLanguage(std::string_view language) {
    struct Row {
        const char *name, *news, *road;
    };
    static constexpr Row rows[] = {{"French", "FR", "FR"},  {"English", "US", "US"}, {"German", "DE", "US"},
                                   {"Spanish", "ES", "US"}, {"Dutch", "NL", "US"},   {"Swedish", "", "US"}};
    // Matches the language name ignoring case; an unlisted language gets default-constructed
    // countries.
    for (const auto &r : rows)
        if (SameTextNoCase(language, r.name)) return {r.news, r.road};
    return {};
}

// ApplyLanguageFile calls this before applying a file, so keys the file lacks keep their English
// text.
void LanguageTexts::Reset() {
    texts_.clear();
    for (const auto &k : kKeys) texts_.emplace_back(k.english);
    messages.ResetToDefaults();
    for (int i = 0; i < kHelpListCount; ++i) help[size_t(i)] = BuiltInHelpList(HelpListKeys()[size_t(i)]);
    charset = 1;
    TakeFonts();
}

void LanguageTexts::TakeFonts() {
    // Font names and sizes are read from the current texts, so this must run after the texts are
    // set.
    searchBar = {Text("$SEARCHBAR.Font.Name"), kv::ToInt(Text("$SEARCHBAR.Font.Size"))};
    favBar = {Text("$FAVBAR.Font.Name"), kv::ToInt(Text("$FAVBAR.Font.Size"))};
    optionBar = {Text("$OPTIONBAR.Font.Name"), kv::ToInt(Text("$OPTIONBAR.Font.Size"))};
}

const std::string &LanguageTexts::Text(std::string_view key) const {
    auto i = IndexOf(key);
    // Unknown keys give an empty string rather than failing.
    return i ? texts_[*i] : kEmpty;
}

// Tells whether the key is a known key, not whether the loaded file set it.
bool LanguageTexts::Has(std::string_view key) const { return IndexOf(key).has_value(); }

std::string LanguageTexts::SideBarCaption(int position) const {
    // Out-of-range positions and separators (empty keys at positions 1, 7 and 12) give an empty
    // caption.
    if (position < 0 || position >= 16 || !*kSideBarKeys[position]) return {};
    return Text(kSideBarKeys[position]);
}

DerivedCaptions LanguageTexts::Derived() const {
    DerivedCaptions d;
    d.optionsTitle = Text("$BT_MNU_OPT");
    // Both search buttons reuse the $BT_WEB text.
    d.newsSearchButton = d.softwareSearchButton = Text("$BT_WEB");
    const char *types[5] = {"$W_RGC_WEB", "$W_RGC_NEWS", "$W_RGC_PRG", "$W_RGC_NETKIT", "$W_RGC_WHOIS"};
    for (int i = 0; i < 5; ++i) d.cacheTypes[size_t(i)] = Text(types[i]);
    // Cache types 5 and 6 reuse side-bar positions 5 and 6, whose keys are $MNU_EXTRA_FORUM and
    // $MNU_EXTRA_MP3.
    d.cacheTypes[5] = SideBarCaption(5);
    d.cacheTypes[6] = SideBarCaption(6);
    // Startup entries take side-bar positions 0 to 12, so entries 1, 7 and 12 are empty and
    // positions 13 to 15 are left out.
    for (int i = 0; i < 13; ++i) d.startupEntries[size_t(i)] = SideBarCaption(i);
    return d;
}

std::optional<std::string> LanguageFilePath(const std::string &folder, std::string_view name) {
    // Refuses an empty name and any name with '/' or NUL before the folder is searched.
    if (name.empty() || name.find('/') != std::string_view::npos || name.find('\0') != std::string_view::npos)
        return std::nullopt;
    // Uses the spelling found on disk, so "english" can yield a path ending in "English.language".
    if (auto found = FindLanguage(folder, name)) return folder + "/" + *found + ".language";
    return std::nullopt;
}

bool ApplyLanguageFile(LanguageTexts &t, const std::string &path, std::string_view name) {
    // Name and countries are recorded before the read, so they change even when the file cannot be
    // read.
    t.language = std::string(name);
    t.countries = CountriesForLanguage(name);
    std::vector<std::string> lines;
    int charset = 1;
    t.fileRead = ReadLanguageLines(path, lines, charset);
    if (!t.fileRead) return false;
    // Reset runs only after a successful read; on failure the previous texts stay.
    t.Reset();
    t.charset = charset;
    std::string value;
    // Every line against every key: a line whose key holds another key sets both, and the
    // later line wins.
    for (const auto &line : lines) {
        // A line without '$' cannot contain any key, so the scan over all keys is skipped for it.
        if (line.find('$') == std::string::npos) continue;
        for (size_t i = 0; i < std::size(kKeys); ++i)
            if (KeyValue(line, kKeys[i].key, value)) t.texts_[i] = value;
    }
    // Fonts are taken again now that the file's texts are in place.
    t.TakeFonts();
    for (int m = 0; m < kMessageCount; ++m) {
        std::string_view key = MessageTable::LanguageKey(Msg(m));
        // Only '$' keys are key lines; '<' keys are alert blocks, left at their defaults by Reset
        // and filled by ApplyLanguageBlocksFile.
        if (!key.empty() && key[0] == '$') t.messages.Set(Msg(m), t.Text(key));
    }
    return true;
}

bool ApplyLanguage(LanguageTexts &t, const std::string &folder, std::string_view name) {
    auto path = LanguageFilePath(folder, name);
    // With no matching file the call still records the name and countries, and the read on an
    // empty path decides the result.
    if (!path) return ApplyLanguageFile(t, std::string(), name);
    // Passes the on-disk spelling as the name; LanguageFilePath found the path through the same
    // FindLanguage lookup.
    return ApplyLanguageFile(t, *path, *FindLanguage(folder, name));
}

bool ApplyLanguageBlocksFile(LanguageTexts &t, const std::string &path) {
    std::vector<std::string> lines;
    int charset = 1;
    // Unlike ApplyLanguageFile, nothing is reset here; only block messages and help lists are
    // replaced.
    if (!ReadLanguageLines(path, lines, charset)) return false;
    for (int m = 0; m < kMessageCount; ++m) {
        std::string_view key = MessageTable::LanguageKey(Msg(m));
        // Each '<' message is overwritten with whatever TMisc::ReadBlock returns for its key.
        if (!key.empty() && key[0] == '<') t.messages.Set(Msg(m), TMisc::ReadBlock(lines, key));
    }
    for (int i = 0; i < kHelpListCount; ++i) {
        bool found = false;
        auto list = BlockLines(lines, HelpListKeys()[size_t(i)], found);
        // An absent block falls back to the built-in English list, while a block that is present
        // but empty stays empty.
        t.help[size_t(i)] = found ? std::move(list) : BuiltInHelpList(HelpListKeys()[size_t(i)]);
    }
    return true;
}

bool ApplyLanguageBlocks(LanguageTexts &t, const std::string &folder, std::string_view name) {
    auto path = LanguageFilePath(folder, name);
    // False when no language file matches the name.
    return path && ApplyLanguageBlocksFile(t, *path);
}

}  // namespace qm
