#pragma once
// The icons of the verification's row images (VerifyImage in engines/web/UrlChecker.h),
// drawn here in the window layer.
class QIcon;

namespace qm {

// The 16 x 16 icon of an image index (null icon for an unknown index).
QIcon VerifyIcon(int image);
// Makes the result lists draw these icons for their rows' image indexes.
void InstallVerifyIcons();

}  // namespace qm
