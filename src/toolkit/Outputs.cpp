/*
 * Holds one sound output and one clipboard output in function-local statics made on first use;
 * each play or write calls the installed output, or does nothing when none is installed.
 */
#include "toolkit/Outputs.h"

namespace qm {

namespace {

SoundOutput &Sound() {
    static SoundOutput output;
    return output;
}

ClipboardOutput &Clipboard() {
    static ClipboardOutput output;
    return output;
}

}  // namespace

void SetSoundOutput(SoundOutput output) { Sound() = std::move(output); }
void SetClipboardOutput(ClipboardOutput output) { Clipboard() = std::move(output); }

void PlaySoundOutput(const std::string &file) {
    if (Sound()) Sound()(file);
}

void WriteClipboard(const std::string &text) {
    if (Clipboard()) Clipboard()(text);
}

}  // namespace qm
