#pragma once
// What the core hands to the display side: a sound file to play and a text for the
// clipboard. The window installs the real outputs (src/app/DisplayOutputs.h); without them
// (quillmar-cli, the core's tests) sounds stay silent and the clipboard is left alone, so no
// library below the window needs a sound device or a display.
#include <functional>
#include <string>

namespace qm {

using SoundOutput = std::function<void(const std::string &file)>;
using ClipboardOutput = std::function<void(const std::string &text)>;

// Installs an output (an empty one removes it).
void SetSoundOutput(SoundOutput output);
void SetClipboardOutput(ClipboardOutput output);

// Plays a sound file that exists (TMisc::PlaySoundFile finds it) / puts UTF-8 text on the
// clipboard, through the installed output.
void PlaySoundOutput(const std::string &file);
void WriteClipboard(const std::string &text);

}  // namespace qm
