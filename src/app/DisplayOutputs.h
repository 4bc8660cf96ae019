#pragma once
// The window's outputs of the core (toolkit/Outputs.h): sounds through one sound effect (a
// new sound stops the one playing; without a sound device it stays silent), texts onto the
// system clipboard. Installed by the main window; quillmar-cli has none.
namespace qm {

void InstallDisplayOutputs();

}  // namespace qm
