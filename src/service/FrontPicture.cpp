/*
 * Decides what happens to the front picture named by the configuration under the data root.
 * PlanFrontPicture shows a kept file, or deletes a too small one and asks for a download from the
 * configured address. StoreFrontPicture then writes a successful download to the planned path.
 * Only a file above 1999 bytes counts as kept.
 */
#include "service/FrontPicture.h"

#include "toolkit/AtomicFile.h"

#include <cstdio>

namespace qm {

namespace {
constexpr uint32_t kKeepAbove = 1999;  // bytes; a smaller file is taken as a failed download
}

namespace {

// No front picture name gives an empty path, which the callers read as "no front picture". A '/'
// is added unless TMisc::EndsWithBackslash holds for the root.
std::string FrontPicturePath(const std::string &dataRoot, const RemoteConfig &config) {
    if (config.frontGif.empty()) return {};
    std::string path = dataRoot;
    if (!TMisc::EndsWithBackslash(path)) path += '/';
    return path + config.frontGif;
}

}  // namespace

std::string KeptFrontPicture(const std::string &dataRoot, const RemoteConfig &config) {
    std::string path = FrontPicturePath(dataRoot, config);
    // Example: a file of exactly 1999 bytes is not kept; one of 2000 bytes is.
    return !path.empty() && TMisc::FileExists(path) && TMisc::FileSize(path) > kKeepAbove ? path : std::string();
}

FrontPicturePlan PlanFrontPicture(const std::string &dataRoot, const RemoteConfig &config) {
    FrontPicturePlan plan;
    plan.path = FrontPicturePath(dataRoot, config);
    if (plan.path.empty()) return plan;
    if (!KeptFrontPicture(dataRoot, config).empty()) {
        plan.action = FrontPicturePlan::Action::Show;
        return plan;
    }
    // A file too small to keep is removed, so a failed download is not shown.
    if (TMisc::FileExists(plan.path)) std::remove(plan.path.c_str());
    if (!config.frontUrl.empty()) {
        // Without a download address, the plan keeps its default action after the removal.
        plan.action = FrontPicturePlan::Action::Download;
        plan.url = config.frontUrl;
    }
    return plan;
}

bool StoreFrontPicture(const std::string &path, const ConfigFetchResult &result) {
    // The body's size is not checked here; the next plan deletes a stored file of 1999 bytes or
    // less.
    if (!result.ok || result.status != 200 || !result.complete) return false;
    size_t slash = path.rfind('/');
    if (slash != std::string::npos && !TMisc::CreatePath(path.substr(0, slash))) return false;
    return WriteFileAtomic(path, result.body, /*ownerOnly=*/true);
}

}  // namespace qm
