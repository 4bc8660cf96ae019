/*
 * Tests how the front picture is planned and stored. PlanFrontPicture takes the data root and a
 * configuration's $FRONT_GIF and $FRONT_URL. It decides whether to show the file already there,
 * download a new one, or do nothing, and it removes a file too small to keep. StoreFrontPicture
 * then writes a fetch result to the planned path, but only when it is a complete 200 answer.
 */
#include <gtest/gtest.h>

#include "service/FrontPicture.h"
#include "toolkit/AtomicFile.h"

#include <QTemporaryDir>

using namespace qm;
using Action = FrontPicturePlan::Action;

TEST(FrontPicture, PlanKeepsABigFileAndReplacesASmallOne) {
    struct Case {
        const char *name;
        int existing;  // bytes of the file at start, -1 for none
        const char *url;
        Action action;
        bool fileAfter;
    };
    // 2000 bytes is the smallest file kept and shown. A file of 1999 bytes or fewer is deleted
    // during planning, even when there is no address to download from.
    const Case cases[] = {
        {"big file shown", 2000, "http://home.example/f.gif", Action::Show, true},
        {"small file replaced", 1999, "http://home.example/f.gif", Action::Download, false},
        {"no file", -1, "http://home.example/f.gif", Action::Download, false},
        {"no address", 10, "", Action::None, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        std::string root = dir.path().toStdString();
        // The backslash in $FRONT_GIF separates path parts; the plan's path joins them with /
        // under the root.
        RemoteConfig config = ApplyConfig({"$FRONT_GIF = GFX\\Front.gif", std::string("$FRONT_URL = ") + c.url});
        std::string path = root + "/GFX/Front.gif";
        if (c.existing >= 0)
            ASSERT_TRUE(TMisc::CreatePath(root + "/GFX") && WriteFileAtomic(path, std::string(c.existing, 'G')));
        FrontPicturePlan plan = PlanFrontPicture(root, config);
        EXPECT_EQ(plan.action, c.action);
        EXPECT_EQ(plan.path, path);
        // The address is reported only when the plan is a download.
        EXPECT_EQ(plan.url, c.action == Action::Download ? c.url : "");
        EXPECT_EQ(TMisc::FileExists(path), c.fileAfter);
    }
    // An empty configuration has no front picture.
    EXPECT_EQ(PlanFrontPicture("/x", RemoteConfig{}).action, Action::None);
}

TEST(FrontPicture, OnlyAWholeAnswerIsStored) {
    QTemporaryDir dir;
    std::string path = dir.path().toStdString() + "/GFX/Front.gif";
    // A cut 200 answer, a 404 and an unreached server are each refused and create no file.
    EXPECT_FALSE(StoreFrontPicture(path, {true, 200, false, "cut"}));
    EXPECT_FALSE(StoreFrontPicture(path, {true, 404, true, "page"}));
    EXPECT_FALSE(StoreFrontPicture(path, {false, 0, false, ""}));
    EXPECT_FALSE(TMisc::FileExists(path));
    EXPECT_TRUE(StoreFrontPicture(path, {true, 200, true, "GIF89a"}));
    // After one good store, a later cut answer returns false and leaves the stored bytes
    // unchanged.
    EXPECT_FALSE(StoreFrontPicture(path, {true, 200, false, "GIF"}));
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(path, bytes));
    EXPECT_EQ(bytes, "GIF89a");
}
